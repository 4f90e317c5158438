// SPDX-License-Identifier: MIT
// Text from a KFT font and sprites with a transparent colour, on the mode 13h back buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/fillers.h"
#include "gfxlib/drawing.h"
#include "gfxlib/screen.h"
#include "gfxlib/video.h"

using namespace tolvin;

namespace {

struct DrawingTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(videoInit(mode13h, 0), 0);
        std::memset(backBuffer, 9, 64000);
    }
    void TearDown() override { videoClose(); }
    static std::uint8_t at(int x, int y) { return backBuffer[y * 320 + x]; }
};

// An 8 x 8 font whose "A" is a frame of pixels 1 (or of colour 5 in a byte font) and whose
// other glyphs are empty.
struct SquareFont {
    std::vector<std::uint8_t> glyphs = std::vector<std::uint8_t>(256 * 64, 0);
    Font font;
    explicit SquareFont(std::uint8_t storage, std::uint8_t ink = 1) {
        std::uint8_t* a = glyphs.data() + 'A' * 64;
        for (int i = 0; i < 8; ++i) a[i] = a[56 + i] = a[i * 8] = a[i * 8 + 7] = ink;
        font = Font{8, 8, storage, glyphs.data()};
    }
};

TEST_F(DrawingTest, TextPlacesGlyphsSideBySideAndLinesBelowInTheColourAsked) {
    const SquareFont square(0);
    drawText(&square.font, 10, 20, "AA\nA", 42);
    EXPECT_EQ(at(10, 20), 42);      // the first glyph's corner
    EXPECT_EQ(at(18, 27), 42);      // the second's bottom-left corner
    EXPECT_EQ(at(13, 23), 9);       // inside the frame: left as it was
    EXPECT_EQ(at(10, 28), 42);      // the second line, back at x
    EXPECT_EQ(at(18, 28), 9);       // which holds one glyph
    EXPECT_EQ(textWidth(&square.font, "AA\nA"), 16);
    EXPECT_EQ(textWidth(&square.font, ""), 0);
}

TEST_F(DrawingTest, AByteFontWritesItsOwnColours) {
    const SquareFont square(1, 5);
    drawText(&square.font, 0, 0, "A", 42);
    EXPECT_EQ(at(0, 0), 5);
    EXPECT_EQ(at(3, 3), 9);
}

TEST_F(DrawingTest, TextAndSpritesKeepToTheClipRectangle) {
    const SquareFont square(0);
    setClipRect(100, 100, 103, 103);
    drawText(&square.font, 96, 96, "AA", 7);
    blitTransparent(nullptr, 0, 0, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 100 && x <= 103 && y >= 100 && y <= 103;
            if (!inside) {
                ASSERT_EQ(at(x, y), 9) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(at(103, 103), 7);   // the first glyph's bottom-right corner, at the clip's edge
    // Far outside the screen, in every direction, nothing is written and nothing overflows.
    for (const int corner : {-2147483647 - 1, -300, 400, 2147483647}) {
        drawText(&square.font, corner, corner, "AAAA", 7);
    }
    EXPECT_EQ(at(0, 0), 9);
}

TEST_F(DrawingTest, ASpriteLeavesItsTransparentColourOut) {
    std::vector<std::uint8_t> pixels = {0, 3, 3, 0,
                                        3, 0, 0, 3};
    const Picture sprite{4, 2, pixels.data()};
    blitTransparent(&sprite, 318, 198, 0);   // half of it beyond the right edge
    EXPECT_EQ(at(318, 198), 9);
    EXPECT_EQ(at(319, 198), 3);
    EXPECT_EQ(at(318, 199), 3);
    EXPECT_EQ(at(319, 199), 9);
    blitTransparent(&sprite, 0, 0, 3);       // another colour transparent
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 0), 9);
}

}  // namespace
