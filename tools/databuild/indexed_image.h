// SPDX-License-Identifier: MIT
// The builder's working records: an 8-bit picture with its palette, and a tone picture that
// keeps each pixel as a position on one of the palette's colour ramps until the budget of its
// entry decides how finely the ramps may be used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

// 256 colours, 6 bits a component, as the DAC takes them.
struct DacPalette {
    std::uint8_t rgb[768] = {};
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // row-major, top line first
};

IndexedImage makeImage(int width, int height, std::uint8_t fill = 0);

// A run of palette entries from dark to bright.
struct Ramp {
    int first = 0;
    int count = 1;
};

// Each pixel names a ramp and a tone (0 dark .. 1 bright) on it.
struct ToneImage {
    int width = 0;
    int height = 0;
    std::vector<Ramp> ramps;
    std::vector<std::uint8_t> ramp;   // index into ramps
    std::vector<float> tone;
};

ToneImage makeToneImage(int width, int height, std::vector<Ramp> ramps);
void setTone(ToneImage* image, int x, int y, int ramp, float tone);

// The tone picture in palette indices, each ramp cut to about count / step levels
// (step 1 keeps every entry). Flat areas then become long runs.
IndexedImage quantise(const ToneImage& image, int step);

// A colour stop of a gradient: position 0..1 and a colour with components 0..1.
struct ColourStop {
    float at;
    float r, g, b;
};

// Fills the ramp's entries with the gradient through the stops.
void paintRamp(DacPalette* palette, Ramp ramp, const std::vector<ColourStop>& stops);
void setColour(DacPalette* palette, int index, float r, float g, float b);

}  // namespace databuild
