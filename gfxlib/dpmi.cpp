#include "gfxlib/dpmi.h"

#include "gfxlib/vbe_bios.h"
#include "gfxlib/vbe_test_interface.h"

namespace {
// The extender keeps its transfer buffer at segment 9000h, below the VGA window.
constexpr std::uint32_t transferAddress = 0x90000;
alignas(16) std::uint8_t transferBlock[transferBufferBytes];
}  // namespace

void realModeInterrupt(std::uint8_t vector, RealModeRegisters* registers) {
    if (vector == 0x10) videoBiosInterrupt(registers);
}

std::uint8_t* transferBuffer() {
    return transferBlock;
}

std::uint32_t transferBufferAddress() {
    return transferAddress;
}

std::uint8_t* conventionalMemory(std::uint16_t segment, std::uint16_t offset, std::size_t length) {
    const std::uint32_t address = std::uint32_t{segment} * 16 + offset;
    if (address < transferAddress) return nullptr;
    const std::uint32_t start = address - transferAddress;
    if (start > transferBufferBytes || length > transferBufferBytes - start) return nullptr;
    return transferBlock + start;
}

bool mapPhysicalRegion(std::uint32_t physical, std::uint32_t size, std::uint8_t** linear) {
    if (size == 0 || vbeTestCard().mappingRefused) return false;
    std::uint8_t* memory = vbePhysicalMemory(physical, size);
    if (!memory) return false;
    *linear = memory;
    return true;
}
