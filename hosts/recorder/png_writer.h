// SPDX-License-Identifier: MIT
// Frames as PNG files: the scanned-out picture as palette indices, with the DAC as its palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfxlib/video.h"

namespace tolvin {

// view as an 8-bit indexed PNG whose 256-entry palette is the DAC (6-bit components widened as
// a display shows them): lossless, since every pixel is an index. Fast compression, no row
// filters (they seldom pay on palette indices). False with a message on failure.
bool encodeFramePng(const ScanoutView& view, const std::uint8_t dac[768], std::vector<std::uint8_t>* png,
                    std::string* error);

// Writes bytes to path, whole. False with a message naming the path.
bool writeWholeFile(const char* path, const std::vector<std::uint8_t>& bytes, std::string* error);

// Both of the above.
bool writeFramePng(const char* path, const ScanoutView& view, const std::uint8_t dac[768],
                   std::string* error);

}  // namespace tolvin
