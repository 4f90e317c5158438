// The 256-entry DAC colour table and colour ramps built in memory.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

// The DAC as the display reads it: 256 x (red, green, blue), the low 6 bits of each in force.
extern std::uint8_t dacTable[768];

void setColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void setColorRgb(std::uint8_t index, std::uint32_t rgb);   // red | green << 8 | blue << 16
void setPalette(const Palette* palette);
void blackPalette();
void makeGradient(std::uint8_t first, std::uint8_t last, std::uint32_t from, std::uint32_t to,
                  Palette* palette);

// Counts every change of the DAC, so a display can tell when to scan out again.
std::uint32_t dacGeneration();
