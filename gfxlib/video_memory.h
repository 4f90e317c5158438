// SPDX-License-Identifier: MIT
/// @file
/// The display adapter's memory: what every mode shows a part of (mode 13h its first 64000
/// bytes, a VESA mode its pages), and what the simulated VBE BIOS maps and pans over.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The adapter's video memory, videoMemorySize() bytes, zeroed when first asked for; nullptr
/// when the machine has no memory for it (videoInit then fails with errNoMemory).
std::uint8_t* videoMemory();
/// The size of the adapter's video memory in bytes (4 MB).
std::uint32_t videoMemorySize();

}  // namespace tolvin
