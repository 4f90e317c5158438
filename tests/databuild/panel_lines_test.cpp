// SPDX-License-Identifier: MIT
// The text panel's lines against the room they are stamped into and the lens that shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "driver/finale_tables.h"
#include "driver/scene_helpers.h"
#include "driver/scenes.h"
#include "engine3d/engine.h"
#include "gfxlib/readers.h"
#include "gfxlib/video.h"
#include "tests/engine3d/screen_geometry.h"
#include "tools/databuild/art.h"
#include "tools/databuild/lens.h"
#include "tools/databuild/scene_objects.h"

using namespace tolvin;

namespace {

using namespace databuild;

const FontFiles fonts{TOLVIN_FONT_HEAVY, TOLVIN_FONT_SANS};

// Each line fits its rectangle in at most two rows of at most 13 letters, every row as wide as
// the panel's letters set it, centred on the lens's middle column within its even disc and on the
// texture's dark band, with capitals that stand at least panelMinimumCapPixels tall on the screen. Checked at every
// simplification level the sheet can fall back to, as far as the lines still fit there
// (past that the builder stops, naming the entry).
TEST(PanelLines, FitTheirRoomInTwoRowsAndReadOnTheLens) {
    for (int level = 0; level < 24; ++level) {
        for (int line = 0; line < textLineCount; ++line) {
            SCOPED_TRACE("line " + std::to_string(line) + " \"" + panelLines[line] + "\" level " + std::to_string(level));
            PanelLineLayout layout;
            try {
                layout = layoutPanelLine(line, level);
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
                EXPECT_EQ(layout.rowMasks[r].width, panelRowMask(layout.rows[r], layout.capHeight, layout.setting).width)
                    << "a row narrowed to fit";
                EXPECT_EQ(middle, panelMiddleColumn);
                const double farColumn = layout.rowMasks[r].width / 2 + 1, farRow = std::max(128 - y, y + layout.capHeight - 128);
                EXPECT_LE(std::hypot(farColumn, farRow), lensEvenRadius + 1) << "lettering outside the even disc";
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

// The letter sheet that data.dat holds, through the library's reader.
struct BuiltSheet {
    Picture picture{};
    Palette palette{};
    ErrorCode code = 0;
    BuiltSheet() {
        for (const PictureEntry& e : pictureCatalogue) {
            if (e.use != PictureUse::fontSheet) continue;
            const std::string data = std::string(TOLVIN_BUILD_DIR) + "/data.dat";
            code = readPcx(data.c_str(), &picture, &palette, e.offset, e.length);
        }
    }
    ~BuiltSheet() { delete[] picture.pixels; }
    BuiltSheet(const BuiltSheet&) = delete;
    BuiltSheet& operator=(const BuiltSheet&) = delete;
};

// Every row of every line is inked in the built sheet exactly where the layout that draws it
// puts it, its mask solid or cut out of the plate; centred on the column the lens shows in its
// middle; and all of the line's ink lies within the lens's even disc once stamped.
TEST(PanelLines, SheetInksEveryRowWhereItsLayoutPutsItCentredOnTheLens) {
    const BuiltSheet sheet;
    ASSERT_EQ(sheet.code, 0);
    ASSERT_EQ(sheet.picture.width, 512);
    int level = -1;
    for (int l = 0; l < 24 && level < 0; ++l) {
        try {
            const IndexedImage made = fontSheet(fonts, l);
            if (std::equal(made.pixels.begin(), made.pixels.end(), sheet.picture.pixels)) level = l;
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_GE(level, 0) << "data.dat holds a letter sheet that the lettering does not make";
    auto inked = [&](int x, int y) { return sheet.picture.pixels[static_cast<std::size_t>(y) * 512 + x] != 0; };
    for (int line = 0; line < textLineCount; ++line) {
        SCOPED_TRACE("line " + std::to_string(line) + " \"" + panelLines[line] + "\"");
        const TextLineRect& rect = textLineRects[line];
        const PanelLineLayout layout = layoutPanelLine(line, level);
        const bool cutOut = layout.style == PanelStyle::plate || layout.style == PanelStyle::belt;
        for (int r = 0; r < static_cast<int>(layout.rows.size()); ++r) {
            const Mask& m = layout.rowMasks[r];
            const PanelRowPlace at = panelRowPlace(layout, r);
            const int x0 = rect.x1 + layout.left + at.x, y0 = rect.y1 + layout.top + at.y;
            long wrong = 0;
            for (int y = 0; y < m.height; ++y)
                for (int x = 0; x < m.width; ++x) wrong += inked(x0 + x, y0 + y) != ((m.at(x, y) > 0.5f) != cutOut);
            EXPECT_EQ(wrong, 0) << "row " << r << " is not inked where its layout puts it";
            const int left = x0 - rect.x1 + rect.dx;
            EXPECT_LE(std::abs(2 * left + m.width - 2 * panelMiddleColumn), 1) << "row " << r << " off the lens's middle";
        }
        for (int y = rect.y1; y <= rect.y2; ++y)
            for (int x = rect.x1; x <= rect.x2; ++x) {
                if (!inked(x, y)) continue;
                const double u = x - rect.x1 + rect.dx + 0.5, v = y - rect.y1 + rect.dy + 0.5;
                EXPECT_LE(std::hypot(u - panelMiddleColumn, v - 128), lensEvenRadius) << "ink at " << x << ", " << y;
            }
    }
}

// At every turn the text-panel scene gives the built lens, its middle shows the texture's middle
// and, across the lettering's room, about one texel to a pixel: lettering that neither swells nor
// shrinks as the ball tumbles, and whose strokes keep their texels.
TEST(PanelLines, LensShowsItsMiddleTexelForPixelAtEveryTurn) {
    std::vector<std::uint8_t> screen(64000), us(65536), vs(65536);
    for (int i = 0; i < 65536; ++i) us[i] = static_cast<std::uint8_t>(i & 255), vs[i] = static_cast<std::uint8_t>(i >> 8);
    constexpr ObjectSlot slot = textPanelObject;
    int entry = -1;
    for (int e = 0; e < objectEntryCount; ++e)
        if (objectCatalogue[e].slot == slot) entry = e;
    ASSERT_GE(entry, 0);
    ASSERT_EQ(engineInit(1, 3100, 1), 0);
    const std::string data = std::string(TOLVIN_BUILD_DIR) + "/data.dat";
    ASSERT_EQ(loadObject(data.c_str(), 0, objectCatalogue[entry].offset), 0);
    kob::useMode13hGeometry(screen.data());
    focalLength = static_cast<std::int32_t>(lensFocalLength);
    setObjectSize(0, objectSetup[slot].size);
    setObjectPosition(0, 0, 0, lensDepth);
    setRenderType(0, objectSetup[slot].renderType);
    setShading(0, 1, 0, 64);
    setObjectFlags(0, 8, 1);
    Camera camera{};
    cameraInit(&camera);
    auto draw = [&](const std::vector<std::uint8_t>& texture) {
        setTexture(0, texture.data());
        std::fill(screen.begin(), screen.end(), 0);
        renderScene(&camera);
        return screen;
    };
    // The scene's own turn, tick by tick, over a whole turn of the lens.
    TextPanelScene scene;
    for (int tick = 0; tick < 512; ++tick) {
        textPanelTick(&scene);
        if (tick % 7 != 0) continue;
        const Angle8 ax = angleOf88(scene.panelTurnX), az = angleOf88(scene.panelTurnZ);
        setObjectAngles(0, ax, 0, az);
        const std::vector<std::uint8_t> u = draw(us), v = draw(vs);
        SCOPED_TRACE("turned " + std::to_string(ax) + ", " + std::to_string(az));
        const int middle = centerY * 320 + centerX;
        EXPECT_LE(std::abs(u[middle] - panelMiddleColumn), 1);
        EXPECT_LE(std::abs(v[middle] - 128), 1);
        // Texels from one end of the room to the other, across and down, against its pixels.
        const int reach = lensEvenRadius * 9 / 10;
        auto texel = [&](int dx, int dy) {
            const int i = (centerY + dy) * 320 + centerX + dx;
            return std::hypot(u[i] - 128.0, v[i] - 128.0);
        };
        for (const auto& [dx, dy] : {std::pair{reach, 0}, std::pair{0, reach}}) {
            const double span = texel(dx, dy) + texel(-dx, -dy), pixels = 2.0 * reach;
            EXPECT_GT(span / pixels, 0.9) << "the lettering would swell";
            EXPECT_LT(span / pixels, 1.2) << "the lettering would shrink and lose texels";
        }
    }
    engineRelease();
    backBuffer = nullptr;
}

// The narrowest run of ink, and of blank between ink, along the rows (across) and the columns
// (down) of a one-bit mask.
struct Runs {
    int inkAcross = 1000, inkDown = 1000, gapAcross = 1000, gapDown = 1000;
};

Runs narrowestRuns(const databuild::Mask& m) {
    Runs r;
    auto walk = [&](int lines, int length, auto at, int& ink, int& gap) {
        for (int l = 0; l < lines; ++l) {
            int run = 0, seenInk = 0;
            bool inInk = false;
            for (int i = 0; i <= length; ++i) {
                const bool on = i < length && at(l, i);
                if (on == inInk) {
                    ++run;
                    continue;
                }
                if (inInk) ink = std::min(ink, run), seenInk = 1;
                else if (seenInk && i < length) gap = std::min(gap, run);
                inInk = on, run = 1;
            }
        }
    };
    walk(m.height, m.width, [&](int y, int x) { return m.at(x, y) > 0.5f; }, r.inkAcross, r.gapAcross);
    walk(m.width, m.height, [&](int x, int y) { return m.at(x, y) > 0.5f; }, r.inkDown, r.gapDown);
    return r;
}

// The lens may shift a row of the texture a texel against the next: every row of every line,
// at every level the sheet can fall back to, has no run of ink nor of blank between ink a
// single texel long, across or down, so no stroke breaks into stubs and no gap closes.
TEST(PanelLines, StrokesAndGapsOutlastATexelStep) {
    for (int level = 0; level < 24; ++level) {
        for (int line = 0; line < textLineCount; ++line) {
            PanelLineLayout layout;
            try {
                layout = layoutPanelLine(line, level);
            } catch (const std::runtime_error&) {
                continue;
            }
            for (std::size_t r = 0; r < layout.rows.size(); ++r) {
                SCOPED_TRACE("line " + std::to_string(line) + " row \"" + layout.rows[r] + "\" level " + std::to_string(level));
                const Runs n = narrowestRuns(layout.rowMasks[r]);
                EXPECT_GE(n.inkAcross, 2);
                EXPECT_GE(n.inkDown, 2);
                EXPECT_GE(n.gapAcross, 2);
                EXPECT_GE(n.gapDown, 2);
            }
        }
    }
}

// The rule bites: the same measure finds the single texels of a stroke and of a gap.
TEST(PanelLines, NarrowestRunsFindSingleTexels) {
    const auto mask = [](std::initializer_list<const char*> rows) {
        Mask m = makeMask(static_cast<int>(std::strlen(*rows.begin())), static_cast<int>(rows.size()));
        int y = 0;
        for (const char* row : rows) {
            for (int x = 0; x < m.width; ++x) m.value[static_cast<std::size_t>(y) * m.width + x] = row[x] == '#' ? 1.0f : 0.0f;
            ++y;
        }
        return m;
    };
    const Runs solid = narrowestRuns(mask({"##..##", "##..##", "##..##"}));
    EXPECT_EQ(solid.inkAcross, 2);
    EXPECT_EQ(solid.gapAcross, 2);
    EXPECT_EQ(solid.inkDown, 3);
    const Runs stub = narrowestRuns(mask({"##.###", "##..##", "###.##"}));
    EXPECT_EQ(stub.gapAcross, 1);
    const Runs thin = narrowestRuns(mask({"##..##", "#...##", "##..##"}));
    EXPECT_EQ(thin.inkAcross, 1);
}

}  // namespace
