// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "gfxlib/errors.h"
#include "engine_fixture.h"

using namespace tolvin;

namespace {

using kob::chunk;
using kob::TempFile;

// Tests loadObject together with the start and release of the engine around it. The usual path is
// to build a chunk from a model, alter its bytes or counts, put it in a temporary file and check
// the code that loading returns. A failed load must leave the slot's array pointers null and
// objectCount unchanged, which expectSlotEmpty compares with a count passed by the caller. The
// fixture starts the engine with 4 object slots; tests that need a small table start it again.
class Loader : public kob::EngineTest {
protected:
    // After a failure nothing is left behind in the slot and the count stands.
    void expectSlotEmpty(std::int32_t slot, std::int32_t countBefore) {
        const SceneObject& o = objectTable[slot];
        EXPECT_EQ(o.vertices, nullptr);
        EXPECT_EQ(o.viewVertices, nullptr);
        EXPECT_EQ(o.screenPoints, nullptr);
        EXPECT_EQ(o.vertexNormals, nullptr);
        EXPECT_EQ(o.viewNormals, nullptr);
        EXPECT_EQ(o.polygons, nullptr);
        EXPECT_EQ(objectCount, countBefore);
    }
};

TEST_F(Loader, ReadsEverySectionAtAnOffsetInsideALargerFile) {
    kob::Model model = kob::tetrahedron();
    // The first and last of the six texture bytes get values that no other triangle has, so a
    // shifted read would show in texU0 or texV2.
    model.triangles[2].uv[0] = 11;
    model.triangles[2].uv[5] = 66;
    std::vector<std::uint8_t> bytes(37, 0xAA);   // something before the chunk
    const std::vector<std::uint8_t> object = chunk(model);
    ASSERT_EQ(object.size(), 8u + 24 * 4 + 24 * 4);
    bytes.insert(bytes.end(), object.begin(), object.end());
    bytes.insert(bytes.end(), 20, 0x55);
    TempFile file(bytes);

    ASSERT_EQ(loadObject(file.path.c_str(), 2, 37), 0);
    EXPECT_EQ(objectCount, 1);
    const SceneObject& o = objectTable[2];
    EXPECT_EQ(o.vertexCount, 4);
    EXPECT_EQ(o.polygonCount, 4);
    // The chunk stores 32-bit floats, so the model's double is rounded the same way before the
    // exact comparison.
    EXPECT_EQ(o.vertices[1].y, static_cast<double>(static_cast<float>(model.vertices[1].y)));
    EXPECT_EQ(o.vertexNormals[3].z, static_cast<double>(static_cast<float>(model.vertexNormals[3].z)));
    EXPECT_NEAR(o.boundingRadius, 2.0, 1e-6);
    EXPECT_EQ(o.flags, objectInRange);
    EXPECT_EQ(o.posX, 0.0);
    EXPECT_EQ(o.angleZ, 0);
    for (int i = 0; i < 4; ++i) {
        const Polygon& p = o.polygons[i];
        EXPECT_EQ(p.vertexIndex[0], model.triangles[i].a);
        EXPECT_EQ(p.vertexIndex[2], model.triangles[i].c);
        EXPECT_FLOAT_EQ(static_cast<float>(p.normal.x), static_cast<float>(model.triangles[i].normal.x));
        EXPECT_EQ(p.renderType, 1);
        EXPECT_EQ(p.shadingMode, 1);
        EXPECT_EQ(p.color, 0);
        EXPECT_EQ(p.texture, nullptr);
        EXPECT_EQ(p.objectIndex, 2);
    }
    EXPECT_EQ(o.polygons[2].texU0, 11);
    EXPECT_EQ(o.polygons[2].texV2, 66);
}

// Bit 0x01 stands for vertices, 0x02 for polygons, 0x04 for polygon normals and 0x08 for vertex
// normals. The cases that lack several bits fix the order: 0x03 lacks both kinds of normals and
// reports the vertex normals, 0x09 reports the polygons first, and 0x00 the vertices. The upper
// four bits are ignored, as 0xFF shows.
TEST_F(Loader, SectionFlagsAreTestedInTheirOrder) {
    struct Case {
        std::uint8_t flags;
        ErrorCode code;
    } cases[] = {
        {0x0F, 0},   {0xFF, 0},   {0x07, errNoVertexNormals}, {0x03, errNoVertexNormals},
        {0x0B, errNoPolygonNormals}, {0x0E, errNoVertices},  {0x0D, errNoPolygons},
        {0x00, errNoVertices},       {0x01, errNoPolygons},  {0x09, errNoPolygons},
    };
    for (const Case& c : cases) {
        // A successful load fills the only slot and the next case would get errTooManyObjects, so
        // each case starts the engine anew.
        start(1, 16, 1);
        kob::Model model = kob::tetrahedron();
        model.sections = c.flags;
        EXPECT_EQ(load(model, 0), c.code) << std::hex << int(c.flags);
        if (c.code != 0) expectSlotEmpty(0, 0);
    }
}

TEST_F(Loader, RefusesWrongMagicAndMissingFiles) {
    std::vector<std::uint8_t> bytes = chunk(kob::tetrahedron());
    bytes[2] = 'X';
    TempFile file(bytes);
    EXPECT_EQ(loadObject(file.path.c_str(), 0, 0), errNotKob);
    EXPECT_EQ(loadObject("/nonexistent/folder/object.kob", 0, 0), errFileNotFound);
    expectSlotEmpty(0, 0);
}

TEST_F(Loader, OnlyRegularFilesAreOpened) {
    // A named pipe with no writer would block the open for ever; a folder has no bytes.
    const std::string fifo = std::filesystem::temp_directory_path() / ("tolvin-loader-fifo-" + std::to_string(getpid()));
    // mkfifo fails on a name that exists, so a leftover pipe of that name has to go first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadObject(fifo.c_str(), 0, 0), errorFromErrno(ESPIPE));
    std::filesystem::remove(fifo);
    EXPECT_EQ(loadObject(std::filesystem::temp_directory_path().c_str(), 0, 0), errorFromErrno(EISDIR));
    expectSlotEmpty(0, 0);
}

TEST_F(Loader, BeforeTheEngineStartsNothingLoadsAndTheCodeSaysWhy) {
    engineRelease();
    EXPECT_EQ(load(kob::tetrahedron(), 0), errEngineNotStarted);
    EXPECT_STREQ(errorMessage(errEngineNotStarted), "3D engine not started (engineInit).\n");
}

TEST_F(Loader, FullTableOrSlotOutsideItIsRefusedBeforeOpening) {
    start(2, 16, 1);
    ASSERT_EQ(load(kob::tetrahedron(), 0), 0);
    // A slot outside the table would be written outside it.
    EXPECT_EQ(load(kob::tetrahedron(), 2), errTooManyObjects);
    EXPECT_EQ(load(kob::tetrahedron(), -1), errTooManyObjects);
    ASSERT_EQ(load(kob::tetrahedron(), 1), 0);
    // With the table full even a missing file gives 251: the file is never opened.
    EXPECT_EQ(loadObject("/nonexistent/object.kob", 0, 0), errTooManyObjects);
    EXPECT_EQ(objectCount, 2);
}

TEST_F(Loader, CountReadAheadSizesThePolygons) {
    // The second copy of P, before the indices, is not what sizes the arrays.
    std::vector<std::uint8_t> bytes = chunk(kob::tetrahedron());
    // The magic, the section flags and the 16-bit V take 6 bytes, and 4 vertices of 12 bytes
    // follow, so P lies at offset 54.
    const std::size_t secondCount = 6 + 12 * 4;
    ASSERT_EQ(bytes[secondCount], 4);
    TempFile file(bytes);
    ASSERT_EQ(loadObject(file.path.c_str(), 0, 0), 0);
    EXPECT_EQ(objectTable[0].polygonCount, 4);
}

TEST_F(Loader, EmptyObjectLoadsWithRadiusZero) {
    // The default model has all four section flags but no vertices or triangles, which makes a
    // chunk of 8 bytes with both counts 0.
    kob::Model empty;
    ASSERT_EQ(load(empty, 0), 0);
    EXPECT_EQ(objectTable[0].vertexCount, 0);
    EXPECT_EQ(objectTable[0].polygonCount, 0);
    EXPECT_EQ(objectTable[0].boundingRadius, 0.0);
}

TEST_F(Loader, VertexIndexMustNameAVertex) {
    // With 4 vertices the valid indices are 0 to 3; 4 is the first past them and 65535 the largest
    // that 16 bits hold.
    for (std::uint16_t bad : {std::uint16_t{4}, std::uint16_t{65535}}) {
        kob::Model model = kob::tetrahedron();
        model.triangles[3].b = bad;
        EXPECT_EQ(load(model, 1), errBadVertexIndex);
        expectSlotEmpty(1, 0);
    }
    kob::Model last = kob::tetrahedron();
    last.triangles[0].c = 3;   // V - 1 is fine
    EXPECT_EQ(load(last, 1), 0);
}

TEST_F(Loader, ChunkCutShortIsReportedAtEveryPlace) {
    const std::vector<std::uint8_t> whole = chunk(kob::cube(1.0));
    // Inside the header, inside V, inside the vertices, in P, in each later section, one byte short.
    const std::size_t v = 8, p = 12;
    // The whole chunk has 488 bytes: V ends at 6, the vertices at 102, P at 104, the indices at
    // 176, the face normals at 320 and the vertex normals at 416. The cuts fall at 0, 2, 4, 5,
    // 101, 103, 107, 181, 327, 417 and 487.
    const std::size_t cuts[] = {0, 2, 4, 5, 6 + 12 * v - 1, 6 + 12 * v + 1, 8 + 12 * v + 3,
                                8 + 12 * v + 6 * p + 5, 8 + 12 * v + 18 * p + 7,
                                8 + 24 * v + 18 * p + 1, 8 + 24 * v + 24 * p - 1};
    for (std::size_t cut : cuts) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        TempFile file(part);
        EXPECT_EQ(loadObject(file.path.c_str(), 0, 0), errObjectTruncated) << cut;
        expectSlotEmpty(0, 0);
    }
    TempFile file(whole);
    EXPECT_EQ(loadObject(file.path.c_str(), 0, 0), 0);
    // An offset at or past the end reads nothing.
    EXPECT_EQ(loadObject(file.path.c_str(), 1, static_cast<std::int32_t>(whole.size())), errObjectTruncated);
    EXPECT_EQ(loadObject(file.path.c_str(), 1, 1 << 30), errObjectTruncated);
    EXPECT_NE(loadObject(file.path.c_str(), 1, -8), 0);
    // The count of 1 comes from the whole chunk in slot 0; the three refused loads into slot 1 add
    // nothing.
    expectSlotEmpty(1, 1);
}

