// SPDX-License-Identifier: MIT
// The first megabyte as real-mode code sees it: the block of conventional memory the DOS
// extender keeps for transfers, through which the video BIOS reads and writes its blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvin {

// The transfer buffer: a block of conventional memory that real-mode code can reach.
constexpr std::size_t transferBufferBytes = 8192;
std::uint8_t* transferBuffer();
std::uint32_t transferBufferAddress();   // real-mode linear address, a multiple of 16

// Resolves a real-mode segment:offset for length bytes; nullptr when the range is not all inside
// the conventional memory the extender owns (the transfer buffer).
std::uint8_t* conventionalMemory(std::uint16_t segment, std::uint16_t offset, std::size_t length);

}  // namespace tolvin
