// SPDX-License-Identifier: MIT
/// @file
/// The plasma: a full screen of palette indices from four sine waves that drift with time, for
/// a palette laid out as a smooth cycle (colour 255 flowing back into colour 0). Built on the
/// integer sine table (tables.h, buildSineTables first).
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Draws the plasma of moment time into destination, width x height pixels whose rows lie pitch
/// bytes apart (320, 200 and 320 for a mode 13h back buffer). Pixel (x, y) gets the low byte of
/// a sum of four waves: one across the columns, one down the rows, one along each diagonal,
/// each moving at its own speed as time grows, so that each tick gives the next picture of
/// one smooth motion. The same time gives the same picture.
void plasmaDraw(std::uint8_t* destination, std::int32_t width, std::int32_t height, std::int32_t pitch,
                std::int32_t time);

}  // namespace tolvin
