// SPDX-License-Identifier: MIT
// The DOS extender services the VESA path needs: real-mode interrupt calls, a transfer buffer
// in conventional memory (conventional_memory.h) and the mapping of physical memory into the
// linear address space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/conventional_memory.h"
#include "gfxlib/real_mode.h"

namespace tolvin {

// Issues software interrupt vector in real mode. Only the video BIOS (10h) is present; any
// other vector returns with the registers unchanged.
void realModeInterrupt(std::uint8_t vector, RealModeRegisters* registers);

// DPMI function 0800h: maps size bytes of physical memory at physical; false when refused.
bool mapPhysicalRegion(std::uint32_t physical, std::uint32_t size, std::uint8_t** linear);

}  // namespace tolvin
