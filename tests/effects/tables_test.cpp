// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "effects/rounded_trig.h"
#include "effects/tables.h"

using namespace tolvin;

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

// How far hi + lo lies from the nearest point halfway between hi and a neighbouring double, in
// units of hi's magnitude; an exact zero is as far as can be.
double clearanceFromHalfway(DoubleDouble v) {
    if (v.hi == 0.0) return 1.0;
    const double toward = v.lo < 0.0 ? -INFINITY : INFINITY;
    const double halfGap = std::fabs(std::nextafter(v.hi, toward) - v.hi) / 2;   // exact
    return std::fabs(halfGap - std::fabs(v.lo)) / std::fabs(v.hi);
}

// Each entry is the double nearest the true sine or cosine: the series carries about 100 bits,
// every true value of the 256 angles lies much farther than that from a halfway point, and the
// machine's long double (64 bits on x86, 113 on arm64) agrees to half an ulp.
TEST_F(Tables, AngleTablesAreTheNearestDoubles) {
    double closest = 1.0;
    for (int i = 0; i < 256; ++i) {
        const double angle = M_PI * i / 128.0;
        for (const bool sine : {true, false}) {
            const DoubleDouble exact = sine ? sinDoubleDouble(angle) : cosDoubleDouble(angle);
            const double entry = sine ? AngleSin[i] : AngleCos[i];
            EXPECT_EQ(entry, exact.hi) << i;
            closest = std::min(closest, clearanceFromHalfway(exact));
            const long double reference = sine ? sinl(angle) : cosl(angle);
            const long double halfUlp = std::fabs(std::nextafter(entry, INFINITY) - entry) / 2.0L;
            EXPECT_LE(std::fabs(static_cast<long double>(entry) - reference), halfUlp * (1.0L + 1e-6L)) << i;
        }
    }
    EXPECT_GT(closest, 0x1p-90);
    EXPECT_EQ(AngleSin[64], 1.0);
    EXPECT_EQ(AngleCos[0], 1.0);
    EXPECT_EQ(AngleSin[128], 0x1.1a62633145c07p-53);   // sin(M_PI) = pi - M_PI
    // The integer tables round the same doubles.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(SineTable[i], static_cast<std::int32_t>(256.0 * AngleSin[i])) << i;
        EXPECT_EQ(CosineTable[i], static_cast<std::int32_t>(256.0 * AngleCos[i])) << i;
        EXPECT_EQ(WobbleTable[i], static_cast<std::int8_t>(25.0 * AngleSin[i])) << i;
    }
}

// Away from the table's angles too: within half an ulp of the long double functions, from
// tiny angles to large ones, both signs.
TEST(RoundedTrig, NearestDoubleOverTheRange) {
    for (const double x : {0.0, 1e-300, 1e-8, 0.5, 0.785, 0.786, 1.0, 1.5707963267948966, 2.0, 3.0,
                           3.141592653589793, 4.71238898038469, 6.283185307179586, 10.0, 100.0,
                           12345.678, 1e5, 1e6}) {
        for (const double v : {x, -x}) {
            for (const bool sine : {true, false}) {
                const double got = sine ? roundedSin(v) : roundedCos(v);
                const long double reference = sine ? sinl(v) : cosl(v);
                const double ulp = std::fabs(std::nextafter(got, INFINITY) - got);
                EXPECT_LE(std::fabs(static_cast<long double>(got) - reference), ulp * 0.5000001L)
                    << (sine ? "sin " : "cos ") << v;
            }
        }
    }
    EXPECT_EQ(std::signbit(roundedSin(-0.0)), true);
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

// The angle of every pixel, scaled by 128/pi, lies far from the halves where adding 0.5 and
// truncating turns to the next integer, so no atan2 of any library (all err by a few ulps at
// most, some 10^-15 here, 10^-13 once scaled) can move an entry. Measured against the
// machine's long double atan2; the closest pixel (129, -34 from the centre) lies 1.4 10^-4 away.
TEST(TunnelTables, AnglesKeepClearOfTheRoundingTurns) {
    std::vector<std::int32_t> radius(64000);
    buildTunnelTable(0, radius.data());
    long double closest = 1.0L;
    for (int dy = -100; dy < 100; ++dy) {
        for (int dx = -160; dx < 160; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const long double scaled = atan2l(dy, dx) * static_cast<long double>(40.74366543152521);
            const long double turn = std::floor(scaled) + 0.5L;
            closest = std::min(closest, std::fabs(scaled - turn));
            // and the entry's angle is that of the true value
            const auto angle = static_cast<std::int32_t>(scaled + 0.5L);
            const int depth = static_cast<int>(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
            EXPECT_EQ(radius[(dy + 100) * 320 + dx + 160], angle * 256 + depth) << dx << "," << dy;
        }
    }
    EXPECT_GT(closest, 1e-4L);
}

}  // namespace
