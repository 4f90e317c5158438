// SPDX-License-Identifier: MIT
// The mixer's samples as Web Audio plays them: two channels of floats in -1..1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/audio_host.h"

namespace tolvin {

// frames sample frames of bytes in format (16-bit signed or 8-bit unsigned, mono or stereo)
// into left and right; a mono stream sounds on both sides.
void samplesToStereoFloat(const std::uint8_t* bytes, std::size_t frames,
                          const audiohost::Format& format, float* left, float* right);

}  // namespace tolvin
