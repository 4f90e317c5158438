// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/tables.h"
#include "effects/water.h"
#include "frame_fixture.h"

using namespace tolvin;

namespace {

struct Water : FrameTest {
    // Small values, so the shading can brighten a sample without saturating it.
    OwnedPicture background{320, 200, [](int x, int y) { return 1 + (x * 3 + y * 5) % 29; }};

    static void SetUpTestSuite() { buildSineTables(); }
    void SetUp() override {
        FrameTest::SetUp();
        std::memset(WaterField, 0, sizeof WaterField);
        WaterPage = 0;
        WaterDropAngleX = 0;
        WaterDropAngleY = 0;
    }
    std::int32_t* current() { return WaterField[WaterPage]; }
    std::int32_t* previous() { return WaterField[WaterPage ^ 1]; }
    static int cell(int x, int y) { return y * 320 + x; }
};

TEST_F(Water, CalmWaterShowsTheBackgroundInABlackFrame) {
    waterUpdateDraw(&background.picture);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool border = x == 0 || y == 0 || x == 319 || y == 199;
            ASSERT_EQ(at(x, y), border ? 0 : background.at(x, y)) << x << "," << y;
        }
    }
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(WaterField[0][i] | WaterField[1][i], 0);
}

TEST_F(Water, OneDropStep) {
    WaterDropAngleX = 64;   // cosine 0: the drop lands at (160, 100)
    waterDrop();
    EXPECT_EQ(previous()[cell(160, 100)], 2000);
    EXPECT_EQ(previous()[cell(161, 100)], 1000);
    waterUpdateDraw(&background.picture);
    EXPECT_EQ(WaterPage, 1);
    const std::int32_t* h = current();
    EXPECT_EQ(h[cell(160, 100)], -1875);
    for (const int i : {cell(159, 100), cell(161, 100), cell(160, 99), cell(160, 101)}) EXPECT_EQ(h[i], -937);
    for (const int i : {cell(159, 99), cell(161, 99), cell(159, 101), cell(161, 101)}) EXPECT_EQ(h[i], 0);
    // dx = dy = -938: shade 1066, the sample 118 up and left at (42, -18), clamped into row 0.
    EXPECT_EQ(at(160, 100), std::min(255, (background.at(42, 0) * 1066) >> 7));
}

TEST_F(Water, DropFollowsItsAngles) {
    WaterDropAngleX = 0;     // cosine 256: x = 288
    WaterDropAngleY = 192;   // sine -256: y = 36
    waterDrop();
    waterDrop();             // twice without an update: the same cells of the same page
    EXPECT_EQ(previous()[cell(288, 36)], 2000);
    EXPECT_EQ(previous()[cell(288, 35)], 1000);
    EXPECT_EQ(std::count(previous(), previous() + 64000, 1000), 4);
    EXPECT_EQ(std::count(current(), current() + 64000, 0), 64000);
}

TEST_F(Water, DampingOfSingleValues) {
    // With a calm current page, the new height is the damped negative of the previous one.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1, 1}, {16, 15}, {17, 16}, {-1, 0}, {-16, -15}, {-17, -15}, {0, 0}, {1000, 938}};
    int x = 10;
    for (const auto& [v, damped] : cases) previous()[cell(x++, 50)] = -v;
    waterUpdateDraw(&background.picture);
    x = 10;
    for (const auto& [v, damped] : cases) EXPECT_EQ(current()[cell(x++, 50)], damped) << v;
}

TEST_F(Water, WaveStepMatchesTheRuleOnEveryCellAndLeavesTheRing) {
    std::uint32_t seed = 99;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return std::int32_t(seed >> 8) % 5000 - 2500;
    };
    for (int i = 0; i < 64000; ++i) {
        current()[i] = next();
        previous()[i] = next();
    }
    std::vector<std::int32_t> now(current(), current() + 64000), then(previous(), previous() + 64000);
    waterUpdateDraw(&background.picture);
    const std::int32_t* result = current();   // the page that was previous
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int i = cell(x, y);
            if (x == 0 || y == 0 || x == 319 || y == 199) {
                ASSERT_EQ(result[i], then[i]) << x << "," << y;
                continue;
            }
            const std::int32_t s = now[i - 1] + now[i + 1] + now[i - 320] + now[i + 320] + now[i - 321] +
                                   now[i - 319] + now[i + 321] + now[i + 319];
            const std::int32_t v = (s >> 2) - then[i];
            ASSERT_EQ(result[i], v - (v >> 4)) << x << "," << y;
        }
    }
}

