// SPDX-License-Identifier: MIT
/// @file
/// Water ripples: a two-page height field over a background picture. Each frame: waterDrop
/// (optionally), waterUpdateDraw, then any overlays and waterStamp, then show the frame. The
/// field is never reset by these calls, so ripples carry on from one use to the next; the
/// sine tables (tables.h) must be built for the drops.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The two pages of heights, 320 x 200 each, row-major; zero at program start.
extern std::int32_t WaterField[2][64000];
extern std::uint8_t WaterPage;         ///< WaterField[WaterPage] holds the current heights; flips every step
extern std::uint8_t WaterDamping;      ///< damping shift, 4: each step keeps 15/16 of a wave
extern std::uint8_t WaterDropAngleX;   ///< where the next drop falls: column 160 + CosineTable[angle] / 2
extern std::uint8_t WaterDropAngleY;   ///< row 100 + SineTable[angle] / 4

/// Drops a plus-shaped impulse (2000 at the centre, 1000 around it) into the previous page at
/// the place the drop angles give.
void waterDrop();
/// Advances the water one step and draws all of backBuffer: background (320 x 200, its indices
/// growing with brightness) seen through the ripples and shaded by their slopes, with a black
/// one-pixel border; then flips WaterPage.
void waterUpdateDraw(const Picture* background);
/// Sets height 2000 in the previous page under every non-zero pixel of mask (any size), its
/// top left corner at (x, y); the mask must lie inside the 320 x 200 field.
void waterStamp(const Picture* mask, std::int32_t x, std::int32_t y);

}  // namespace tolvin
