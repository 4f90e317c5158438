// SPDX-License-Identifier: MIT
/// @file
/// What every host does with the picture the display scans out: its colours through the DAC.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/video.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The DAC keeps 6 bits per component; a display shows 8 (v << 2 | v >> 4 maps 63 to 255).
constexpr std::uint8_t dacTo8Bit(std::uint8_t v) {
    v &= 63;
    return static_cast<std::uint8_t>(v << 2 | v >> 4);
}

/// The index of the last 70 Hz retrace boundary at or before nowNs nanoseconds (nowNs >= 0) on
/// a real-time host's clock: boundary k lies k * 10^9 / 70 ns after the clock's origin, exactly
/// (the time of a boundary rounds up to the next nanosecond).
std::int64_t retraceIndex(std::int64_t nowNs);
/// The time of retrace boundary index, in nanoseconds after the clock's origin (rounded up).
std::int64_t retraceTime(std::int64_t index);

/// 0xAARRGGBB for each of the 256 entries, opaque.
void dacToArgb(const std::uint8_t dac[768], std::uint32_t argb[256]);

/// The picture's rows side by side, width bytes each, into packed (width * height bytes): a
/// mode whose lines are wider than the picture leaves the gaps behind.
void scanoutToPacked(const ScanoutView& view, std::uint8_t* packed);

/// The picture as 0xAARRGGBB pixels through colours, into rows targetPitch bytes apart.
void scanoutToArgb(const ScanoutView& view, const std::uint32_t colours[256], void* target,
                   int targetPitch);

}  // namespace tolvin
