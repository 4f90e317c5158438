// SPDX-License-Identifier: MIT
// The full-screen pictures: the two backdrops, the pool floor that turns and wobbles, the
// floor under the water and the title.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/databuild/art.h"
#include "tools/databuild/noise.h"

namespace databuild {
namespace {

// Scattered stars: single bright pixels, sparse enough to cost little.
bool starAt(int x, int y, std::uint32_t seed, float density) { return hashUnit(x, y, seed) < density; }

}  // namespace

ToneImage flightBackdrop() {
    // Dusk over a dark plain: the camera turns, so nothing here may look fixed to the ground.
    ToneImage image = makeToneImage(320, 200, {flight::sky, flight::ground});
    const float horizon = 104;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (y < horizon) {
                const float t = y / horizon;
                float tone = 0.08f + 0.85f * std::pow(t, 2.2f);
                // A low, broad glow where the sun has just set.
                const float dx = (x - 210) / 160.0f, dy = (horizon - y) / 60.0f;
                tone += 0.25f * std::exp(-(dx * dx + dy * dy));
                // Thin streaks of cloud.
                const float streak = fractalNoise(x / 70.0f, y / 5.0f, 3, 77);
                tone -= 0.18f * smoothstep(0.58f, 0.75f, streak) * t;
                if (y < 70 && starAt(x, y, 5, 0.004f * (1 - t))) tone = 0.9f;
                // A pale moon, high on the left.
                const float mx = x - 70.0f, my = y - 32.0f, md = std::sqrt(mx * mx + my * my);
                if (md < 15) tone = 0.93f - 0.25f * smoothstep(0.6f, 0.75f, fractalNoise(x / 6.0f, y / 6.0f, 2, 9));
                else if (md < 24) tone = std::max(tone, 0.35f + 0.3f * (24 - md) / 9);
                setTone(&image, x, y, 0, tone);
            } else {
                // Far hills, then the dark plain fading towards the viewer.
                const float hill = horizon + 6 + 9 * fractalNoise(x / 40.0f, 3, 3, 12);
                const float t = (y - horizon) / (200 - horizon);
                float tone = y < hill ? 0.12f : 0.3f * (1 - t) + 0.03f;
                setTone(&image, x, y, 1, tone);
            }
        }
    }
    return image;
}

ToneImage nebulaBackdrop() {
    ToneImage image = makeToneImage(320, 200, {spin::nebula});
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const float warp = fractalNoise(x / 90.0f, y / 90.0f, 3, 21);
            const float cloud = fractalNoise(x / 60.0f + warp * 2, y / 60.0f - warp, 5, 22);
            const float band = std::exp(-std::pow((y - 100 - (x - 160) * 0.35f) / 70.0f, 2.0f));
            float tone = std::pow(std::clamp((cloud - 0.3f) * 1.8f, 0.0f, 1.0f), 1.6f) * (0.35f + 0.75f * band);
            if (starAt(x, y, 23, 0.003f)) tone = std::max(tone, 0.95f);
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

ToneImage poolPicture() {
    // The floor of a pool seen from above through its water, for the wobble: the wobble shifts
    // every column by the same amount and every row by the same amount, which is what crossed
    // waves on the surface do to the floor under them, so the floor's grout lines and lane
    // stripes crowd and spread in travelling waves, all of them at once. Flat colour fields,
    // few edges a line: this entry has 7666 bytes for 64000 pixels. Outside the picture both
    // of its scenes show colour 0: the turning card clips to it, and the wobble leaves the
    // pixels it cannot fetch in it, up to 25 pixels in from each edge. So the rim is colour 0
    // and the floor along it lies in the shade of the pool's wall, and the picture's edges
    // read as the wall, never as an edge.
    ToneImage image = makeToneImage(320, 200, {{0, 1}, sunset::tile, sunset::grout, sunset::lane});
    // Tiles 64 pixels across and 40 down, long along the pool: each grout line across a row
    // costs its runs, and the wider tiles leave the entry room for the floor's extra row. The
    // wobble may squeeze a column or a row to four tenths of its width, so the grout is four
    // pixels wide and stays a line.
    constexpr int pitch = 40, across = 64, grout = 4, rim = 4, endShade = 24, sideShade = 14;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            if (edge < rim) {
                setTone(&image, x, y, 0, 0);
                continue;
            }
            const int column = x / across, row = y / pitch;
            const bool onGrout = x % across < grout / 2 || x % across >= across - grout / 2 || y % pitch < grout / 2 ||
                                 y % pitch >= pitch - grout / 2;
            // The floor along the walls lies in their shade: along the sides a narrow band, so
            // that the wobble, which stretches it by up to 1.6 as it stretches the floor, never
            // leaves the floor under half the screen, and with no grout line at its edge (the
            // wobble would push one off the screen and back); along the ends (left and right)
            // as far in as the wobble reaches. One tone nearly as dark
            // as colour 0 and no grout, so that the turning card and the wobble's margin fade
            // into it, and its rows cost two runs a side.
            const int endEdge = std::min(x, 319 - x), sideEdge = std::min(y, 199 - y);
            if (endEdge < endShade || sideEdge < sideShade) {
                setTone(&image, x, y, 1, 0.1f);
                continue;
            }
            // Two lane stripes along the pool, each ending in a cross bar short of the walls.
            const bool stripe = (std::abs(y - 60) < 5 || std::abs(y - 140) < 5) && x >= 56 && x <= 263;
            const bool bar = (std::abs(x - 56) < 5 || std::abs(x - 263) < 5) &&
                             (std::abs(y - 60) < 16 || std::abs(y - 140) < 16);
            // Sunlight gathered into threads by the waves, a pixel or two wide, on the whole
            // tiles (the entry's runs allow no more): the wobble bends them with the grout, as
            // the waves that made them would.
            const float c1 = fractalNoise(x / 34.0f, y / 34.0f, 2, 42);
            const float c2 = fractalNoise(x / 34.0f + 7, y / 34.0f + 3, 2, 43);
            const bool thread = std::fabs(c1 - c2) < 0.013f && endEdge >= pitch - grout / 2;
            if (stripe || bar) {
                setTone(&image, x, y, 3, 0.45f);
            } else if (onGrout) {
                setTone(&image, x, y, 2, thread ? 1.0f : 0.7f);
            } else {
                // Each tile a little apart from its neighbours, the floor lit from the far
                // end of the pool.
                const float tone = 0.6f + 0.16f * hashUnit(column, row, 41) + 0.04f * (319 / across - column);
                setTone(&image, x, y, 1, thread ? 1.0f : tone);
            }
        }
    }
    return image;
}

