// SPDX-License-Identifier: MIT
// The textures that objects and tunnels map by their own coordinates.
#include <algorithm>
#include <cmath>

#include "tools/databuild/art.h"
#include "tools/databuild/backdrop.h"
#include "tools/databuild/noise.h"
#include "tools/databuild/radial_star.h"
#include "tools/databuild/scene_objects.h"

namespace databuild {
namespace {

constexpr float twoPi = 6.2831853f;

// Light from the upper left on a bevelled plate: positive on the lit edges, negative on the
// shadowed ones, 0 on the flat.
float bevelLight(int x, int y, int w, int h, int bevel) {
    if (x < bevel && x <= y && x <= h - 1 - y) return 0.8f;
    if (y < bevel && y <= x && y <= w - 1 - x) return 1.0f;
    if (w - 1 - x < bevel && w - 1 - x <= y && w - 1 - x <= h - 1 - y) return -0.8f;
    if (h - 1 - y < bevel) return -1.0f;
    return 0.0f;
}

}  // namespace

ToneImage ringTexture() {
    // Plates of dark metal along the ring, a glowing channel in the middle, rivets.
    ToneImage image = makeToneImage(256, 256, {spin::metal});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int px = x % 64, py = y % 128;
            float tone = 0.35f + 0.08f * fractalNoise(x / 8.0f, y / 8.0f, 3, 41, 32);
            tone += 0.25f * bevelLight(px, py, 64, 128, 4);
            const float channel = std::fabs((y % 128) - 64.0f);
            if (channel < 10) tone = 0.6f + 0.4f * (1 - channel / 10) * (0.75f + 0.25f * std::sin(x * twoPi / 32));
            const float rx = px - 12.0f, ry = py - 20.0f, rx2 = px - 52.0f, ry2 = py - 108.0f;
            if (rx * rx + ry * ry < 9 || rx2 * rx2 + ry2 * ry2 < 9) tone = 0.9f;
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

ToneImage panelTexture() {
    // The lens's reflection, the disc of radius 128: dark blue glass that keeps the lettering's
    // band across its middle plain and deep; a bright sky above it and a violet floor below,
    // which the lens shows at its rim, around the lettering, and a white ring at the
    // very rim that draws the lens's outline against the dome.
    // The floor is a chequered one, as a chrome ball shows it, in the nebula's violets.
    constexpr Ramp floorRamp{spin::nebula.first, spin::nebula.count * 3 / 4};
    EnvStyle floorStyle{spin::sky, floorRamp};
    floorStyle.seed = 51, floorStyle.checker = 2.5f, floorStyle.floorTone = 0.7f;
    const ToneImage floor = envMap(floorStyle);
    ToneImage image = makeToneImage(256, 256, {spin::sky, spin::ground, spin::nebula, floorRamp});
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) {
            const float r = std::hypot(u - 127.5f, v - 127.5f);
            if (r >= 128) continue;
            int ramp = 0;
            float tone;
            if (v < panelBand.top) {
                const float up = (panelBand.top - v) / static_cast<float>(panelBand.top);
                tone = 0.45f + 0.35f * up + 0.08f * fractalNoise(u / 24.0f, v / 10.0f, 3, 53);
                // A soft window's highlight at the upper left.
                const float glint = std::hypot(u - 78.0f, v - 42.0f) / 24.0f;
                tone += 0.4f * std::max(0.0f, 1 - glint * glint);
            } else if (v > panelBand.bottom) {
                ramp = 3;
                tone = floor.tone[static_cast<std::size_t>(v) * 256 + u];
            } else {
                tone = 0.1f + 0.03f * std::cos((v - 118) * 3.1415926f / 64);
            }
            if (v == panelBand.top - 1 || v == panelBand.bottom + 1) ramp = 0, tone = 0.6f;
            if (ramp == 0) tone += 0.75f * smoothstep(108, 127, r);
            setTone(&image, u, v, ramp, std::clamp(tone, 0.0f, 1.0f));
        }
    }
    // The backdrop's sky: two stretches of a cloudy night in the nebula's dark violets,
    // darkening softly towards the panels' edges, so that the seams are calm; and the star's
    // patches, each one flat tone of its steel.
    for (int k = 0; k < skyPanelCount; ++k) {
        const TextureTriangle& p = skyPanels[k];
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) {
                float edge = 1e9f;
                const float cx = (p.u[0] + p.u[1] + p.u[2]) / 3.0f, cy = (p.v[0] + p.v[1] + p.v[2]) / 3.0f;
                for (int e = 0; e < 3; ++e) {
                    const float ax = p.u[e], ay = p.v[e], bx = p.u[(e + 1) % 3], by = p.v[(e + 1) % 3];
                    const float ex = bx - ax, ey = by - ay, len = std::sqrt(ex * ex + ey * ey);
                    const float side = ((u - ax) * ey - (v - ay) * ex) / len;
                    const float inward = ((cx - ax) * ey - (cy - ay) * ex) > 0 ? side : -side;
                    edge = std::min(edge, inward);
                }
                if (edge < -1.5f || std::hypot(u - 127.5f, v - 127.5f) < 128) continue;
                const float cloud = fractalNoise(u / 30.0f + 11 * k, v / 30.0f + 5 * k, 4, 54 + k);
                float tone = 0.12f + 0.3f * smoothstep(0.3f, 0.85f, cloud);
                tone *= 0.6f + 0.4f * smoothstep(0, 14, edge);
                setTone(&image, u, v, 2, std::clamp(tone, 0.0f, 1.0f));
            }
        }
    }
    for (int t = 0; t < starToneCount(); ++t) {
        const PatchSquare s = starPatch(t);
        for (int v = s.v; v < s.v + patchSize; ++v)
            for (int u = s.u; u < s.u + patchSize; ++u) setTone(&image, u, v, 1, starPatchTone(t));
    }
    return image;
}

