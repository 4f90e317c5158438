// The text panel's letter sheet: every line inside its rectangle, and every rectangle inside
// the panel texture once stamped.
#include <gtest/gtest.h>

#include "data_fixture.h"

namespace {

// x1, y1, x2, y2 (inclusive, in the sheet), dx, dy (in the 256 x 256 panel texture).
constexpr int lineRects[22][6] = {
    {234, 395, 379, 475, 55, 90}, {16, 8, 199, 58, 50, 90},     {17, 68, 201, 103, 50, 90},
    {213, 68, 319, 103, 80, 90},  {331, 69, 490, 103, 60, 90},  {16, 127, 160, 161, 70, 90},
    {171, 128, 361, 161, 45, 90}, {17, 185, 186, 233, 45, 90},  {196, 185, 365, 219, 55, 90},
    {372, 127, 469, 162, 85, 90}, {18, 301, 194, 336, 45, 90},  {214, 243, 415, 289, 30, 90},
    {205, 301, 358, 349, 55, 90}, {366, 304, 511, 351, 55, 90}, {17, 359, 163, 394, 55, 90},
    {174, 359, 355, 395, 55, 90}, {334, 10, 476, 46, 65, 90},   {22, 238, 183, 272, 55, 90},
    {376, 185, 486, 219, 75, 90}, {214, 10, 322, 45, 70, 90},   {20, 434, 178, 510, 45, 90},
    {13, 402, 229, 429, 35, 90},
};

bool inside(const int* r, int x, int y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; }

TEST(FontSheet, EveryInkPixelBelongsToExactlyOneLine) {
    const Picture& sheet = datafile::pictures().entry(6).picture;
    ASSERT_EQ(sheet.width, 512);
    ASSERT_GE(sheet.height, 511);
    int ink[22] = {};
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < 512; ++x) {
            if (sheet.pixels[y * 512 + x] == 0) continue;
            int owners = 0;
            for (int n = 0; n < 22; ++n) {
                if (inside(lineRects[n], x, y)) ++owners, ++ink[n];
            }
            // Rectangles 0 and 15 share row 395: ink there would show on both lines.
            EXPECT_EQ(owners, 1) << "ink at " << x << ", " << y;
        }
    for (int n = 0; n < 22; ++n) EXPECT_GT(ink[n], 150) << "line " << n << " has no lettering";
}

TEST(FontSheet, StampedLinesStayInsideThePanelTexture) {
    const Picture& sheet = datafile::pictures().entry(6).picture;
    for (int n = 0; n < 22; ++n) {
        const int* r = lineRects[n];
        int left = 512, right = -1, bottom = -1;
        for (int y = r[1]; y <= r[3]; ++y) {
            for (int x = r[0]; x <= r[2]; ++x) {
                if (sheet.pixels[y * 512 + x] != 0) left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "line " << n;
        EXPECT_LE(r[4] + (r[2] - r[0] + 1), 256) << "line " << n;
        EXPECT_LE(r[5] + (r[3] - r[1] + 1), 256) << "line " << n;
        // The panel's mirror shows columns 50 to 233 and rows 90 to 170 of its texture.
        EXPECT_GE(r[4] + left - r[0], 40) << "line " << n;
        EXPECT_LE(r[4] + right - r[0], 243) << "line " << n;
        EXPECT_LE(r[5] + bottom - r[1], 176) << "line " << n;
    }
}

}  // namespace
