// SPDX-License-Identifier: MIT
// Table look-ups of a whole run of pixels: out[k] = pixels[offsets[k]]. Unrolled, since the
// loop's own counting would otherwise cost as much as the look-up.
#pragma once

#include <cstdint>

namespace tolvin {

template <class Offset>
inline void gatherBytes(const std::uint8_t* __restrict pixels, const Offset* __restrict offsets,
                        std::uint8_t* __restrict out, int count) {
#pragma GCC unroll 8
    for (int k = 0; k < count; ++k) out[k] = pixels[offsets[k]];
}

}  // namespace tolvin