ToneImage tunnelTexture() {
    // Rows run around the tunnel, columns into its depth. The view shows about 30 columns
    // over most of the screen and moves on one column a tick, so the tunnel is built as a
    // run of sections along the depth that pass the viewer in turn: steel plates, a ring of
    // amber lamps, a ribbed grille lit from behind, a dark seam, plates with vents, a second,
    // brighter lamp ring. Each section keeps its own look so the ride has a rhythm rather
    // than one plate repeated.
    ToneImage image = makeToneImage(256, 256, {tunnel::wall, tunnel::light});
    auto plate = [&](int x, int y, int x0, int length, int around, bool vents) {
        const int px = x - x0, py = y % around;
        float tone = 0.4f + 0.12f * fractalNoise(x / 6.0f, y / 6.0f, 3, 61, 42);
        tone += 0.3f * bevelLight(px, py, length, around, 3);
        if (vents && px > length / 4 && px < 3 * length / 4 && (py / 4) % 2 == 1 && py > 6 && py < around - 6)
            tone = 0.1f;
        const int rx = px - 6, ry = py - around / 2;
        if (rx * rx + ry * ry < 5 || (px - (length - 7)) * (px - (length - 7)) + ry * ry < 5) tone = 0.85f;
        setTone(&image, x, y, 0, tone);
    };
    auto lamps = [&](int x, int y, int x0, int length, int count, float bright) {
        const int px = x - x0;
        const float across = std::fabs((px + 0.5f) - length / 2.0f) / (length / 2.0f);   // 0 mid, 1 rim
        const float around = std::fabs(std::fmod(static_cast<float>(y), 256.0f / count) - 128.0f / count) / (128.0f / count);
        if (across < 0.7f && around < 0.6f) {
            const float glow = (1 - across / 0.7f) * (1 - around / 0.6f);
            setTone(&image, x, y, 1, 0.35f + bright * std::sqrt(glow));
        } else {
            // The lamp housing: dark metal with a lit lip.
            setTone(&image, x, y, 0, across > 0.85f ? 0.7f : 0.16f + 0.1f * (1 - around));
        }
    };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (x < 72) {
                plate(x, y, x < 36 ? 0 : 36, 36, 32, false);
            } else if (x < 88) {
                lamps(x, y, 72, 16, 16, 0.55f);
            } else if (x < 152) {
                // Ribs around the tunnel, every 8 columns, over a glow that breathes along it.
                const int rib = (x - 88) % 8;
                const float behind = 0.25f + 0.3f * (0.5f + 0.5f * std::sin((x - 88) * twoPi / 64 + y * twoPi / 64 * 4));
                if (rib < 3) setTone(&image, x, y, 0, 0.5f + 0.25f * (rib == 0 ? 1.0f : rib == 2 ? -1.0f : 0.3f));
                else setTone(&image, x, y, 1, behind * (0.8f + 0.2f * hashUnit(x / 8, y / 16, 63)));
            } else if (x < 160) {
                setTone(&image, x, y, 0, x == 152 || x == 159 ? 0.55f : 0.05f);
            } else if (x < 240) {
                plate(x, y, x < 200 ? 160 : 200, 40, 64, true);
            } else {
                lamps(x, y, 240, 16, 8, 0.65f);
            }
        }
    }
    return image;
}

