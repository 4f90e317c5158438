// The pictures of data.dat, one maker per catalogue entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/databuild/indexed_image.h"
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
ToneImage sunsetPicture();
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
IndexedImage particleLettering(const FontFiles& fonts, int level);
IndexedImage fontSheet(const FontFiles& fonts, int level);

// The 22 lines of the text panel, line n for rectangle n of textLineRects.
extern const char* const panelLines[22];

}  // namespace databuild
