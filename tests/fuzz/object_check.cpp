// SPDX-License-Identifier: MIT
// The KOB loader against what the chunk says, then the loaded object drawn for a few frames in
// every pair of render type and shading mode, one-sided and two-sided. Bytes after the chunk
// place the object and the camera, so the fuzzer steers the drawing too.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/engine.h"
#include "fuzz_support.h"
#include "gfxlib/errors.h"
#include "gfxlib/video.h"
#include "reader_checks.h"
#include "tests/engine3d/screen_geometry.h"

using namespace tolvin;

namespace fuzz {
namespace {

constexpr const char* reader = "loadObject";
constexpr std::int32_t slot = 0;

std::string codeText(ErrorCode code) { return std::to_string(static_cast<int>(code)); }

// The code the chunk asks for, tested in the loader's order.
ErrorCode expectedCode(const std::uint8_t* data, std::size_t size) {
    // The order decides which error is expected when several apply: three wrong bytes count as
    // truncated, not as a bad signature.
    if (size < 4) return errObjectTruncated;
    if (std::memcmp(data, "KOB", 3) != 0) return errNotKob;
    const std::uint8_t sections = data[3];
    if (!(sections & 1)) return errNoVertices;
    if (!(sections & 2)) return errNoPolygons;
    // Bit 8 comes before bit 4, so a section byte of 3, lacking both kinds of normals, must give
    // errNoVertexNormals. Bits above 8 are ignored.
    if (!(sections & 8)) return errNoVertexNormals;
    if (!(sections & 4)) return errNoPolygonNormals;
    if (size < 6) return errObjectTruncated;
    const std::size_t v = fieldLE(data, size, 4, 2);
    // Four header bytes, two for the vertex count, 12 per vertex and two for the polygon count,
    // which must be there before it can be read.
    if (size < 8 + 12 * v) return errObjectTruncated;
    const std::size_t p = fieldLE(data, size, 6 + 12 * v, 2);
    // Each vertex has 12 bytes of position and 12 of normal; each polygon has 6 of indices, 12 of
    // normal and 6 of texture coordinates. A cube of 8 vertices and 12 polygons takes 8 + 192 +
    // 288 = 488 bytes.
    if (size < 8 + 24 * v + 24 * p) return errObjectTruncated;
    for (std::size_t i = 0; i < 3 * p; ++i) {
        // Indices are unsigned, so only the upper limit needs a test. It follows the length check:
        // a short chunk with a bad index is reported as truncated. With no vertices, any polygon
        // fails here.
        if (fieldLE(data, size, 8 + 12 * v + 2 * i, 2) >= v) return errBadVertexIndex;
    }
    return 0;
}

// Reads a signed little-endian 16-bit number in sixteenths, so 80 03 is 896 / 16 = 56 and the
// range is -2048 to just under 2048. Each parameter falls back on its own when the tail ends
// before its second byte.
double parameter(const std::uint8_t* extra, std::size_t count, std::size_t index, double fallback) {
    if (count < (index + 1) * 2) return fallback;
    const auto raw = static_cast<std::int16_t>(extra[index * 2] | extra[index * 2 + 1] << 8);
    return raw / 16.0;
}

// Comparing every entry with one object's vertex count works because the engine was started with a
// single slot.
void checkDrawList(const SceneObject& object) {
    FUZZ_PROMISE("renderScene", drawCount >= 0 && drawCount <= polygonCapacity,
                 "the draw list holds " + std::to_string(drawCount) + " of " + std::to_string(polygonCapacity));
    for (std::int32_t i = 0; i < drawCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            const std::int32_t index = DrawList[i].vertexIndex[k];
            FUZZ_PROMISE("renderScene", index >= 0 && index < object.vertexCount,
                         "a drawn polygon names vertex " + std::to_string(index) + " of " +
                             std::to_string(object.vertexCount));
        }
    }
}

void drawEveryMode(const std::uint8_t* extra, std::size_t extraCount) {
    static std::uint8_t texture[65536];
    // The i >> 8 term shifts each row by one: i * 13 alone repeats every 256 bytes and would make
    // all rows alike, hiding a wrong row.
    for (std::size_t i = 0; i < sizeof texture; ++i) texture[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    // Exactly 320 x 200 bytes on the heap, so a sanitizer build notices a write just past either
    // end.
    std::vector<std::uint8_t> screen(64000, 0);
    kob::useMode13hGeometry(screen.data());
    focalLength = 256;
    setLight(0, -30, 0, 0, 0, 0, 50);
    Camera camera;
    cameraInit(&camera);
    // Tail layout: seven 16-bit parameters in bytes 0 to 13 (size, object position, camera
    // position), then single bytes 14 to 17 for the shading arguments, the object's turn and the
    // camera's turn.
    setCameraPosition(&camera, parameter(extra, extraCount, 4, 0), parameter(extra, extraCount, 5, 0),
                      parameter(extra, extraCount, 6, 0));
    setObjectSize(slot, parameter(extra, extraCount, 0, 25));
    setObjectPosition(slot, parameter(extra, extraCount, 1, 0), parameter(extra, extraCount, 2, 0),
                      parameter(extra, extraCount, 3, 56));
    const SceneObject& object = objectTable[slot];
    const std::uint8_t renderTypes[] = {1, 2, 3};
    const std::uint8_t shadings[] = {1, 2, 4};
    int frame = 0;
    for (std::uint8_t type : renderTypes) {
        for (std::uint8_t shading : shadings) {
            setRenderType(slot, type);
            setShading(slot, shading, extraCount > 14 ? extra[14] : 0, extraCount > 15 ? extra[15] : 64);
            setTexture(slot, texture);
            setPolygonColor(slot, frame * 37);
            // Three steps for each of nine mode pairs make 27 frames. As frame parity picks
            // one-sided or two-sided and three is odd, each pair is drawn both ways.
            for (int step = 0; step < 3; ++step, ++frame) {
                setObjectFlags(slot, (frame & 1) ? objectShown | objectTwoSided : objectShown, 1);
                const auto turn = static_cast<Angle8>(frame * 29 + (extraCount > 16 ? extra[16] : 0));
                // Different multiples keep the axes from turning together: frame 1 with no tail
                // gives 29, 87 and 203.
                setObjectAngles(slot, turn, static_cast<Angle8>(turn * 3), static_cast<Angle8>(turn * 7));
                // Step 0 leaves the camera unturned, so each mode pair has a frame that does not
                // depend on byte 17.
                setCameraAngles(&camera, 0, static_cast<Angle8>(extraCount > 17 ? extra[17] * step : 0), 0);
                renderScene(&camera);
                checkDrawList(object);
            }
        }
    }
    // The screen vector dies on return, and the global must not go on pointing into it.
    backBuffer = nullptr;
}

}  // namespace

void checkKob(const std::uint8_t* data, std::size_t size) {
    // Worked out from the bytes alone, before the loader runs, so the two answers are independent.
    const ErrorCode expected = expectedCode(data, size);
    if (engineInit(1, 3100, 1) != 0) broken(reader, "the engine cannot start");
    // Read after engineInit, so the engine's own blocks are not charged to the loader.
    const long before = liveBlocks();
    const ErrorCode code = loadObject(asFile(data, size), slot, 0);
    const long added = liveBlocks() - before;
    const SceneObject& object = objectTable[slot];
    // Running out of memory is accepted only for a chunk that is otherwise valid; it may not stand
    // in for another error.
    FUZZ_PROMISE(reader, code == expected || (code == errNoMemory && expected == 0),
                 "returned " + codeText(code) + " where the chunk asks for " + codeText(expected));
    if (code != 0) {
        FUZZ_PROMISE(reader, objectCount == 0, "counted an object that failed to load");
        FUZZ_PROMISE(reader, !object.vertices && !object.viewVertices && !object.screenPoints &&
                                 !object.vertexNormals && !object.viewNormals && !object.polygons,
                     "failed with " + codeText(code) + " and kept arrays in the slot");
        FUZZ_PROMISE(reader, !allocationsCounted() || added == 0,
                     "failed with " + codeText(code) + " and left " + std::to_string(added) + " blocks allocated");
        engineRelease();
        return;
    }

    // Code 0 means expectedCode also found 0, so the whole chunk is present and the offsets from
    // here on stay inside data.
    const std::int32_t v = static_cast<std::int32_t>(fieldLE(data, size, 4, 2));
    const std::size_t pAt = 6 + 12 * static_cast<std::size_t>(v);
    const std::int32_t p = static_cast<std::int32_t>(fieldLE(data, size, pAt, 2));
    FUZZ_PROMISE(reader, objectCount == 1 && object.vertexCount == v && object.polygonCount == p,
                 "the object's counts are not the chunk's");
    // The six are the arrays tested for null above. The count holds for a chunk with no vertices
    // or polygons too.
    FUZZ_PROMISE(reader, !allocationsCounted() || added == 6, "loaded with " + std::to_string(added) + " blocks, not its six arrays");
    FUZZ_PROMISE(reader, object.flags == objectInRange, "a loaded object is not hidden");
    // The farthest vertex from the origin, a larger square replacing the running one.
    double farthest = 0.0;
    for (std::int32_t i = 0; i < v; ++i) {
        double squared = 0.0;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t bits = fieldLE(data, size, 6 + 12 * static_cast<std::size_t>(i) + 4 * k, 4);
            float coordinate;
            std::memcpy(&coordinate, &bits, sizeof coordinate);
            squared += static_cast<double>(coordinate) * coordinate;
        }
        // A square that is not a number fails this comparison and leaves the running value alone,
        // so farthest never becomes one. Vertices (1, 2, 2) and (3, 4, 0) give 9, then 25, and a
        // radius of 5.
        if (squared > farthest) farthest = squared;
    }
    // Compared without tolerance, so the loader must also sum in double and take the root last.
    FUZZ_PROMISE(reader, object.boundingRadius == std::sqrt(farthest),
                 "the bounding radius is not the distance of the farthest vertex");
    const std::size_t indicesAt = pAt + 2;
    // Skips 6 bytes of indices and 12 of normal per polygon, and 12 of normal per vertex. For the
    // cube that is 104 + 216 + 96 = 416, and 72 bytes of coordinates end the chunk at 488.
    const std::size_t texturesAt = indicesAt + 18 * static_cast<std::size_t>(p) + 12 * static_cast<std::size_t>(v);
    for (std::int32_t i = 0; i < p; ++i) {
        const Polygon& polygon = object.polygons[i];
        for (int k = 0; k < 3; ++k) {
            FUZZ_PROMISE(reader, polygon.vertexIndex[k] == static_cast<std::int32_t>(fieldLE(data, size, indicesAt + 6 * i + 2 * k, 2)),
                         "polygon " + std::to_string(i) + " has an index the chunk does not give");
        }
        const std::uint8_t* uv = data + texturesAt + 6 * static_cast<std::size_t>(i);
        FUZZ_PROMISE(reader, polygon.texU0 == uv[0] && polygon.texV0 == uv[1] && polygon.texU1 == uv[2] &&
                                 polygon.texV1 == uv[3] && polygon.texU2 == uv[4] && polygon.texV2 == uv[5],
                     "polygon " + std::to_string(i) + " has texture coordinates the chunk does not give");
        // These starting values have to be checked before drawEveryMode, which overwrites them.
        FUZZ_PROMISE(reader, polygon.renderType == 1 && polygon.shadingMode == 1 && polygon.color == 0 &&
                                 polygon.texture == nullptr && polygon.objectIndex == slot,
                     "polygon " + std::to_string(i) + " does not start solid, flat, in colour 0, untextured");
    }

    const std::size_t chunkBytes = 8 + 24 * static_cast<std::size_t>(v) + 24 * static_cast<std::size_t>(p);
    // The tail may be empty. A 500-byte input holding the 488-byte cube leaves 12 bytes:
    // parameters 0 to 5 are read and the rest fall back.
    drawEveryMode(data + chunkBytes, size - chunkBytes);
    engineRelease();
}

}  // namespace fuzz
