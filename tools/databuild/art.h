// SPDX-License-Identifier: MIT
// The pictures of data.dat, one maker per catalogue entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/databuild/indexed_image.h"
#include "tools/databuild/lens.h"
#include "tools/databuild/lettering.h"
#include "tools/databuild/palettes.h"

namespace databuild {

struct PictureArt {
    std::string name;
    DacPalette palette;     // stored with the entry
    DacPalette shownWith;   // the palette the scenes show it with
    int levels = 1;         // simplification levels the maker knows, 0 the finest
    std::function<IndexedImage(int level)> render;
};

// Pictures whose tones are cut coarser at each level.
PictureArt toneArt(std::string name, const DacPalette& palette, ToneImage tones, int levels = 24);

// All 21, in catalogue order.
std::vector<PictureArt> makeAllArt(const ScenePalettes& palettes, const FontFiles& fonts);

// A reflection map for environment mapping: the texel at (u, v) is what a mirror whose
// view-space normal is ((u - 128) / 128, (v - 128) / 128, towards the viewer) reflects.
struct EnvStyle {
    Ramp sky;
    Ramp ground;
    float sunX = -0.5f, sunY = -0.6f, sunZ = -0.6f;   // direction towards the sun, y down
    float checker = 3.0f;    // squares of the floor per unit of distance
    float floorTone = 0.55f;
    std::uint32_t seed = 1;
    bool stripes = false;    // horizontal bands in the sky instead of clouds
};
ToneImage envMap(const EnvStyle& style);

// The individual makers, grouped by kind.
ToneImage flightBackdrop();
ToneImage nebulaBackdrop();
ToneImage poolPicture();
ToneImage waterFloor(const FontFiles& fonts);
ToneImage titlePicture(const FontFiles& fonts);
ToneImage ringTexture();
ToneImage panelTexture();
ToneImage tunnelTexture();
ToneImage plasmaTexture();
ToneImage groundTexture();
ToneImage stoneTexture();
IndexedImage heightMap(const FontFiles& fonts, int level);
IndexedImage logoMask(const FontFiles& fonts, int which, int level);
IndexedImage particlePlate(int level);
IndexedImage fontSheet(const FontFiles& fonts, int level);

// The 22 lines of the text panel, line n for rectangle n of textLineRects.
extern const char* const panelLines[22];

// How a line is set: bare, between two rules, in a frame, cut out of a solid plate, or cut out of
// a belt that runs across the whole lens. Each part of the scene has its own, so that the panel
// changes with the music.
enum class PanelStyle { plain, ruled, framed, plate, belt };
PanelStyle panelStyle(int line);

// Capitals must be at least this many pixels tall on the screen.
constexpr int panelMinimumCapPixels = 10;
// How wide a line's letters are set: texels across their stems, between the stems of an H, and
// between letters.
struct PanelSetting {
    int stem, counter, tracking;
};
// The settings a line may take, the widest first: three texels keep a stroke's shape and a
// gap open where the lens shifts a row and drops a texel, two merely hold.
constexpr PanelSetting panelSettings[] = {{3, 4, 3}, {3, 4, 2}, {3, 3, 3}, {3, 3, 2}, {2, 4, 3}, {2, 4, 2}};
// A row of a line as the sheet holds it: in the panel's letters (renderPanelText), capitals
// `cap` texels tall, with any stub or crack a single texel across or down worked out
// (twoByTwo).
Mask panelRowMask(const std::string& row, int cap, PanelSetting setting);

// Line n set in its rectangle of the letter sheet, at a simplification level: its rows, each at
// its natural width in the panel's letters (panelRowMask), all with capitals `capHeight` texels tall,
// inside a box at (left, top) of the rectangle, every row centred on the lens's middle column
// and all its ink within lensEvenRadius of the lens's middle. Throws when the line does not fit.
struct PanelLineLayout {
    PanelStyle style = PanelStyle::plain;
    std::vector<std::string> rows;
    std::vector<Mask> rowMasks;    // each row as rendered, never resized
    int capHeight = 0, gap = 0;
    PanelSetting setting{2, 4, 2};
    int left = 0, top = 0, boxWidth = 0, boxHeight = 0;
    int textCentre = 0;            // the column of the box the rows are centred on
    int textureLeft = 0, textureTop = 0;   // where the box lands in the panel's texture
};
PanelLineLayout layoutPanelLine(int line, int level);
// Where row r's mask stands in the box: its top-left corner.
struct PanelRowPlace {
    int x, y;
};
PanelRowPlace panelRowPlace(const PanelLineLayout& layout, int row);
// The column of the panel's texture that the lens shows in its middle, at every turn.
constexpr int panelMiddleColumn = 128;
// The box's pixels: 1 where the sheet is inked.
IndexedImage panelLineInk(const PanelLineLayout& layout);

// The credit lines of the last scene's plate, each as set and where it lies on the plate.
struct FinaleCredit {
    Mask mask;
    int left = 0, top = 0;
};
std::vector<FinaleCredit> finaleCredits(const FontFiles& fonts);

}  // namespace databuild
