// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/picture_effects.h"
#include "effects/tables.h"
#include "frame_fixture.h"

using namespace tolvin;

namespace {

// Compares the picture effects, pixel by pixel, with plain formulas written out in the tests, and
// adds a few positions worked out by hand. The wobble, bump and mask effects draw into the back
// buffer that FrameTest replaces, while the rotozoom, tunnel and stamp write to a buffer passed to
// them. Lookup tables are global and must be built before the first draw; the source picture and
// the frame are new for each test. An effect that skips pixels needs the frame refilled between
// draws, or an earlier result would show through.
struct PictureEffects : FrameTest {
    // GoogleTest runs this once per suite. BumpTest inherits it and is a suite of its own, so the
    // tables are built again there with the same result.
    static void SetUpTestSuite() {
        buildWobbleTable();
        buildSineTables();
    }
    OwnedPicture source{320, 200, pattern};
};

// The mappings written out per pixel, with multiplications in 64 bits: the drawn frames must
// match them exactly, whatever the drawing code does to be fast.
std::int32_t fixedShift16(std::int64_t value) {
    // The inner cast keeps the low 32 bits, so large values wrap before the shift: 32768 * 65536
    // becomes -32768, not 32768. The shift then rounds down, so -1 gives -1 and not 0.
    return static_cast<std::int32_t>(static_cast<std::int32_t>(value) >> 16);
}

TEST_F(PictureEffects, WobbleShiftsColumnsAndRowsAndSkipsOutside) {
    wobbleDraw(source.picture.pixels, 0, 0);
    EXPECT_EQ(at(0, 0), untouched);                  // source (0, 0) is outside
    // The table holds 25 at index 64, for both the column and the row: 64 + 25 = 89.
    EXPECT_EQ(at(64, 64), source.at(89, 89));
    frame.assign(64000, untouched);
    // Column 5 then reads table index 187 + 5 = 192, which holds -25.
    wobbleDraw(source.picture.pixels, 192 - 5, 0);
    EXPECT_EQ(at(5, 64), untouched);                 // sx = -20
    for (const auto& [phaseX, phaseY] : {std::pair{0, 0}, {187, 3}, {-1000, 77}, {2147483600, -2147483600}}) {
        frame.assign(64000, untouched);
        wobbleDraw(source.picture.pixels, phaseX, phaseY);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                // The sum is unsigned because 2147483600 + x leaves the signed range from x = 48
                // on; the mask keeps the index in 0..255 for negative phases too.
                const int sx = x + WobbleTable[(unsigned(phaseX) + x) & 255];
                const int sy = y + WobbleTable[(unsigned(phaseY) + y) & 255];
                // Column 0 and row 0 of the source count as outside, although they exist.
                const bool inside = sx >= 1 && sx <= 319 && sy >= 1 && sy <= 199;
                ASSERT_EQ(at(x, y), inside ? source.at(sx, sy) : untouched) << phaseX << " " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureEffects, RotozoomMatchesTheDirectMapping) {
    struct Case {
        std::int32_t scale;
        // Scale 0 collapses the picture to one texel, -256 turns it by a further half turn, and 1
        // << 23 makes the products exceed 32 bits, where the drawing has to wrap as fixedShift16
        // does.
        Angle8 angle;
    } cases[] = {{256, 0}, {0, 0}, {256, 64}, {300, 17}, {90, 200}, {700, 128}, {-256, 33}, {1 << 23, 5}};
    std::vector<std::uint8_t> out(64000);
    for (const Case& c : cases) {
        out.assign(64000, untouched);
        rotozoomDraw(&source.picture, out.data(), c.scale, c.angle);
        const std::int64_t s = std::int64_t{c.scale} * SineTable[c.angle];
        const std::int64_t co = std::int64_t{c.scale} * CosineTable[c.angle];
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int X = x - 160, Y = y - 100;
                // X and Y are measured from the screen centre, which therefore shows texel (160,
                // 100) at any scale and angle. Scale 256 with a table value of 256 makes 65536,
                // one texel per pixel.
                const int tu = fixedShift16(160 * 65536 + co * X - s * Y);
                const int tv = fixedShift16(100 * 65536 + s * X + co * Y);
                const bool inside = tu >= 1 && tu <= 319 && tv >= 1 && tv <= 199;
                // Outside pixels are written as 0 here, whereas the wobble leaves them as they
                // were.
                ASSERT_EQ(out[y * 320 + x], inside ? source.at(tu, tv) : 0)
                    << c.scale << "/" << int(c.angle) << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureEffects, RotozoomNamedCases) {
    std::vector<std::uint8_t> out(64000, untouched);
    // At natural size and angle 0 the mapping is tu = x, tv = y, so just the excluded column 0 and
    // row 0 turn to 0.
    rotozoomDraw(&source.picture, out.data(), 256, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(out[y * 320 + x], x == 0 || y == 0 ? 0 : source.at(x, y));
    rotozoomDraw(&source.picture, out.data(), 0, 99);
    for (std::uint8_t pixel : out) ASSERT_EQ(pixel, source.at(160, 100));
    // A quarter turn: tu = 160 - Y, tv = 100 + X.
    rotozoomDraw(&source.picture, out.data(), 256, 64);
    EXPECT_EQ(out[100 * 320 + 160], source.at(160, 100));
    // Here X = 40 and Y = 50, so tu = 160 - 50 = 110 and tv = 100 + 40 = 140.
    EXPECT_EQ(out[150 * 320 + 200], source.at(110, 140));
    EXPECT_EQ(out[10 * 320 + 70], source.at(250, 10));
}

TEST_F(PictureEffects, TunnelAddsOffsetInSixteenBits) {
    std::vector<std::int32_t> depth(64000), radius(64000);
    buildTunnelTable(1, depth.data());
    buildTunnelTable(0, radius.data());
    // Multiplying by the odd number 3 keeps the 256 values of a column different from each other,
    // as they are within a row, so an index wrong in just its row or just its column shows.
    OwnedPicture texture(256, 256, [](int x, int y) { return x ^ (y * 3); });
    // The low byte of the index is the texture column and the high byte the row; the mask drops
    // the carry out of bit 15.
    const auto texel = [&](unsigned index) { return texture.storage[index & 0xFFFF]; };
    std::vector<std::uint8_t> out(64000);

    CurrentTunnelTable = depth.data();
    tunnelDraw(&texture.picture, out.data(), 0);
    EXPECT_EQ(out[100 * 320 + 160], texel(32896));    // row 128, column 128
    EXPECT_EQ(out[100 * 320 + 161], texel(3500));     // row 13, column 172
    // A negative entry wraps: -12628 + 65536 = 52908, which is row 206, column 172.
    EXPECT_EQ(out[99 * 320 + 160], texel(unsigned(-12628)));

    CurrentTunnelTable = radius.data();
    tunnelDraw(&texture.picture, out.data(), 0x00FF);
    EXPECT_EQ(out[100 * 320 + 161], texture.at(0, 1));   // 0xFF + 1 moves to the next row
    tunnelDraw(&texture.picture, out.data(), 0xFFFF);
    // 32769 + 65535 = 98304, less 65536 is 32768: row 128, column 0.
    EXPECT_EQ(out[100 * 320 + 159], texel(32769 + 0xFFFF));   // the carry out of the top is dropped
    for (int n = 0; n < 64000; ++n) ASSERT_EQ(out[n], texel(unsigned(radius[n]) + 0xFFFF)) << n;
    // No table (or no texture): nothing to draw from, and the frame stays as it was.
    CurrentTunnelTable = nullptr;
    const std::vector<std::uint8_t> before = out;
    tunnelDraw(&texture.picture, out.data(), 0);
    CurrentTunnelTable = radius.data();
    tunnelDraw(nullptr, out.data(), 0);
    EXPECT_EQ(out, before);
    // The global pointer must be cleared before the vectors it points into are destroyed at the
    // end of the test.
    CurrentTunnelTable = nullptr;
}

struct BumpTest : PictureEffects {
    // Has to be declared before lightMap, whose initialiser takes the address of these bytes;
    // members are initialised in order of declaration.
    std::vector<std::uint8_t> mapStorage = std::vector<std::uint8_t>(65536);
    Picture lightMap{256, 256, mapStorage.data()};
    void SetUp() override {
        // The inherited SetUp comes along explicitly, since this override replaces it; without it
        // backBuffer would not point at the frame.
        PictureEffects::SetUp();
        buildLightMap(&lightMap);
    }
};

TEST_F(BumpTest, FlatPictureClampsTheNormals) {
    OwnedPicture flat(320, 200, [](int, int) { return 40; });
    // Without slopes the normal depends on the light alone: nx = 160 + 128 - x and ny = 100 + 128
    // - y. Under the light both are 128, the brightest place of the map; x = 33 gives exactly 255
    // and x = 300 gives -12.
    bumpDraw(&flat.picture, &lightMap, 160, 100);
    EXPECT_EQ(at(160, 100), 255);
    EXPECT_EQ(at(33, 100), mapStorage[128 * 256 + 255]);
    EXPECT_EQ(at(33, 100), 1);
    EXPECT_EQ(at(32, 100), 1);        // nx = 256, clamped to 255
    EXPECT_EQ(at(300, 100), 0);       // nx < 0, clamped to column 0
    for (int x = 0; x < 320; ++x) {
        // The slope is taken from the neighbours on both sides, which the outermost pixels lack,
        // so the one-pixel border is not drawn.
        EXPECT_EQ(at(x, 0), untouched);
        EXPECT_EQ(at(x, 199), untouched);
    }
    for (int y = 0; y < 200; ++y) {
        EXPECT_EQ(at(0, y), untouched);
        EXPECT_EQ(at(319, y), untouched);
    }
}

TEST_F(BumpTest, MatchesTheDirectMapping) {
    OwnedPicture bumpy(320, 200, [](int x, int y) { return (x * x + 3 * y * y + x * y) % 251; });
    const std::pair<std::int32_t, std::int32_t> lights[] = {
        {160, 100}, {-40, 250}, {400, -90}, {2147483647, -2147483647 - 1}};
    for (const auto& [lightX, lightY] : lights) {
        bumpDraw(&bumpy.picture, &lightMap, lightX, lightY);
        for (int y = 1; y < 199; ++y) {
            for (int x = 1; x < 319; ++x) {
                // The light position is widened before the sum: 2147483647 + 128 would overflow in
                // 32 bits. It has to clamp to 255; a wrapped negative sum would give 0.
                std::int64_t nx = bumpy.at(x + 1, y) - bumpy.at(x - 1, y) + std::int64_t{lightX} + 128 - x;
                std::int64_t ny = bumpy.at(x, y + 1) - bumpy.at(x, y - 1) + std::int64_t{lightY} + 128 - y;
                nx = std::clamp<std::int64_t>(nx, 0, 255);
                ny = std::clamp<std::int64_t>(ny, 0, 255);
                ASSERT_EQ(at(x, y), mapStorage[ny * 256 + nx]) << lightX << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureEffects, ZoomMaskAtNaturalSizeCoversItsSquareOnly) {
    OwnedPicture full(128, 128, [](int, int) { return 1; });
    zoomMaskDraw(&full.picture, 256);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // At scale 256, tu = x - 96 and tv = y - 36. Texels 1 to 127 thus fall on columns 97
            // to 223 and rows 37 to 163, one fewer each way than the mask has.
            const bool covered = x >= 97 && x <= 223 && y >= 37 && y <= 163;
            ASSERT_EQ(at(x, y), covered ? 255 : untouched) << x << "," << y;
        }
    }
}

TEST_F(PictureEffects, ZoomMaskAtScaleOneShowsTexelsSixtyThreeAndFour) {
    // Only texel (64, 64) is set: the screen's lower right quarter shows it, nothing else.
    OwnedPicture single(128, 128, [](int x, int y) { return x == 64 && y == 64; });
    // One screen pixel is 1/256 of a texel, so the screen spans less than two texels. Column 0
    // gives 64 - 160 / 256 = 63.375, rounded down to 63, and columns from 160 on give 64.
    zoomMaskDraw(&single.picture, 1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(at(x, y), x >= 160 && y >= 100 ? 255 : untouched) << x << "," << y;
}

TEST_F(PictureEffects, ZoomMaskMatchesTheDirectMapping) {
    OwnedPicture mask(128, 128, [](int x, int y) { return (x / 5 + y / 7) % 3 == 0; });
    // The scale counts 1/256 texels per screen pixel, so a larger one shows a smaller mask. A
    // negative one mirrors it, and 0 spreads texel (64, 64), which is set in this mask, over the
    // whole screen.
    for (const std::int32_t scale : {20, 37, 128, 255, 256, 1000, -64, 0}) {
        frame.assign(64000, untouched);
        zoomMaskDraw(&mask.picture, scale);
        const std::int64_t step = std::int64_t{scale} * 256;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int tu = fixedShift16(64 * 65536 + (x - 160) * step);
                const int tv = fixedShift16(64 * 65536 + (y - 100) * step);
                const bool set = tu >= 1 && tu <= 127 && tv >= 1 && tv <= 127 && mask.at(tu, tv) != 0;
                ASSERT_EQ(at(x, y), set ? 255 : untouched) << scale << " at " << x << "," << y;
            }
        }
    }
}

TEST(StampRect, CopiesSetSheetPixelsInColour) {
    OwnedPicture sheet(512, 64, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : 9; });
    struct Case {
        std::int32_t x1, y1, x2, y2, dx, dy;
        int expectedWrites;   // pixels of the texture that change
    } cases[] = {
        {11, 10, 11, 10, 0, 0, 0},          // one pixel, and it is 0 in the sheet
        {10, 10, 10, 10, 5, 5, 1},          // one pixel, set
        {12, 10, 11, 10, 5, 5, 0},          // x2 < x1
        {10, 12, 10, 11, 5, 5, 0},          // y2 < y1
        {0, 0, 2, 0, 0, 0, 2},              // inclusive: 3 pixels, one of them 0
        {500, 60, 600, 90, 250, 250, 16},   // leaves sheet and texture: cut to 4 x 6
        {-5, -5, 3, 3, -2, -2, 10},         // starts before both: cut to 4 x 4
        {3, 2, 300, 40, 7, 100, 39 * 166},  // rows of many 16-pixel runs, cut to 249 across
        {0, 63, 16, 63, 0, 255, 11},        // one run of 16 and one pixel more
    };
    // A texture of its own, so that a texel the stamp leaves must keep its value.
    const auto texel = [](int x, int y) { return std::uint8_t((x * 5 + y) & 127); };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> texture(256 * 256);
        // The fill stays within 0..127, so no texel holds the stamp colour 191 beforehand.
        for (int i = 0; i < 256 * 256; ++i) texture[i] = texel(i % 256, i / 256);
        stampRect(&sheet.picture, texture.data(), c.x1, c.y1, c.x2, c.y2, c.dx, c.dy, 191);
        int writes = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Works backwards from the texel: (j, i) is its place in the rectangle and (sx,
                // sy) the sheet pixel that lands on it. For a reversed rectangle x2 - x1 or y2 -
                // y1 is negative, so no texel passes.
                const int i = y - c.dy, j = x - c.dx;
                const int sx = c.x1 + j, sy = c.y1 + i;
                // The bounds stand before sheet.at because it does not check them itself; the
                // order of the tests keeps the read inside the sheet.
                const bool expected = i >= 0 && j >= 0 && i <= c.y2 - c.y1 && j <= c.x2 - c.x1 && sx >= 0 &&
                                      sx < 512 && sy >= 0 && sy < 64 && sheet.at(sx, sy) != 0;
                ASSERT_EQ(texture[y * 256 + x], expected ? 191 : texel(x, y)) << c.x1 << " at " << x << "," << y;
                writes += expected;
            }
        }
        // The count was worked out separately, so it also checks the condition above: 17 pixels
        // with every third one unset, starting with the first, leave 11.
        EXPECT_EQ(writes, c.expectedWrites) << c.x1;
    }
}

TEST(StampRect, TextureInsideTheSheetIsStampedPixelByPixelInOrder) {
    // The texture starts 5 bytes into the sheet: a texel written early in a row is read as a
    // sheet pixel 5 pixels later, and must be seen set.
    std::vector<std::uint8_t> bytes(512 * 129);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 7 == 0 ? 1 : 0;
    std::vector<std::uint8_t> expected = bytes;
    for (int i = 0; i <= 3; ++i) {
        // The rectangle reaches to column 300, but the texture is 256 wide, so j ends at 255.
        for (int j = 0; j <= 255; ++j) {
            // Reads and writes the same buffer on purpose. Byte 0 is set, so byte 5 becomes 191;
            // at j = 5 that byte is read as set and byte 10 follows. Fetching 16 sheet pixels
            // before writing would miss this chain.
            if (expected[i * 512 + j] != 0) expected[5 + i * 256 + j] = 191;
        }
    }
    const Picture sheet{512, 129, bytes.data()};
    // The buffer's 512 * 129 = 66048 bytes hold the sheet and also the full texture, which ends at
    // 5 + 65536 = 65541.
    stampRect(&sheet, bytes.data() + 5, 0, 0, 300, 3, 0, 0, 191);
    EXPECT_EQ(bytes, expected);
}

}  // namespace