ToneImage waterFloor(const FontFiles& fonts) {
    // A tiled pool floor in the middle of the ramp, so that the water can both darken and
    // brighten it; the demo's name laid into the tiles.
    ToneImage image = makeToneImage(320, 200, {water::all});
    Mask name = renderText(fonts.heavy, 64, "TOLVIN", 6);
    const int nx = (320 - name.width) / 2, ny = (200 - name.height) / 2 + 4;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The moving drop leaves ripples a few pixels long, which shift the floor back and
            // forth by a pixel or two: hard one-pixel edges would turn them into a chequered
            // shimmer, so the grout and the light threads are soft and a few pixels wide.
            const float gx = std::fabs((x % 20) - 0.5f), gy = std::fabs((y % 20) - 0.5f);
            const float groutDistance = std::min(std::min(gx, 20 - gx), std::min(gy, 20 - gy));
            const float groutDepth = std::exp(-groutDistance * groutDistance / 3.0f);
            const bool grout = groutDepth > 0.5f;
            const float shade = 0.04f * hashUnit(x / 20, y / 20, 31);
            float tone = 0.42f + shade - 0.15f * groutDepth;
            // Light bent by the surface, gathered into bright threads.
            const float c1 = fractalNoise(x / 26.0f, y / 26.0f, 3, 32);
            const float c2 = fractalNoise(x / 26.0f + 5, y / 26.0f + 3, 3, 33);
            const float caustic = 1.0f - std::min(1.0f, std::fabs(c1 - c2) * 5.0f);
            tone += 0.13f * caustic * caustic;
            const float letter = name.at(x - nx, y - ny);
            if (letter > 0.5f) tone = (grout ? 0.5f : 0.62f) + 0.1f * caustic;
            // A darker edge of the pool.
            const float edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
            tone *= 0.75f + 0.25f * smoothstep(0, 24, edge);
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

ToneImage titlePicture(const FontFiles& fonts) {
    ToneImage image = makeToneImage(320, 200, {{0, 1}, title::night, title::chrome, title::glow, {255, 1}});
    const Mask word = renderText(fonts.heavy, 74, "TOLVIN", 2);
    const int wx = (320 - word.width) / 2, wy = 58;
    Mask letters = makeMask(320, 200);
    stamp(&letters, word, wx, wy);
    const Mask halo = blur(dilate(letters, 2), 5);
    const Mask byline = renderText(fonts.sans, 13, "mAnDRiL's oPeNiNg", 1);
    const int bx = (320 - byline.width) / 2, by = wy + word.height + 22;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const float ink = letters.at(x, y);
            if (ink > 0.5f) {
                // Chrome: sky above the letters' middle, a warm floor below, split sharply.
                const float t = static_cast<float>(y - wy) / word.height;
                const float tone = t < 0.5f ? 0.08f + 0.84f * t / 0.5f : 0.53f + 0.47f * (t - 0.5f) / 0.5f;
                const bool rim = letters.at(x - 1, y - 1) < 0.5f;
                setTone(&image, x, y, 2, rim ? 0.49f : tone);
            } else if (halo.at(x, y) > 0.04f) {
                setTone(&image, x, y, 3, halo.at(x, y) * 1.3f);
            } else if (byline.at(x - bx, y - by) > 0.5f) {
                setTone(&image, x, y, 4, 1);
            } else {
                // Night with a faint horizon line behind the word.
                const float t = static_cast<float>(y) / 199;
                const float glow = std::exp(-std::pow((y - (wy + word.height * 0.5f)) / 30.0f, 2.0f));
                setTone(&image, x, y, 1, 0.15f + 0.25f * t + 0.6f * glow);
            }
        }
    }
    return image;
}

}  // namespace databuild
