// SPDX-License-Identifier: MIT
#include "gfxlib/scanout.h"

#include <algorithm>

namespace tolvin {

namespace {

// Converts between a nanosecond clock and a 70 Hz retrace grid, and turns scanned-out palette
// indices into packed rows or ARGB pixels. A host builds the colour table with dacToArgb first,
// then passes it to scanoutToArgb; both row loops step by the view's pitch, which may exceed its
// width.
constexpr std::int64_t retracesPerSecond = 70;

}  // namespace

std::int64_t retraceIndex(std::int64_t nowNs) {
    return nowNs * retracesPerSecond / 1000000000;
}

std::int64_t retraceTime(std::int64_t index) {
    const std::int64_t scaled = index * 1000000000;
    // Rounding up makes the result convert back to the same index: boundary 1 gives 14285715 ns,
    // which retraceIndex maps to 1, while 14285714 would still map to 0.
    return scaled / retracesPerSecond + (scaled % retracesPerSecond != 0 ? 1 : 0);
}

void dacToArgb(const std::uint8_t dac[768], std::uint32_t argb[256]) {
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t r = dacTo8Bit(dac[i * 3]);
        const std::uint32_t g = dacTo8Bit(dac[i * 3 + 1]);
        const std::uint32_t b = dacTo8Bit(dac[i * 3 + 2]);
        argb[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

void scanoutToArgb(const ScanoutView& view, const std::uint32_t colours[256], void* target,
                   int targetPitch) {
    for (int y = 0; y < view.height; ++y) {
        const std::uint8_t* src = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch;
        // The pitch counts bytes, so the row is located before the cast to 32-bit pixels.
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target) +
                                                     static_cast<std::ptrdiff_t>(y) * targetPitch);
        for (int x = 0; x < view.width; ++x) dst[x] = colours[src[x]];
    }
}

void scanoutToPacked(const ScanoutView& view, std::uint8_t* packed) {
    const auto width = static_cast<std::size_t>(view.width);
    for (int y = 0; y < view.height; ++y) {
        std::copy_n(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch, width,
                    packed + static_cast<std::size_t>(y) * width);
    }
}

}  // namespace tolvin
