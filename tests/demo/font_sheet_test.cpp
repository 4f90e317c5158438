// SPDX-License-Identifier: MIT
// The text panel's letter sheet: every line inside its rectangle, and every rectangle inside
// the panel texture once stamped.
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "driver/finale_tables.h"

using namespace tolvin;

namespace {

bool inside(const TextLineRect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

TEST(FontSheet, EveryInkPixelBelongsToExactlyOneLine) {
    const Picture& sheet = datafile::pictures().entry(6).picture;
    ASSERT_EQ(sheet.width, 512);
    ASSERT_GE(sheet.height, 511);
    int ink[textLineCount] = {};
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < 512; ++x) {
            if (sheet.pixels[y * 512 + x] == 0) continue;
            int owners = 0;
            for (int n = 0; n < textLineCount; ++n) {
                if (inside(textLineRects[n], x, y)) ++owners, ++ink[n];
            }
            // Rectangles 0 and 15 share row 395: ink there would show on both lines.
            EXPECT_EQ(owners, 1) << "ink at " << x << ", " << y;
        }
    for (int n = 0; n < textLineCount; ++n) EXPECT_GT(ink[n], 150) << "line " << n << " has no lettering";
}

TEST(FontSheet, StampedLinesStayInsideThePanelTexture) {
    const Picture& sheet = datafile::pictures().entry(6).picture;
    for (int n = 0; n < textLineCount; ++n) {
        const TextLineRect& r = textLineRects[n];
        int left = 512, right = -1, bottom = -1;
        for (int y = r.y1; y <= r.y2; ++y) {
            for (int x = r.x1; x <= r.x2; ++x) {
                if (sheet.pixels[y * 512 + x] != 0) left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "line " << n;
        EXPECT_LE(r.dx + (r.x2 - r.x1 + 1), 256) << "line " << n;
        EXPECT_LE(r.dy + (r.y2 - r.y1 + 1), 256) << "line " << n;
        // The panel's mirror shows columns 50 to 233 and rows 90 to 170 of its texture.
        EXPECT_GE(r.dx + left - r.x1, 40) << "line " << n;
        EXPECT_LE(r.dx + right - r.x1, 243) << "line " << n;
        EXPECT_LE(r.dy + bottom - r.y1, 176) << "line " << n;
    }
}

}  // namespace
