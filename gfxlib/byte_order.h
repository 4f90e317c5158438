// SPDX-License-Identifier: MIT
// Multi-byte fields of file formats and BIOS blocks: little-endian (PC formats, VBE blocks,
// XM, WAV) and big-endian (IFF).
#pragma once

#include <cstdint>

namespace tolvin {

// Values are assembled and split byte by byte with shifts, so results depend neither on the host's
// byte order nor on the pointer's alignment. No length is checked: the caller provides two or four
// accessible bytes.
inline std::uint16_t littleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint16_t bigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    // The cast comes before the shift because a byte of 0x80 or more, promoted to int, would not
    // fit a signed 32-bit int after shifting by 24.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

inline void putLittleEndian16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putLittleEndian32(std::uint8_t* bytes, std::uint32_t value) {
    // Low half first: 0x12345678 is stored as 78 56 34 12.
    putLittleEndian16(bytes, static_cast<std::uint16_t>(value));
    putLittleEndian16(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tolvin
