// Water ripples: a two-page height field over a background picture.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

extern std::int32_t WaterField[2][64000];
extern std::uint8_t WaterPage;         // WaterField[WaterPage] holds the current heights
extern std::uint8_t WaterDamping;      // damping shift, 4
extern std::uint8_t WaterDropAngleX;
extern std::uint8_t WaterDropAngleY;

void waterDrop();
void waterUpdateDraw(const Picture* background);
void waterStamp(const Picture* mask, std::int32_t x, std::int32_t y);
