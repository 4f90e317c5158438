#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/tables.h"

namespace {

struct Tables : ::testing::Test {
    static void SetUpTestSuite() {
        buildWobbleTable();
        buildSineTables();
        buildAngleTables();
    }
};

TEST_F(Tables, WobbleAndSineEntries) {
    struct Case {
        int index;
        int wobble;
        int sine;
        int cosine;
    } cases[] = {
        {0, 0, 0, 256},   {1, 0, 6, 255},      {2, 1, 12, 255},  {32, 17, 181, 181},
        {64, 25, 256, 0}, {128, 0, 0, -256},   {192, -25, -256, 0}, {224, -17, -181, 181},
        {255, 0, -6, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WobbleTable[c.index], c.wobble) << c.index;
        EXPECT_EQ(SineTable[c.index], c.sine) << c.index;
        EXPECT_EQ(CosineTable[c.index], c.cosine) << c.index;
    }
}

TEST_F(Tables, SinesAreOddAndBounded) {
    for (int i = 1; i < 256; ++i) {
        EXPECT_EQ(WobbleTable[256 - i], -WobbleTable[i]) << i;
        EXPECT_EQ(SineTable[256 - i], -SineTable[i]) << i;
        EXPECT_LE(std::abs(SineTable[i]), 256);
        EXPECT_LE(std::abs(CosineTable[i]), 256);
        EXPECT_LE(std::abs(WobbleTable[i]), 25);
    }
}

TEST_F(Tables, AngleTablesAreFullPrecision) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(AngleSin[i], std::sin(M_PI * i / 128.0)) << i;
        EXPECT_EQ(AngleCos[i], std::cos(M_PI * i / 128.0)) << i;
    }
    EXPECT_EQ(AngleSin[64], 1.0);
    EXPECT_EQ(AngleCos[0], 1.0);
}

TEST(LightMap, EntriesAndCounts) {
    std::vector<std::uint8_t> storage(65536, 0xAA);
    Picture map{0, 0, storage.data()};
    buildLightMap(&map);
    EXPECT_EQ(map.width, 0);   // the fields are not the builder's
    const auto at = [&](int row, int column) { return int(storage[row * 256 + column]); };
    EXPECT_EQ(at(128, 128), 255);
    EXPECT_EQ(at(128, 0), 0);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(128, 192), 127);
    EXPECT_EQ(at(192, 128), 127);
    EXPECT_EQ(at(64, 64), 66);
    EXPECT_EQ(at(128, 255), 1);
    int full = 0, zero = 0;
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            full += at(row, column) == 255;
            zero += at(row, column) == 0;
            const int dr = row - 128, dc = column - 128;
            if (dr * dr + dc * dc >= 128 * 128) {
                EXPECT_EQ(at(row, column), 0) << row << "," << column;
            }
        }
    }
    EXPECT_EQ(full, 1153);
    EXPECT_EQ(zero, 14587);
}

TEST(TunnelTables, EntriesOfBothForms) {
    std::vector<std::int32_t> depth(64000), radius(64000);
    buildTunnelTable(1, depth.data());
    buildTunnelTable(0, radius.data());
    const auto pixel = [](int x, int y) { return y * 320 + x; };
    struct Case {
        int x, y;
        std::int32_t depthEntry, radiusEntry;
    } cases[] = {
        {160, 100, 32896, 32896},    // centre: A = 128, D = 128 in both forms
        {161, 100, 3500, 1},         // A = 0
        {159, 100, 36268, 32769},    // A = 128
        {160, 101, 19884, 16385},    // A = 64
        {160, 99, -12628, -16127},   // A = -63 (half-up by truncation), not -64
        {0, 0, -26606, -26435},      // A = -104, D = 18 or 189
        {170, 100, 350, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(depth[pixel(c.x, c.y)], c.depthEntry) << c.x << "," << c.y;
        EXPECT_EQ(radius[pixel(c.x, c.y)], c.radiusEntry) << c.x << "," << c.y;
    }
    // Depths above 255 (n of 13 or less) carry into the angle byte: 576 such pixels.
    int deep = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int dx = x - 160, dy = y - 100;
            const double r = std::sqrt(double(dx * dx + dy * dy));
            if (x == 160 && y == 100) continue;
            const int n = int(r + 0.5);
            deep += 3500 / n > 255;
            const int angle = (radius[pixel(x, y)] - n) / 256;
            EXPECT_EQ(depth[pixel(x, y)], angle * 256 + 3500 / n);
        }
    }
    EXPECT_EQ(deep, 576);
}

}  // namespace
