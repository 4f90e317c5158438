// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine3d/engine_internal.h"
#include "engine_fixture.h"

using namespace tolvin;

namespace {

class Fillers : public kob::EngineTest {
protected:
    // Columns written in row y (value other than the background), as first and last, or -1.
    std::pair<int, int> rowExtent(int y, std::uint8_t background = 0) const {
        int first = -1, last = -1;
        for (int x = 0; x < screenWidth; ++x) {
            if (pixel(x, y) != background) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }
    int written(std::uint8_t background = 0) const {
        return static_cast<int>(std::count_if(backBuffer, backBuffer + screenSize,
                                              [background](std::uint8_t b) { return b != background; }));
    }
};

TEST_F(Fillers, FlatTopNarrowsOnePixelARow) {
    fillFlatTriangle(10, 10, 20, 10, 10, 20, 5);
    for (int y = 10; y <= 20; ++y) {
        EXPECT_EQ(rowExtent(y), std::make_pair(10, 30 - y)) << "row " << y;
        EXPECT_EQ(pixel(10, y), 5);
    }
    EXPECT_EQ(rowExtent(9).first, -1);
    EXPECT_EQ(rowExtent(21).first, -1);
    EXPECT_EQ(written(), 66);
}

TEST_F(Fillers, WindingAndVertexOrderDoNotMatter) {
    const int order[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const ScreenPoint v[3] = {{40, 12}, {90, 60}, {15, 95}};
    std::vector<std::uint8_t> first;
    for (const auto& o : order) {
        clearScreen(0);
        fillFlatTriangle(v[o[0]].x, v[o[0]].y, v[o[1]].x, v[o[1]].y, v[o[2]].x, v[o[2]].y, 7);
        std::vector<std::uint8_t> now(backBuffer, backBuffer + screenSize);
        if (first.empty()) first = now;
        EXPECT_TRUE(now == first);
    }
    EXPECT_GT(written(), 1500);
}

TEST_F(Fillers, OneRowDrawsOnlyBetweenTheFirstTwoVertices) {
    fillFlatTriangle(30, 50, 12, 50, 90, 50, 9);
    EXPECT_EQ(rowExtent(50), std::make_pair(12, 30));
    EXPECT_EQ(written(), 19);
    clearScreen(0);
    fillFlatTriangle(7, 3, 7, 3, 7, 3, 1);   // a single point
    EXPECT_EQ(pixel(7, 3), 1);
    EXPECT_EQ(written(), 1);
}

TEST_F(Fillers, ClipRectangleCutsRowsAndSpans) {
    struct Case {
        std::int32_t x0, y0, x1, y1, x2, y2;
        int expectedWrites;   // -1: only "inside the clip rectangle" is checked
    } cases[] = {
        {10, -40, 60, -5, 30, -1, 0},            // wholly above the top
        {10, 200, 60, 260, 30, 230, 0},          // wholly below the bottom
        {-50, 10, -10, 40, -30, 80, 0},          // wholly left
        {-40, 20, 40, 20, -40, 60, -1},          // across clipLeft
        {300, 150, 400, 199, 250, 260, -1},      // across the right and bottom
        {-16384, -16384, 16383, -16384, 0, 16383, 64000},   // differences up to 32767
    };
    for (const Case& c : cases) {
        clearScreen(0);
        fillFlatTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 3);
        if (c.expectedWrites >= 0) {
            EXPECT_EQ(written(), c.expectedWrites);
        }
    }
    // Across clipLeft the spans start exactly at column 0 until the right edge leaves the screen
    // at row 40 (x = 40 - 2 (y - 20)).
    clearScreen(0);
    fillFlatTriangle(-40, 20, 40, 20, -40, 60, 3);
    for (int y = 20; y <= 40; ++y) EXPECT_EQ(rowExtent(y), std::make_pair(0, 40 - 2 * (y - 20))) << y;
    for (int y = 41; y <= 60; ++y) EXPECT_EQ(rowExtent(y).first, -1) << y;
    EXPECT_EQ(rowExtent(20).second, 40);

    // A smaller clip rectangle: nothing outside it, its edges reached.
    setClipRect(50, 40, 99, 79);
    clearScreen(0);
    fillFlatTriangle(-300, -10, 600, -10, 160, 400, 3);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 50 && x <= 99 && y >= 40 && y <= 79;
            if (!inside) {
                ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(written(), 50 * 40);
    // Turned inside out, it holds nothing.
    setClipRect(200, 0, 100, 199);
    clearScreen(0);
    fillFlatTriangle(0, 0, 319, 0, 160, 199, 3);
    EXPECT_EQ(written(), 0);
    // A clip rectangle larger than the screen is held to it.
    setClipRect(-100, -100, 5000, 5000);
    EXPECT_EQ(clipLeft, 0);
    EXPECT_EQ(clipTop, 0);
    EXPECT_EQ(clipRight, 319);
    EXPECT_EQ(clipBottom, 199);
}

TEST_F(Fillers, SixteenBitCoordinatesAndDifferencesDrawWhole) {
    // Far outside the screen yet inside 16.16: every coordinate and every difference between
    // two of them within -32768..32767. Each filler covers the same pixels.
    struct Case {
        std::int32_t x0, y0, x1, y1, x2, y2;
        int pixels;
    } cases[] = {
        {41, 17, 217, 20, 39, -22390, 3364},
        {17226, 100, 224, -92, 224, 292, 19200},   // a wall passing the camera at the side
        {32767, 50, 0, 150, 0, 60, 28801},
        {160, -32568, 0, 199, 319, 199, 63800},   // a y difference of 32767
        {0, 0, -32768, 150, -200, 199, 1},         // an x difference of -32768
        {300, 0, 32767, 120, 0, 199, 33761},
    };
    std::vector<std::uint8_t> texture(65536, 9);
    for (const Case& c : cases) {
        clearScreen(0);
        fillFlatTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 15);
        EXPECT_EQ(written(), c.pixels) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(written(15), screenSize - c.pixels);
        clearScreen(0);
        fillGouraudTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 4, 4, 4);
        EXPECT_EQ(written(), c.pixels);
        clearScreen(0);
        fillTexturedTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 0, 0, 255, 0, 0, 255, texture.data());
        EXPECT_EQ(written(), c.pixels);
    }
}

