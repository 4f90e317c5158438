// SPDX-License-Identifier: MIT
/// @file
/// The 256-entry DAC colour table and colour ramps built in memory.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The DAC as the display reads it: 256 x (red, green, blue), the low 6 bits of each in force.
extern std::uint8_t dacTable[768];

/// Sets DAC entry index to (red, green, blue); only the low 6 bits of each (0..63) are kept.
/// The next frame the display presents shows it.
void setColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
/// One colour packed as setColorRgb and makeGradient take it: red | green << 8 | blue << 16,
/// each component 0..63 (the DAC's 6 bits; higher bits are dropped). Red comes lowest, so the
/// packed value does not read as a web colour: packedColor(63, 32, 8), orange, is 0x08203F.
constexpr std::uint32_t packedColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red & 63) | static_cast<std::uint32_t>(green & 63) << 8 |
           static_cast<std::uint32_t>(blue & 63) << 16;
}
/// Sets DAC entry index from one packed value (packedColor): red | green << 8 | blue << 16,
/// 6 bits each.
void setColorRgb(std::uint8_t index, std::uint32_t rgb);
/// Loads all 256 entries of the DAC from palette (the low 6 bits of each component).
void setPalette(const Palette* palette);
/// Sets all 256 DAC entries to black, as before a picture is faded in.
void blackPalette();
/// Writes a ramp into entries first..last of palette (in memory, not the DAC): from the colour
/// from at first to the colour to at last, each packed as red | green << 8 | blue << 16 with
/// components 0..63, interpolated in 16.16 fixed point. With first = last the one entry gets
/// from; first > last writes nothing.
void makeGradient(std::uint8_t first, std::uint8_t last, std::uint32_t from, std::uint32_t to,
                  Palette* palette);

/// The number of changes of the DAC so far (it wraps); a host compares it with what it saw
/// last to tell when the picture must be scanned out again.
std::uint32_t dacGeneration();

}  // namespace tolvin
