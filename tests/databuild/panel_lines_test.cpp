// SPDX-License-Identifier: MIT
// The text panel's lines against the room they are stamped into and the lens that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "driver/finale_tables.h"
#include "tools/databuild/art.h"
#include "tools/databuild/scene_objects.h"

namespace {

using namespace databuild;

const FontFiles fonts{TOLVIN_FONT_HEAVY, TOLVIN_FONT_CONDENSED, TOLVIN_FONT_SANS};

// Each line fits its rectangle in at most two rows of at most 13 letters, every row as wide as
// its font sets it, inside the lens's evenly magnified middle and on the texture's dark band,
// with capitals that stand at least panelMinimumCapPixels tall on the screen. Checked at every
// simplification level the sheet can fall back to, as far as the lines still fit there
// (past that the builder stops, naming the entry).
TEST(PanelLines, FitTheirRoomInTwoRowsAndReadOnTheLens) {
    for (int level = 0; level < 24; ++level) {
        for (int line = 0; line < textLineCount; ++line) {
            SCOPED_TRACE("line " + std::to_string(line) + " \"" + panelLines[line] + "\" level " + std::to_string(level));
            PanelLineLayout layout;
            try {
                layout = layoutPanelLine(fonts, line, level);
            } catch (const std::runtime_error&) {
                ASSERT_GT(level, 0) << "every line must fit at the finest level";
                continue;
            }
            const TextLineRect& rect = textLineRects[line];
            ASSERT_GE(layout.rows.size(), 1u);
            EXPECT_LE(layout.rows.size(), 2u);
            EXPECT_GE(layout.left, 0);
            EXPECT_GE(layout.top, 0);
            EXPECT_LE(layout.left + layout.boxWidth, rect.x2 - rect.x1 + 1);
            EXPECT_LE(layout.top + layout.boxHeight, rect.y2 - rect.y1 + 1);
            EXPECT_GE(rect.dy + layout.top, panelBand.top) << "lettering off the dark band";
            EXPECT_LE(rect.dy + layout.top + layout.boxHeight - 1, panelBand.bottom) << "lettering off the dark band";
            const int middle = rect.dx + layout.left + layout.textCentre;
            int y = rect.dy + layout.top + (layout.boxHeight - static_cast<int>(layout.rows.size()) * layout.capHeight -
                                            (static_cast<int>(layout.rows.size()) - 1) * layout.gap) / 2;
            for (std::size_t r = 0; r < layout.rows.size(); ++r) {
                EXPECT_LE(layout.rows[r].size(), 13u) << layout.rows[r];
                const Mask heavy = renderText(fonts.heavy, layout.sizes[r], layout.rows[r], 1);
                const Mask condensed = renderText(fonts.condensed, layout.sizes[r], layout.rows[r], 1);
                EXPECT_TRUE(layout.rowMasks[r].width == heavy.width || layout.rowMasks[r].width == condensed.width)
                    << "a row narrowed to fit";
                EXPECT_LE(std::abs(middle - 128) + layout.rowMasks[r].width / 2, panelEvenHalfWidth);
                EXPECT_GE(lensScreenRows(y, y + layout.capHeight), panelMinimumCapPixels) << layout.rows[r];
                if (level == 0) {
                    std::printf("line %2d row %zu %-14s cap %2d texels, %4.1f px on screen\n", line, r, layout.rows[r].c_str(),
                                layout.capHeight, lensScreenRows(y, y + layout.capHeight));
                }
                y += layout.capHeight + layout.gap;
            }
        }
    }
}

// The rule bites: capitals a few texels tall are too small on the lens, and the lens's rim,
// which narrows the outer texture, would shrink any lettering set there.
TEST(PanelLines, SmallCapitalsAndTheRimDoNotRead) {
    EXPECT_LT(lensScreenRows(105, 110), panelMinimumCapPixels);
    EXPECT_GT(lensScreenRows(105, 117), panelMinimumCapPixels);
    EXPECT_LT(lensScreenRows(20, 32), lensScreenRows(105, 117) / 2) << "the rim shows the texture narrowed";
}

}  // namespace
