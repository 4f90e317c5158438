// SPDX-License-Identifier: MIT
#include "tools/databuild/indexed_image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace databuild {

// Turns tone pictures into palette indices and fills palettes with matching gradients. A ToneImage
// starts out at the dark end of ramp 0, setTone places its pixels, and quantise maps each one to
// an entry of its ramp. paintRamp colours those same entries, so picture and palette must be given
// the same Ramp values, all within indices 0 to 255.
IndexedImage makeImage(int width, int height, std::uint8_t fill) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, fill);
    return image;
}

ToneImage makeToneImage(int width, int height, std::vector<Ramp> ramps) {
    ToneImage image;
    image.width = width;
    image.height = height;
    image.ramps = std::move(ramps);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    image.ramp.assign(count, 0);
    image.tone.assign(count, 0.0f);
    return image;
}

// The tone is clamped, but x and y must lie inside the picture. The ramp number is stored in 8
// bits and is looked up only in quantise.
void setTone(ToneImage* image, int x, int y, int ramp, float tone) {
    const std::size_t at = static_cast<std::size_t>(y) * image->width + x;
    image->ramp[at] = static_cast<std::uint8_t>(ramp);
    image->tone[at] = std::clamp(tone, 0.0f, 1.0f);
}

IndexedImage quantise(const ToneImage& image, int step) {
    if (step < 1) throw std::invalid_argument("quantise: step below 1");
    IndexedImage out = makeImage(image.width, image.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        // at() throws if a pixel names a ramp that the picture does not have.
        const Ramp& ramp = image.ramps.at(image.ramp[i]);
        const int last = ramp.count - 1;
        int entry = 0;
        if (last > 0) {
            // At least two levels keep both ends of the ramp and a nonzero divisor. With count 16
            // and step 4 there are 4 levels: tone 0.5 gives 1.5, rounded to level 2, which lands
            // on entry 2 * 15 / 3 = 10.
            const int levels = std::max(2, (ramp.count + step - 1) / step);
            const int level = static_cast<int>(std::lround(image.tone[i] * (levels - 1)));
            entry = static_cast<int>(std::lround(static_cast<double>(level) * last / (levels - 1)));
        }
        out.pixels[i] = static_cast<std::uint8_t>(ramp.first + entry);
    }
    return out;
}

// Components are clamped to 0..1 and scaled to 0..63, so 0.5 becomes 31.5 and is stored as 32.
void setColour(DacPalette* palette, int index, float r, float g, float b) {
    auto component = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 63.0f));
    };
    palette->rgb[index * 3 + 0] = component(r);
    palette->rgb[index * 3 + 1] = component(g);
    palette->rgb[index * 3 + 2] = component(b);
}

void paintRamp(DacPalette* palette, Ramp ramp, const std::vector<ColourStop>& stops) {
    for (int i = 0; i < ramp.count; ++i) {
        // A ramp of one entry takes the colour at the bright end.
        const float t = ramp.count > 1 ? static_cast<float>(i) / (ramp.count - 1) : 1.0f;
        // Finds the pair of stops around t, so the stops must be in rising order and there must be
        // at least one. With stops at 0, 0.5 and 1, t = 0.75 gives s = 1 and f = 0.5.
        std::size_t s = 0;
        while (s + 2 < stops.size() && t > stops[s + 1].at) ++s;
        const ColourStop& a = stops[s];
        // With a single stop a and b are the same, the span is 0 and the whole ramp gets one flat
        // colour.
        const ColourStop& b = stops[std::min(s + 1, stops.size() - 1)];
        const float span = b.at - a.at;
        const float f = span > 0 ? std::clamp((t - a.at) / span, 0.0f, 1.0f) : 0.0f;
        setColour(palette, ramp.first + i, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f,
                  a.b + (b.b - a.b) * f);
    }
}

}  // namespace databuild
