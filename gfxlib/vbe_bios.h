// SPDX-License-Identifier: MIT
// The video BIOS of a simulated SVGA adapter with a VBE 2.0 extension: the mode set of
// interrupt 10h (AH = 0) and the VBE functions (AH = 4Fh) over the adapter's video memory.
#pragma once

#include <cstdint>

#include "gfxlib/real_mode.h"

namespace tolvin {

// Interrupt 10h. VBE functions return AL = 4Fh when the function exists and AH = 0 on success;
// a card without the extension leaves AX as it was.
void videoBiosInterrupt(RealModeRegisters* registers);

// The 64 KB VGA window at physical 0xA0000 in a banked VBE mode. It shows video memory at the
// current window position; what is written into it reaches video memory at the next window
// move and before every scan-out.
std::uint8_t* vgaWindow();
constexpr std::uint32_t vgaWindowBytes = 65536;

// What the adapter scans out: the page at the display start, in the VBE mode set last.
// Empty (pixels = nullptr) when no VBE mode is in force.
struct VbeScanout {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};
VbeScanout vbeScanout();

// Where the adapter decodes physical address physical for size bytes (its linear frame
// buffer), or nullptr when that range is not all on the card.
std::uint8_t* vbePhysicalMemory(std::uint32_t physical, std::uint32_t size);

}  // namespace tolvin