ToneImage plasmaTexture() {
    // The radial tunnel takes rows as angles and columns as distances from the centre. A
    // plasma that tiles in both directions, dimmed, under streaks of light that run along the
    // radius like stars at speed: even while the tunnel stands still the picture is in flight,
    // and once it moves the streaks pour in and out and the plasma turns.
    ToneImage image = makeToneImage(256, 256, {radial::plasma, radial::streak, radial::star});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const float u = x * twoPi / 256, v = y * twoPi / 256;
            const float p = std::sin(u * 2) + std::sin(v * 3 + std::sin(u) * 1.5f) +
                            std::sin((u + v) * 1 + std::cos(v * 2)) + std::cos(u * 3 - v * 2);
            float t = p / 8.0f + 0.5f;
            t = t - std::floor(t);
            // The ramp is a cycle, its last entry the colour of its first: tones that would
            // round to entry 0 take the last, and colour 0 is left to the cut into the scene.
            if (t < 0.02f) t = 1.0f;
            setTone(&image, x, y, 0, t);
        }
    }
    // Each streak: an angle row (two rows for the bright ones), a bright head nearer the
    // centre and a tail that fades outwards, repeating every 128 or 256 columns.
    for (int k = 0; k < 150; ++k) {
        const int row = static_cast<int>(hashUnit(k, 1, 91) * 256);
        const float bright = 0.45f + 0.55f * hashUnit(k, 2, 91);
        const int period = hashUnit(k, 3, 91) < 0.5f ? 128 : 256;
        const int length = 14 + static_cast<int>(hashUnit(k, 4, 91) * 40);
        const int start = static_cast<int>(hashUnit(k, 5, 91) * period);
        const int rows = bright > 0.85f ? 2 : 1;
        for (int r = 0; r < rows; ++r) {
            const int y = (row + r) & 255;
            for (int x = 0; x < 256; ++x) {
                const int d = ((x - start) % period + period) % period;
                if (d >= length) continue;
                const float tone = bright * std::pow(1.0f - static_cast<float>(d) / length, 1.6f);
                const std::size_t at = static_cast<std::size_t>(y) * 256 + x;
                if (image.ramp[at] == 1 && image.tone[at] >= tone) continue;
                if (tone > 0.08f) setTone(&image, x, y, 1, tone);
            }
        }
    }
    // The star's band: seen in the tunnel as a ring of its metal that passes through.
    paintRadialStarBand(&image, 2);
    return image;
}

ToneImage groundTexture() {
    // The plain of the flight: dark rock with a faint lit grid, one square per texture.
    ToneImage image = makeToneImage(256, 256, {flight::ground});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            float tone = 0.18f + 0.3f * fractalNoise(x / 20.0f, y / 20.0f, 5, 71, 13);
            const float crack = std::fabs(fractalNoise(x / 30.0f, y / 30.0f, 3, 72, 9) - 0.5f);
            if (crack < 0.015f) tone *= 0.5f;
            const int gx = std::min(x, 255 - x), gy = std::min(y, 255 - y);
            if (gx < 3 || gy < 3) tone = 0.85f - 0.1f * std::min(gx, gy);
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

ToneImage stoneTexture() {
    // Cut stone for the pillars, whose faces are 4 units wide and 22 tall: a texel is five
    // times taller than wide there, so the courses are drawn squat, two blocks a course, with
    // one carved band of lit glyphs.
    ToneImage image = makeToneImage(256, 256, {flight::stone});
    constexpr int courseRows = 16;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int course = y / courseRows;
            const int shift = (course & 1) * 64;
            const int bx = (x + shift) % 128, by = y % courseRows;
            const float grain = fractalNoise(x / 12.0f, y / 3.0f, 4, 81, 21);
            float tone = 0.36f + 0.22f * grain + 0.08f * hashUnit((x + shift) / 128, course, 82);
            if (by == 1) tone += 0.25f;
            if (by == courseRows - 1 || bx > 123) tone -= 0.2f;
            if (bx < 3 || by == 0) tone = 0.06f;
            if (course == 3 && bx > 16 && bx < 112 && by > 3 && by < 12) {
                const bool glyph = ((bx / 12 + (by > 7 ? 1 : 0) + x / 128) % 3) != 0 && bx % 12 > 3;
                tone = glyph ? 0.95f : 0.12f;
            }
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

}  // namespace databuild
