// The textures that objects and tunnels map by their own coordinates.
#include <algorithm>
#include <cmath>

#include "tools/databuild/art.h"
#include "tools/databuild/noise.h"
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
    // A reflection map with a dark glass band across its middle, where the panel's text goes;
    // above it, in the reflected sky, the one triangular panel that every face of the dome
    // maps, drawn at the size the dome shows it (about a texel a pixel).
    EnvStyle style{spin::sky, spin::ground};
    style.sunX = 0.6f, style.sunY = -0.5f, style.sunZ = -0.5f;
    style.seed = 51;
    ToneImage image = envMap(style);
    for (int y = 84; y <= 176; ++y) {
        for (int x = 0; x < 256; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * 256 + x;
            const bool border = y <= 85 || y >= 175;
            image.tone[at] = border ? 0.95f : image.tone[at] * 0.35f;
        }
    }
    // The dome's panels are teal glass, apart from the blue of the panel's own sky.
    image.ramps.push_back(spin::metal);
    const int glass = static_cast<int>(image.ramps.size()) - 1;
    const DomePanel& p = domePanel;
    const float cx = (p.u[0] + p.u[1] + p.u[2]) / 3.0f, cy = (p.v[0] + p.v[1] + p.v[2]) / 3.0f;
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The distance to the nearest edge, inside the triangle.
            float edge = 1e9f;
            for (int k = 0; k < 3; ++k) {
                const float ax = p.u[k], ay = p.v[k], bx = p.u[(k + 1) % 3], by = p.v[(k + 1) % 3];
                const float ex = bx - ax, ey = by - ay, len = std::sqrt(ex * ex + ey * ey);
                const float side = ((x - ax) * ey - (y - ay) * ex) / len;
                const float inward = ((cx - ax) * ey - (cy - ay) * ex) > 0 ? side : -side;
                edge = std::min(edge, inward);
            }
            if (edge < -2) continue;
            const float centre = std::hypot(x - cx, y - cy) / 48.0f;
            float tone = 0.1f + 0.32f * std::pow(std::max(0.0f, 1 - centre), 1.5f) +
                         0.05f * fractalNoise(x / 9.0f, y / 9.0f, 3, 52);
            if (edge < 1.5f) tone = 0.02f;                    // the seam between panels
            else if (edge < 4.5f) tone = 0.55f;               // its lit lip
            else if (edge < 6.5f) tone = 0.18f;
            else if (std::fabs(edge - 15) < 1.0f) tone += 0.16f;   // an inner ring of light
            setTone(&image, x, y, glass, std::clamp(tone, 0.0f, 1.0f));
        }
    }
    return image;
}

ToneImage tunnelTexture() {
    // Rows run around the tunnel, columns into its depth: 8 plates around, 4 deep per turn
    // of the texture, with lit seams between them.
    ToneImage image = makeToneImage(256, 256, {tunnel::wall, tunnel::light});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int px = x % 64, py = y % 32;
            if (px < 4) {
                setTone(&image, x, y, 1, 0.55f + 0.45f * std::sin(py * twoPi / 64));
                continue;
            }
            float tone = 0.42f + 0.12f * fractalNoise(x / 6.0f, y / 6.0f, 3, 61, 42);
            tone += 0.3f * bevelLight(px - 4, py, 60, 32, 3);
            if (px > 20 && px < 48 && py > 12 && py < 20) tone = 0.12f;   // a vent
            if ((px - 10) * (px - 10) + (py - 16) * (py - 16) < 5) {
                setTone(&image, x, y, 1, 0.9f);
                continue;
            }
            setTone(&image, x, y, 0, tone);
        }
    }
    return image;
}

ToneImage plasmaTexture() {
    // The radial tunnel takes rows as angles and columns as distances from the centre. A
    // plasma that tiles in both directions, dimmed, under streaks of light that run along the
    // radius like stars at speed: even while the tunnel stands still the picture is in flight,
    // and once it moves the streaks pour in and out and the plasma turns.
    ToneImage image = makeToneImage(256, 256, {radial::plasma, radial::streak});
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
