// SPDX-License-Identifier: MIT
// Whether two runs of bytes share memory: what decides if a routine may read its source while
// it writes, or split its rows among threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvin {

// True when the bytes at a and at b share any address.
inline bool bytesOverlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
    const auto aStart = reinterpret_cast<std::uintptr_t>(a);
    const auto bStart = reinterpret_cast<std::uintptr_t>(b);
    return aStart < bStart + bBytes && bStart < aStart + aBytes;
}

}  // namespace tolvin
