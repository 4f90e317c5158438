// SPDX-License-Identifier: MIT
#include "gfxlib/conventional_memory.h"

namespace tolvin {

namespace {
// The extender keeps its transfer buffer at segment 9000h, below the VGA window.
constexpr std::uint32_t transferAddress = 0x90000;
alignas(16) std::uint8_t transferBlock[transferBufferBytes];
}  // namespace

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

}  // namespace tolvin
