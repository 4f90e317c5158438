// SPDX-License-Identifier: MIT
/// @file
/// Lookup tables built once before the first frame, so the per-frame effects use no floating
/// point and no division. Build the ones the effects you call read: the wobble table for
/// wobbleDraw, the sine tables for rotozoomDraw and the water's drops, a tunnel table for
/// tunnelDraw, the light map for bumpDraw. The angle tables are the 3D engine's (engineInit
/// builds them).
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

extern std::int8_t WobbleTable[256];     ///< 25 sin(2 pi i / 256), truncated: -25..25
extern std::int32_t SineTable[256];      ///< 256 sin(2 pi i / 256), truncated: 8.8 fixed point
extern std::int32_t CosineTable[256];    ///< 256 cos(2 pi i / 256), truncated: 8.8 fixed point
extern double AngleSin[256];             ///< sin(pi i / 128), for the 3D engine
extern double AngleCos[256];             ///< cos(pi i / 128), for the 3D engine
/// The tunnel table tunnelDraw reads (64000 entries); the caller points it at one that
/// buildTunnelTable filled.
extern std::int32_t* CurrentTunnelTable;

/// Fills WobbleTable.
void buildWobbleTable();
/// Fills SineTable, then CosineTable.
void buildSineTables();
/// Fills AngleSin, then AngleCos.
void buildAngleTables();
/// Writes all 65536 pixels of a 256 x 256 light map (width and height are not touched): 255 at
/// the centre, falling with the distance to 0 at a radius of 128 and beyond. The caller
/// allocates the pixels.
void buildLightMap(Picture* lightMap);
/// Writes the 64000 entries of a tunnel table (allocated by the caller) in row order: the angle
/// around the screen centre in the high byte of each entry's low 16 bits, the depth in the low
/// byte, as 3500 / radius when mode is non-zero (a tunnel seen down its length) or as the
/// radius when mode is 0 (a flat, radial tunnel).
void buildTunnelTable(std::uint8_t mode, std::int32_t* table);

}  // namespace tolvin
