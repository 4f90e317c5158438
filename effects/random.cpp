// SPDX-License-Identifier: MIT
#include "effects/random.h"

namespace tolvin {

std::uint64_t RandomState = 0;

std::int32_t nextRandom() {
    // The state wraps modulo 2^64; bits 16..46 are the result.
    RandomState = RandomState * 25214903917ull + 11u;
    return static_cast<std::int32_t>((RandomState >> 16) & 0x7FFFFFFFu);
}

}  // namespace tolvin