TEST_F(Water, PagesAlternate) {
    for (int frameNumber = 0; frameNumber < 5; ++frameNumber) {
        EXPECT_EQ(WaterPage, frameNumber % 2);
        waterUpdateDraw(&background.picture);
    }
}

TEST_F(Water, SamplesPastASideGoOnInTheNextRowAndOutsideThePictureTakeItsNearestPixel) {
    // New heights H come from previous heights -16H/15 over a calm current page.
    const auto setHeight = [&](int x, int y, int height) { previous()[cell(x, y)] = -height / 15 * 16; };
    struct Case {
        int x, y;                        // the pixel
        int heightHere, heightRight, heightBelow;
        int sampleX, sampleY, shade;
    } cases[] = {
        {10, 50, 0, 1500, 0, 142, 49, 1628},     // 188 left: the end of row 49
        {310, 60, 120, 0, 120, 5, 61, 8},        // 15 right: the start of row 61
        {10, 1, 0, 1500, 15, 0, 0, 1628},        // left and up, before the picture: its pixel (0, 0)
        {100, 190, 1500, 1500, 0, 100, 199, 128},   // down, past the picture: row 199 of column 100
        {100, 5, 0, 0, 1500, 100, 0, 128},       // up, before the picture: row 0 of column 100
    };
    for (const Case& c : cases) {
        std::memset(WaterField, 0, sizeof WaterField);
        setHeight(c.x, c.y, c.heightHere);
        setHeight(c.x + 1, c.y, c.heightRight);
        setHeight(c.x, c.y + 1, c.heightBelow);
        waterUpdateDraw(&background.picture);
        const int expected = std::clamp((background.at(c.sampleX, c.sampleY) * c.shade) >> 7, 0, 255);
        EXPECT_EQ(at(c.x, c.y), expected) << c.x << "," << c.y;
    }
}

// The render of pixel (x, y) the plain way, in 64 bits: heights have no bound.
int plainRender(const std::int32_t* h, const std::vector<std::uint8_t>& background, int x, int y) {
    const auto cell = [](int cx, int cy) { return cy * 320 + cx; };
    const std::int64_t dx = std::int64_t{h[cell(x, y)]} - h[cell(x + 1, y)];
    const std::int64_t dy = std::int64_t{h[cell(x, y)]} - h[cell(x, y + 1)];
    const std::int64_t sx = x + (dx >> 3), sy = y + (dy >> 3);
    const std::int64_t index = sy * 320 + sx;
    const std::int64_t sample = index >= 0 && index < 64000
                                    ? index
                                    : std::clamp<std::int64_t>(sy, 0, 199) * 320 + std::clamp<std::int64_t>(sx, 0, 319);
    const std::int64_t c = (background[std::size_t(sample)] * (128 - dx)) >> 7;
    return static_cast<int>(std::clamp<std::int64_t>(c, 0, 255));
}

