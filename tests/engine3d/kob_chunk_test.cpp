// SPDX-License-Identifier: MIT
// The KOB writer refuses what no chunk can hold, and leaves the bytes before it alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine3d/kob_writer.h"

using namespace tolvin;

namespace {

// Checks that a KOB object is either appended whole or refused without touching the output. A
// valid cube of 8 vertices and 12 triangles is first written after three bytes already there, and
// then serves as the base for the broken copies, each spoilt in one way.
TEST(KobChunk, RefusesWhatNoChunkHoldsAndLeavesTheBytesAlone) {
    const KobObject good = kobObjectFromMesh(cubeMesh(1));
    std::vector<std::uint8_t> out{1, 2, 3};
    ASSERT_TRUE(appendKobChunk(good, &out));
    EXPECT_EQ(out.size(), 3 + kobChunkSize(8, 12));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<std::uint8_t>{1, 2, 3, 'K', 'O', 'B', 15, 8}));

    struct Case {
        const char* what;
        void (*spoil)(KobObject*);
    };
    const Case cases[] = {
        {"a corner past the vertices", [](KobObject* o) { o->triangles[5].corner[2] = 8; }},
        {"a negative corner", [](KobObject* o) { o->triangles[0].corner[0] = -1; }},
        {"a face normal short", [](KobObject* o) { o->faceNormals.pop_back(); }},
        {"a vertex normal over", [](KobObject* o) { o->vertexNormals.push_back({0, 0, 1}); }},
        {"no triangles", [](KobObject* o) { o->triangles.clear(), o->faceNormals.clear(); }},
        {"more vertices than 16 bits count", [](KobObject* o) {
             // Both arrays grow together, so the count is at fault and not a mismatch between
             // them.
             o->vertices.resize(kobMaxCount + 1), o->vertexNormals.resize(kobMaxCount + 1);
         }},
    };
    for (const Case& c : cases) {
        KobObject spoilt = good;
        c.spoil(&spoilt);
        // The byte already there shows that a refusal writes no part of the chunk.
        std::vector<std::uint8_t> bytes{9};
        EXPECT_FALSE(appendKobChunk(spoilt, &bytes)) << c.what;
        EXPECT_EQ(bytes, std::vector<std::uint8_t>{9}) << c.what;
    }
}

}  // namespace
