// SPDX-License-Identifier: MIT
#include "gfxlib/dpmi.h"

#include "gfxlib/vbe_bios.h"
#include "gfxlib/vbe_test_interface.h"

namespace tolvin {

// Only vector 0x10 is acted on, by the video BIOS routine; other vectors leave the registers
// untouched.
void realModeInterrupt(std::uint8_t vector, RealModeRegisters* registers) {
    if (vector == 0x10) videoBiosInterrupt(registers);
}

bool mapPhysicalRegion(std::uint32_t physical, std::uint32_t size, std::uint8_t** linear) {
    if (size == 0 || vbeTestCard().mappingRefused) return false;
    std::uint8_t* memory = vbePhysicalMemory(physical, size);
    // On every false return *linear keeps its old value, so callers must test the result first.
    if (!memory) return false;
    *linear = memory;
    return true;
}

}  // namespace tolvin
