// SPDX-License-Identifier: MIT
// Deterministic noise for the procedural art: every value follows from the coordinates and a
// seed, never from a clock or a global generator.
#pragma once

#include <cstdint>

namespace databuild {

// A hash of integer coordinates to 0..1.
float hashUnit(int x, int y, std::uint32_t seed);
// Smooth value noise, 0..1, periodic with `period` cells in both directions when period > 0.
float valueNoise(float x, float y, std::uint32_t seed, int period = 0);
// Several octaves of value noise, 0..1; periodic like valueNoise when period > 0.
float fractalNoise(float x, float y, int octaves, std::uint32_t seed, int period = 0);

float smoothstep(float edge0, float edge1, float x);

}  // namespace databuild
