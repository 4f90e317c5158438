// SPDX-License-Identifier: MIT
// The fingerprints of the recorder's trace: a shown picture and the DAC as XXH3 hashes, which
// any xxHash tool can check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/video.h"

namespace tolvin {

// The 64-bit XXH3 hash (xxHash, seed 0) of count bytes.
std::uint64_t hashBytes(const void* bytes, std::size_t count);

// The hash of the visible rows only (the pitch may be wider than the picture): hashBytes of
// the rows one after the other.
std::uint64_t hashScanout(const ScanoutView& view);

}  // namespace tolvin
