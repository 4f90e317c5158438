// SPDX-License-Identifier: MIT
// Key numbers of the window system (USB HID usage numbers, as SDL2 reports them) turned into
// the bytes a PC keyboard controller delivers in scan code set 1.
#pragma once

#include <cstdint>

namespace tolvin {

// Longest sequence one key event produces (Pause: E1 1D 45 E1 9D C5).
constexpr int maxScanBytes = 6;

// Writes the set-1 bytes for the key going down (pressed) or up into out and returns their
// count: 0 for keys the PC keyboard does not have, and for the release of Pause, which sends
// nothing.
int scanCodeBytes(int usageCode, bool pressed, std::uint8_t out[maxScanBytes]);

}  // namespace tolvin