TEST_F(Fillers, BeyondSixteenBitsNothingIsDrawn) {
    // A coordinate, or a difference between two, outside -32768..32767 would overflow 16.16:
    // such a triangle is refused whole.
    struct Case {
        std::int32_t x0, y0, x1, y1, x2, y2;
    } cases[] = {
        {32768, 10, 100, 20, 50, 150},         // a coordinate
        {10, -32769, 100, 20, 50, 150},
        {-1, 10, 32767, 20, 50, 150},          // an x difference of 32768 (Q - P)
        {100, -32768, 120, 0, 150, 199},       // a y difference of 32768
        {1000000160, 10, 100, 20, 50, 150},
        {INT32_MAX, INT32_MIN, 100, 20, 50, 150},
        {10, 10, 100, 20, INT32_MIN, INT32_MIN},
    };
    std::vector<std::uint8_t> texture(65536, 9);
    for (const Case& c : cases) {
        clearScreen(0);
        fillFlatTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 4);
        fillGouraudTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 1, 2, 3);
        fillTexturedTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 0, 0, 255, 0, 0, 255, texture.data());
        EXPECT_EQ(written(), 0) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Fillers, GouraudRampAcrossASpan) {
    // Colours 0 and 63 at the ends of a 64-pixel span: pixel k gets k.
    fillGouraudTriangle(100, 50, 163, 50, 100, 50, 0, 63, 0);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(pixel(100 + k, 50), k) << k;
    // The same colour everywhere fills with that colour.
    clearScreen(0);
    fillGouraudTriangle(20, 20, 80, 30, 40, 90, 17, 17, 17);
    EXPECT_GT(written(), 1000);
    EXPECT_EQ(written(17) , screenSize - written());
    // Cut by the left limit, the ramp is compressed into what is left, not offset.
    clearScreen(0);
    setClipRect(132, 0, 319, 199);
    fillGouraudTriangle(100, 60, 163, 60, 100, 60, 0, 63, 0);
    EXPECT_EQ(pixel(132, 60), 0);
    // 31 truncated steps of 63 / 31 end a hair below 63.
    EXPECT_EQ(pixel(163, 60), 62);
    EXPECT_EQ(pixel(131, 60), 0);
    // Span 31 pixels long: 63 * 65536 / 31 = 133186 per pixel.
    EXPECT_EQ(pixel(140, 60), (8 * 133186) >> 16);
}

