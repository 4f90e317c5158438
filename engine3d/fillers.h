// SPDX-License-Identifier: MIT
/// @file
/// Triangle fillers in 16.16 fixed point, clipped to the clip rectangle (gfxlib/screen.h), into
/// backBuffer. Corners are in pixels, in any order; renderScene calls them for its polygons,
/// and a program may call them itself.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// Fills the triangle (x0, y0), (x1, y1), (x2, y2) with colour.
void fillFlatTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, std::uint8_t colour);
/// Fills the triangle with colours c0, c1, c2 at its corners, interpolated across it.
void fillGouraudTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2, std::uint8_t c0, std::uint8_t c1,
                         std::uint8_t c2);
/// Fills the triangle from texture (256 x 256 palette indices), texel (u0, v0) at corner 0 and
/// so on, interpolated linearly (no perspective); coordinates wrap at 256.
void fillTexturedTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                          std::int32_t x2, std::int32_t y2, std::uint8_t u0, std::uint8_t v0,
                          std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2,
                          const std::uint8_t* texture);
/// Sets the clip rectangle, inclusive, held to the screen: left and top at least 0, right and
/// bottom at most screenWidth - 1 and screenHeight - 1.
void setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

}  // namespace tolvin
