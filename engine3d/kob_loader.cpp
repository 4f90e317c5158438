// SPDX-License-Identifier: MIT
// The KOB object chunk: "KOB", section flags, then vertices, polygons, their normals, the
// vertex normals and the texture coordinates, little-endian throughout.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine3d/engine_internal.h"
#include "engine3d/objects.h"
#include "gfxlib/errors.h"
#include "gfxlib/file_handle.h"

namespace tolvin {

namespace {

enum : std::uint8_t {
    sectionVertices = 1,
    sectionPolygons = 2,
    sectionPolygonNormals = 4,
    sectionVertexNormals = 8,
};

// A short read is either a platform error (the file's error indicator) or a chunk that ends
// early; the two get different codes.
ErrorCode readBytes(std::FILE* file, void* into, std::size_t count) {
    errno = 0;
    if (readRetrying(file, into, count) == count) return 0;
    if (std::ferror(file)) return errorFromErrno(errno != 0 ? errno : EIO);
    return errObjectTruncated;
}

std::uint16_t readU16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

double readF32(const std::uint8_t* bytes) {
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) |
                               static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 |
                               static_cast<std::uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const std::uint8_t* readVectors(const std::uint8_t* bytes, Vec3* out, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i, bytes += 12) {
        out[i] = {readF32(bytes), readF32(bytes + 4), readF32(bytes + 8)};
    }
    return bytes;
}

// Bytes from the current position to the end of the file, or -1 if the file cannot say.
long bytesRemaining(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0) return -1;
    return end - here;
}

ErrorCode seekError() {
    return errorFromErrno(errno != 0 ? errno : EIO);
}


}  // namespace

ErrorCode loadObject(const char* fileName, std::int32_t slot, std::int32_t offset) {
    if (!objectTable) return errEngineNotStarted;
    if (objectCount >= objectCapacity) return errTooManyObjects;
    // Outside the table there is nowhere to put it.
    if (slot < 0 || slot >= objectCapacity) return errTooManyObjects;

    errno = 0;
    FileHandle file(openRegularFile(fileName));
    if (!file) return errorFromErrno(errno != 0 ? errno : ENOENT);

    std::uint8_t header[4];
    if (offset < 0 || std::fseek(file.get(), offset, SEEK_SET) != 0) {
        return offset < 0 ? errorFromErrno(EINVAL) : seekError();
    }
    if (ErrorCode code = readBytes(file.get(), header, sizeof header)) return code;
    if (std::memcmp(header, "KOB", 3) != 0) return errNotKob;
    const std::uint8_t sections = header[3];
    if (!(sections & sectionVertices)) return errNoVertices;
    if (!(sections & sectionPolygons)) return errNoPolygons;
    if (!(sections & sectionVertexNormals)) return errNoVertexNormals;
    if (!(sections & sectionPolygonNormals)) return errNoPolygonNormals;

    std::uint8_t countBytes[2];
    if (ErrorCode code = readBytes(file.get(), countBytes, 2)) return code;
    const std::int32_t v = readU16(countBytes);
    const long vertexStart = std::ftell(file.get());
    if (vertexStart < 0) return seekError();
    // P is read ahead of the vertices so that the arrays can be sized.
    if (std::fseek(file.get(), 12L * v, SEEK_CUR) != 0) return seekError();
    if (ErrorCode code = readBytes(file.get(), countBytes, 2)) return code;
    const std::int32_t p = readU16(countBytes);
    if (std::fseek(file.get(), vertexStart, SEEK_SET) != 0) return seekError();

    // Everything after V: the vertices, P again, indices, face normals, vertex normals,
    // texture coordinates. A file too short for it is refused before anything is allocated.
    const long bodySize = 24L * v + 2 + 24L * p;
    const long remaining = bytesRemaining(file.get());
    if (remaining >= 0 && remaining < bodySize) return errObjectTruncated;
    std::vector<std::uint8_t> body;
    try {
        body.resize(static_cast<std::size_t>(bodySize));
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    if (ErrorCode code = readBytes(file.get(), body.data(), body.size())) return code;

    SceneObject* object = nullptr;
    if (ErrorCode code = prepareObjectSlot(slot, v, p, &object)) return code;

    const std::uint8_t* at = readVectors(body.data(), object->vertices, v);
    at += 2;   // P a second time; the count read ahead is the one that sized the arrays
    for (std::int32_t i = 0; i < p; ++i, at += 6) {
        Polygon& polygon = object->polygons[i];
        for (int k = 0; k < 3; ++k) polygon.vertexIndex[k] = readU16(at + 2 * k);
        for (int k = 0; k < 3; ++k) {
            if (polygon.vertexIndex[k] >= v) {
                freeObjectArrays(object);
                object->vertexCount = object->polygonCount = 0;
                return errBadVertexIndex;
            }
        }
    }
    for (std::int32_t i = 0; i < p; ++i, at += 12) {
        object->polygons[i].normal = {readF32(at), readF32(at + 4), readF32(at + 8)};
    }
    at = readVectors(at, object->vertexNormals, v);
    for (std::int32_t i = 0; i < p; ++i, at += 6) {
        Polygon& polygon = object->polygons[i];
        polygon.texU0 = at[0];
        polygon.texV0 = at[1];
        polygon.texU1 = at[2];
        polygon.texV1 = at[3];
        polygon.texU2 = at[4];
        polygon.texV2 = at[5];
    }

    file.reset();
    ++objectCount;
    computeBoundingRadius(slot);
    return 0;
}

}  // namespace tolvin
