// SPDX-License-Identifier: MIT
#include "tools/databuild/noise.h"

#include <algorithm>
#include <cmath>

namespace databuild {

// Hashes grid points to repeatable values, blends the four around a point into smooth noise and
// sums octaves of that; no state is kept, so equal arguments give equal results.
float hashUnit(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

float valueNoise(float x, float y, std::uint32_t seed, int period) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto corner = [&](int cx, int cy) {
        if (period > 0) {
            // A C++ remainder keeps the dividend's sign, so adding the period wraps negative cells
            // too: with period 4, cell -1 becomes 3.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return hashUnit(cx, cy, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

float fractalNoise(float x, float y, int octaves, std::uint32_t seed, int period) {
    float sum = 0, weight = 0, amplitude = 1, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the scale, so every octave repeats over the same stretch of x and
        // y.
        sum += amplitude * valueNoise(x * scale, y * scale, seed + 131u * o, period > 0 ? period * static_cast<int>(scale) : 0);
        weight += amplitude;
        amplitude *= 0.5f;
        scale *= 2;
    }
    // The summed amplitudes, 1.75 for three octaves, bring the result back to 0..1; octaves must
    // be at least 1.
    return sum / weight;
}

float smoothstep(float edge0, float edge1, float x) {
    // The edges must differ; with edge0 above edge1 the curve falls instead of rising.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace databuild
