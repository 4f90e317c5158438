// SPDX-License-Identifier: MIT
// A whole frame: the textured cube through the camera, the sort and the textured filler.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine_fixture.h"

using namespace tolvin;

namespace {

class TexturedCube : public kob::EngineTest {
protected:
    void SetUp() override {
        kob::EngineTest::SetUp();
        // Texel values 100..199, none of them the background 0.
        texture.resize(65536);
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) texture[u + 256 * v] = static_cast<std::uint8_t>(100 + (u / 16 + v / 16) % 100);
        }
        ASSERT_EQ(load(kob::cube(20), 0), 0);
        setRenderType(0, 2);
        setShading(0, 1, 0, 64);
        setTexture(0, texture.data());
        setObjectFlags(0, objectShown, 1);
        setObjectPosition(0, 0, 0, 100);
    }

    struct Box {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
    };
    Box drawnBox() const {
        Box box;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (pixel(x, y) == 0) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
        return box;
    }
    bool onlyTexels() const {
        return std::all_of(backBuffer, backBuffer + screenSize,
                           [](std::uint8_t b) { return b == 0 || (b >= 100 && b < 200); });
    }

    std::vector<std::uint8_t> texture;
};

TEST_F(TexturedCube, FrontFaceCoversItsSquareExactly) {
    renderScene(&camera);
    ASSERT_EQ(drawCount, 2);
    // The front face lies at depth 80: its corners project to 160 -+ 64 and 100 -+ 64.
    const Box box = drawnBox();
    EXPECT_EQ(box.left, 96);
    EXPECT_EQ(box.right, 224);
    EXPECT_EQ(box.top, 36);
    EXPECT_EQ(box.bottom, 164);
    EXPECT_EQ(box.count, 129 * 129);   // no gap along the diagonal
    EXPECT_TRUE(onlyTexels());
    EXPECT_EQ(pixel(96, 36), texture[0]);
    // Half way across a 128-pixel ramp from 0 to 255: texel 127 in both directions.
    EXPECT_EQ(pixel(160, 100), texture[127 + 256 * 127]);
}

TEST_F(TexturedCube, TurnedCubeFillsItsSilhouette) {
    setObjectAngles(0, 20, 40, 10);
    setCameraPosition(&camera, 10, -5, -20);
    renderScene(&camera);
    EXPECT_EQ(drawCount, 6);   // three faces turned toward the viewer
    const SceneObject& o = objectTable[0];
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int i = 0; i < 8; ++i) {
        left = std::min(left, o.screenPoints[i].x);
        right = std::max(right, o.screenPoints[i].x);
        top = std::min(top, o.screenPoints[i].y);
        bottom = std::max(bottom, o.screenPoints[i].y);
    }
    const Box box = drawnBox();
    // Rows are exact; an edge's truncated steps can end a column short of its vertex.
    EXPECT_EQ(box.top, top);
    EXPECT_EQ(box.bottom, bottom);
    EXPECT_GE(box.left, left);
    EXPECT_LE(box.left, left + 1);
    EXPECT_LE(box.right, right);
    EXPECT_GE(box.right, right - 1);
    EXPECT_TRUE(onlyTexels());
    // A convex silhouette: every row drawn is one unbroken run.
    for (int y = box.top; y <= box.bottom; ++y) {
        int runs = 0;
        for (int x = 0; x < 320; ++x) {
            if (pixel(x, y) != 0 && (x == 0 || pixel(x - 1, y) == 0)) ++runs;
        }
        EXPECT_EQ(runs, 1) << "row " << y;
    }
}

TEST_F(TexturedCube, CubeAcrossTheScreenEdgeStaysInside) {
    // Half off the left and the top: everything written is inside the back buffer, which the
    // sanitizer build watches, and the visible part still reaches the clip limits.
    setObjectPosition(0, -40, 30, 70);
    setObjectAngles(0, 30, 200, 0);
    renderScene(&camera);
    const Box box = drawnBox();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_TRUE(onlyTexels());
}

}  // namespace