TEST_F(Water, RenderMatchesTheDirectFormulaForSteepAndHugeSlopes) {
    // The previous page becomes the new heights (damped) over a calm current page: fill it with
    // slopes of every size, up to ones far beyond 16 bits and differences beyond 32, and check
    // each pixel the plain way, over the usual background and over one with black pixels among
    // the others, where a sample from the wrong place shows even when the shade saturates.
    // Besides, a field whose new heights all lie within -65536..65535, up to both ends, and one
    // whose heights are all steep, up to 400000.
    const OwnedPicture spotted(320, 200, [](int x, int y) { return (x + 2 * y) % 3 == 0 ? 0 : 200 + x % 50; });
    enum Heights { mixed, within17Bits, steep };
    struct Case {
        const OwnedPicture* picture;
        Heights heights;
    } cases[] = {{&background, mixed}, {&spotted, mixed}, {&spotted, within17Bits},
                 {&background, within17Bits}, {&spotted, steep}};
    for (const Case& c : cases) {
        std::uint32_t seed = 12345;
        std::int32_t* before = WaterField[WaterPage ^ 1];
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int size = c.heights == steep ? 2 : (seed >> 28) % 5;
                const std::uint32_t range[] = {40, 3000, 400000, 20000000, 2100000000};
                std::int64_t value = static_cast<std::int64_t>((seed >> 4) % (2u * range[size])) - range[size];
                if (c.heights == within17Bits) {
                    // The wave step makes -69904..69906 into 65535..-65536 (the ring keeps its
                    // own value); every sixteenth cell sits at an end.
                    const bool ring = x == 0 || x == 319 || y == 0 || y == 199;
                    value = (seed >> 4) % 139811 - 69904;
                    if ((seed >> 8) % 16 == 0) value = (seed >> 12) % 2 ? -69904 : 69906;
                    if (ring) value = std::clamp<std::int64_t>(value, -65536, 65535);
                }
                before[cell(x, y)] = static_cast<std::int32_t>(value);
            }
        }
        std::memset(WaterField[WaterPage], 0, sizeof WaterField[0]);
        waterUpdateDraw(&c.picture->picture);
        if (c.heights == within17Bits) {
            EXPECT_EQ(*std::min_element(current(), current() + 64000), -65536);
            EXPECT_EQ(*std::max_element(current(), current() + 64000), 65535);
        }
        for (int y = 1; y < 199; ++y) {
            for (int x = 1; x < 319; ++x) {
                ASSERT_EQ(at(x, y), plainRender(current(), c.picture->storage, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(Water, SlopesBeyondSixteenBitSamplesTakeTheExactIndex) {
    // At (100, 150): dx = -320850 and dy = -150 give sx = 100 - 40107 and sy = 150 - 19, the
    // index 131 x 320 - 40007 = 1913, inside the picture. Only that pixel is black, so the shade
    // of 320978 leaves it black; any other sample would saturate to 255.
    OwnedPicture picture(320, 200, [](int x, int y) { return y * 320 + x == 1913 ? 0 : 1 + x % 7; });
    const auto setHeight = [&](int x, int y, int height) { previous()[cell(x, y)] = -height / 15 * 16; };
    setHeight(101, 150, 320850);
    setHeight(100, 151, 150);
    waterUpdateDraw(&picture.picture);
    ASSERT_EQ(current()[cell(101, 150)], 320850);
    ASSERT_EQ(current()[cell(100, 151)], 150);
    EXPECT_EQ(at(100, 150), 0);
    // The rest of the frame, in the rows whose heights are steep and in the calm ones.
    for (int y = 1; y < 199; ++y) {
        for (int x = 1; x < 319; ++x) ASSERT_EQ(at(x, y), plainRender(current(), picture.storage, x, y)) << x << "," << y;
    }
}

TEST_F(Water, StampPressesTheMaskAndIsClippedToTheField) {
    OwnedPicture empty(128, 128, [](int, int) { return 0; });
    waterStamp(&empty.picture, 96, 36);
    EXPECT_EQ(std::count(&WaterField[0][0], &WaterField[0][0] + 128000, 0), 128000);

    OwnedPicture ring(20, 20, [](int x, int y) { return x == 0 || y == 0 || x == 19 || y == 19; });
    waterStamp(&ring.picture, 96, 36);
    EXPECT_EQ(previous()[cell(96, 36)], 2000);
    EXPECT_EQ(previous()[cell(115, 55)], 2000);
    EXPECT_EQ(previous()[cell(100, 40)], 0);
    EXPECT_EQ(std::count(previous(), previous() + 64000, 2000), 76);

    // Partly outside on every side: only cells of the field inside the mask's place change.
    for (const auto& [x, y] : {std::pair{-10, -10}, {310, 190}, {-5, 195}, {315, -15}, {400, 50}, {-30, 300}}) {
        std::memset(WaterField, 0, sizeof WaterField);
        waterStamp(&ring.picture, x, y);
        for (int row = 0; row < 200; ++row) {
            for (int column = 0; column < 320; ++column) {
                const int c = column - x, r = row - y;
                const bool under = c >= 0 && r >= 0 && c < 20 && r < 20 && ring.at(c, r) != 0;
                ASSERT_EQ(previous()[cell(column, row)], under ? 2000 : 0) << x << "," << y;
            }
        }
        EXPECT_EQ(std::count(current(), current() + 64000, 0), 64000);
    }
}

}  // namespace
