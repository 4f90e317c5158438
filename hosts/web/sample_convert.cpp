// SPDX-License-Identifier: MIT
#include "hosts/web/sample_convert.h"

#include <cstring>

namespace tolvin {

namespace {

float sampleAt(const std::uint8_t* bytes, std::size_t index, int bits) {
    // Unsigned samples rest at 128: 0 gives -1, 128 gives 0 and 255 gives 127/128.
    if (bits == 8) return (static_cast<float>(bytes[index]) - 128.0f) / 128.0f;
    std::int16_t value;
    // index counts samples, so it is doubled into bytes; memcpy reads them at any alignment, in
    // native byte order.
    std::memcpy(&value, bytes + 2 * index, sizeof value);
    return static_cast<float>(value) / 32768.0f;
}

}  // namespace

void samplesToStereoFloat(const std::uint8_t* bytes, std::size_t frames,
                          const audiohost::Format& format, float* left, float* right) {
    const bool stereo = format.channels == 2;
    for (std::size_t i = 0; i < frames; ++i) {
        // Stereo samples are interleaved: frame 3 takes samples 6 and 7.
        if (stereo) {
            left[i] = sampleAt(bytes, 2 * i, format.bits);
            right[i] = sampleAt(bytes, 2 * i + 1, format.bits);
        } else {
            left[i] = right[i] = sampleAt(bytes, i, format.bits);
        }
    }
}

}  // namespace tolvin
