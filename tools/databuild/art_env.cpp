// SPDX-License-Identifier: MIT
// Reflection maps: a sky with a sun above the horizon, a chequered floor below, as a chrome
// ball shows them. Environment mapping samples the disc around the texture's centre.
#include <algorithm>
#include <cmath>

#include "tools/databuild/art.h"
#include "tools/databuild/noise.h"

namespace databuild {

ToneImage envMap(const EnvStyle& style) {
    ToneImage image = makeToneImage(256, 256, {style.sky, style.ground});
    const float sunLength = std::sqrt(style.sunX * style.sunX + style.sunY * style.sunY + style.sunZ * style.sunZ);
    const float sx = style.sunX / sunLength, sy = style.sunY / sunLength, sz = style.sunZ / sunLength;
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) {
            float nx = (u - 127.5f) / 128.0f, ny = (v - 127.5f) / 128.0f;
            const float rr = nx * nx + ny * ny;
            // Texels outside the disc are never sampled; they repeat its rim, just inside it,
            // so that they round to one side of the horizon and stay flat.
            if (rr > 0.994f) {
                const float s = 0.997f / std::sqrt(rr);
                nx *= s, ny *= s;
            }
            const float nz = -std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            // The view runs along +z; the reflected ray leaves the mirror along r.
            const float rx = -2 * nz * nx, ry = -2 * nz * ny, rz = 1 - 2 * nz * nz;
            const float up = -ry;
            if (up >= 0) {
                float tone = 0.25f + 0.7f * std::pow(1.0f - up, 2.5f);
                if (style.stripes) {
                    // Bands of light across the sky, as from a row of lamps overhead.
                    const float band = std::fmod(up * 5.0f, 1.0f);
                    tone += band > 0.8f && up > 0.15f ? 0.25f : 0.0f;
                } else {
                    const float cloud = fractalNoise(rx * 3 / (up + 0.3f) + 7, rz * 3 / (up + 0.3f), 4, style.seed);
                    tone += 0.18f * smoothstep(0.5f, 0.8f, cloud) * (1 - up);
                }
                const float sun = std::max(0.0f, rx * sx + ry * sy + rz * sz);
                tone += 0.8f * std::pow(sun, 40.0f) + 0.25f * std::pow(sun, 6.0f);
                setTone(&image, u, v, 0, tone);
            } else {
                const float down = -up;
                const float distance = 1.0f / (down + 0.02f);
                const float fx = rx * distance * style.checker, fz = rz * distance * style.checker;
                const bool dark = ((static_cast<int>(std::floor(fx)) + static_cast<int>(std::floor(fz))) & 1) != 0;
                // The squares shrink towards the horizon; they melt into haze before they
                // get smaller than a texel.
                const float haze = std::clamp(std::exp(-down * 6.0f) + smoothstep(2.5f, 6.0f, distance), 0.0f, 1.0f);
                float tone = (dark ? style.floorTone * 0.35f : style.floorTone) * (1 - haze) + 0.9f * haze;
                tone *= 0.6f + 0.4f * std::min(1.0f, down * 3);
                setTone(&image, u, v, 1, tone);
            }
        }
    }
    return image;
}

}  // namespace databuild
