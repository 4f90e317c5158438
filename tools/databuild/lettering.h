// SPDX-License-Identifier: MIT
// Lettering rendered with FreeType into coverage masks, and the few filters the art builds
// on them (blur for glows and bevels, thresholds for one-bit sheets).
#pragma once

#include <string>
#include <vector>

namespace databuild {

// The font files the art uses, found by the build in the Debian font packages.
struct FontFiles {
    std::string heavy;       // a black geometric sans for emblems and titles
    std::string sans;        // a plain bold sans for small lettering
};

// A grey mask, 0..1 a pixel.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> value;
    float at(int x, int y) const;   // 0 outside
};

Mask makeMask(int width, int height);

// The text in one line at the given pixel size (the em height), cropped to its ink.
// `tracking` adds pixels between letters. Throws when the font cannot be read.
Mask renderText(const std::string& fontFile, int pixelSize, const std::string& text, int tracking = 0);

// The same, hinted and rendered one bit a pixel (values 0 or 1): stems of whole pixels, each
// as wide as its kind, for lettering that is shown texel for pixel.
Mask renderPixelText(const std::string& fontFile, int pixelSize, const std::string& text, int tracking = 0);

// A one-bit mask in which every pixel of ink, and every blank one, lies in a 2 x 2 block of
// its kind: no run of either a single pixel long across or down, the stubs and cracks that a
// shift of a texel between neighbouring rows or columns would break off or close.
Mask twoByTwo(const Mask& mask);

// Draws `source` into `target` at (x, y), keeping the larger value.
void stamp(Mask* target, const Mask& source, int x, int y);
// A box blur of the given radius, run three times (close to a Gaussian).
Mask blur(const Mask& mask, int radius);
// Grows the ink by `radius` pixels (round pen).
Mask dilate(const Mask& mask, int radius);
// The mask narrowed (or widened) to `width` columns, each the coverage of its share of the
// source columns: a heavy face set a little condensed where the room is narrow.
Mask resizeWidth(const Mask& mask, int width);

}  // namespace databuild
