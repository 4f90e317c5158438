// Per-frame full-screen effects over 320 x 200 frames.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

void wobbleDraw(const std::uint8_t* source, std::int32_t phaseX, std::int32_t phaseY);
void rotozoomDraw(const Picture* source, std::uint8_t* destination, std::int32_t scale, Angle8 angle);
void tunnelDraw(const Picture* texture, std::uint8_t* destination, std::uint16_t offset);
void bumpDraw(const Picture* height, const Picture* lightMap, std::int32_t lightX, std::int32_t lightY);
void zoomMaskDraw(const Picture* mask, std::int32_t scale);
void stampRect(const Picture* sheet, std::uint8_t* texture, std::int32_t x1, std::int32_t y1,
               std::int32_t x2, std::int32_t y2, std::int32_t dx, std::int32_t dy, std::uint8_t colour);