TEST_F(Loader, HugeCountsInASmallFileAllocateNothing) {
    // V and P at their largest, but the file ends right after them.
    struct Case {
        std::uint16_t v, p;
    } cases[] = {{65535, 65535}, {0, 65535}, {65535, 0}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes{'K', 'O', 'B', 0x0F};
        kob::putU16(&bytes, c.v);
        // Room for the vertices so that P can be read ahead, then nothing.
        bytes.resize(bytes.size() + 12u * c.v, 0);
        kob::putU16(&bytes, c.p);
        // Only 64 bytes follow P, while V = 65535 still needs 786420 bytes of vertex normals and P
        // = 65535 needs 393210 bytes for the indices alone.
        bytes.resize(bytes.size() + 64, 0);
        TempFile file(bytes);
        EXPECT_EQ(loadObject(file.path.c_str(), 0, 0), errObjectTruncated) << c.v << " " << c.p;
        expectSlotEmpty(0, 0);
    }
}

TEST_F(Loader, ReleaseFreesObjectsAndEmptiesTheEngine) {
    ASSERT_EQ(load(kob::cube(2), 0), 0);
    ASSERT_EQ(load(kob::tetrahedron(), 1), 0);
    engineRelease();
    EXPECT_EQ(objectTable, nullptr);
    EXPECT_EQ(DrawList, nullptr);
    EXPECT_EQ(objectCapacity, 0);
    EXPECT_EQ(objectCount, 0);
    EXPECT_EQ(polygonCapacity, 0);
    EXPECT_EQ(lightCount, 0);
    // A release with nothing started is harmless, and so is starting again.
    engineRelease();
    EXPECT_EQ(engineInit(17, 3100, 1), 0);
    EXPECT_EQ(objectCapacity, 17);
    EXPECT_EQ(polygonCapacity, 3100);
    EXPECT_EQ(objectTable[16].polygons, nullptr);
}

TEST_F(Loader, BoundingRadiusIsTheFarthestVertex) {
    kob::Model model;
    // The distances are 1, 5, about 2.83 and 5. With no triangles the radius comes from the
    // vertices alone, and these whole numbers are exact as 32-bit floats, so it can be compared
    // exactly.
    model.vertices = {{1, 0, 0}, {0, -3, 4}, {2, 2, 0}, {0, 0, -5}};
    ASSERT_EQ(load(model, 0), 0);
    EXPECT_EQ(objectTable[0].boundingRadius, 5.0);
    objectTable[0].vertices[2] = {0, 0, 13};
    // The radius is a stored field, so writing to a vertex directly leaves it at 5 until it is
    // computed again.
    computeBoundingRadius(0);
    EXPECT_EQ(objectTable[0].boundingRadius, 13.0);
}

}  // namespace