TEST_F(Fillers, GouraudEdgesInterpolateInFixedPoint) {
    // A vertical ramp down the left edge: colour 0 at the top, 40 at the bottom row.
    fillGouraudTriangle(10, 0, 30, 0, 10, 40, 0, 0, 40);
    for (int y = 0; y <= 40; ++y) EXPECT_EQ(pixel(10, y), y) << y;
}

TEST_F(Fillers, TexturedSpansWalkTheTexture) {
    std::vector<std::uint8_t> texture(65536);
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) texture[u + v * 256] = static_cast<std::uint8_t>(u);
    }
    // One texel everywhere when the coordinates agree.
    fillTexturedTriangle(10, 10, 80, 20, 30, 70, 77, 5, 77, 5, 77, 5, texture.data());
    EXPECT_GT(written(), 1000);
    EXPECT_EQ(written(77), screenSize - written());
    // U runs 0..255 over a 256-pixel row: column k shows texel k.
    clearScreen(0);
    fillTexturedTriangle(0, 100, 255, 100, 0, 100, 0, 0, 255, 0, 0, 0, texture.data());
    for (int k = 0; k < 256; ++k) ASSERT_EQ(pixel(k, 100), k) << k;
    // V picks the row of the texture.
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) texture[u + v * 256] = static_cast<std::uint8_t>(v);
    }
    clearScreen(0);
    fillTexturedTriangle(5, 0, 5, 0, 5, 255, 0, 0, 0, 0, 0, 255, texture.data());
    for (int y = 0; y < 200; ++y) EXPECT_EQ(pixel(5, y), y) << y;
    // A one-pixel span takes its left end's value. With both ends in one column the first edge
    // counts as the left one, and on a flat top that edge starts at the second vertex.
    clearScreen(0);
    fillTexturedTriangle(9, 9, 9, 9, 30, 9, 0, 200, 0, 10, 0, 90, texture.data());
    EXPECT_EQ(pixel(9, 9), 10);
    EXPECT_EQ(written(), 1);
}

}  // namespace

namespace {

// The fillers divide by reciprocal where that is exact; it must agree with the division
// everywhere: every byte difference over every span length, and edge differences of every
// size in 16 bits over short and long edges.
TEST(FixedQuotient, AgreesWithTruncatingDivision) {
    for (std::int32_t n = 1; n <= 2100; ++n) {
        for (std::int32_t d = -255; d <= 255; ++d) {
            ASSERT_EQ(fixedQuotient(d * 65536, n), d * 65536 / n) << d << " / " << n;
        }
    }
    const std::int32_t steps[] = {1, 2, 3, 7, 255, 256, 1000, 2047, 2048, 32766};
    for (std::int32_t n : steps) {
        for (std::int32_t d = -32766; d <= 32766; d += 7) {
            ASSERT_EQ(fixedQuotient(d * 65536, n), d * 65536 / n) << d << " / " << n;
        }
        for (std::int32_t x : {(1 << 24) - 1, 1 << 24, -(1 << 24) + 1, 12345678, -9999999, 32767 * 65536, INT32_MIN}) {
            ASSERT_EQ(fixedQuotient(x, n), x / n) << x << " / " << n;
        }
    }
}

}  // namespace
