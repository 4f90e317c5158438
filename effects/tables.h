// Lookup tables built once before the first scene, so the per-frame effects use no floating
// point and no division.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

extern std::int8_t WobbleTable[256];     // 25 sin, truncated
extern std::int32_t SineTable[256];      // 8.8 sine
extern std::int32_t CosineTable[256];    // 8.8 cosine
extern double AngleSin[256];             // sin(pi i / 128), for the 3D engine
extern double AngleCos[256];
extern std::int32_t* CurrentTunnelTable; // set by the timeline before a tunnel scene

void buildWobbleTable();
void buildSineTables();
void buildAngleTables();
// Writes all 65536 pixels of a 256 x 256 light map (width and height are not touched).
void buildLightMap(Picture* lightMap);
// mode non-zero: depth form (3500 / radius), 0: radius form; 64000 entries, angle in the high byte.
void buildTunnelTable(std::uint8_t mode, std::int32_t* table);
