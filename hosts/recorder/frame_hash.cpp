// SPDX-License-Identifier: MIT
#include "hosts/recorder/frame_hash.h"

#include <xxhash.h>

#include <vector>

#include "gfxlib/scanout.h"

namespace tolvin {

std::uint64_t hashBytes(const void* bytes, std::size_t count) {
    return XXH3_64bits(bytes, count);
}

std::uint64_t hashScanout(const ScanoutView& view) {
    if (!view.pixels || view.width <= 0 || view.height <= 0) return hashBytes(nullptr, 0);
    const auto width = static_cast<std::size_t>(view.width);
    if (view.pitch == view.width) return hashBytes(view.pixels, width * static_cast<std::size_t>(view.height));
    // Rows apart in memory (a VESA mode with a wide line) are gathered first.
    thread_local std::vector<std::uint8_t> rows;
    rows.resize(width * static_cast<std::size_t>(view.height));
    scanoutToPacked(view, rows.data());
    return hashBytes(rows.data(), rows.size());
}

}  // namespace tolvin
