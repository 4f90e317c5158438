// SPDX-License-Identifier: MIT
/// @file
/// The program's pseudo-random generator: a linear congruential sequence modulo 2^64, with the
/// multiplier 0x5DEECE66D and increment 11. Nothing seeds it; the particles' start depends on it.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The generator's state, 0 at program start; setting it restarts the sequence there.
extern std::uint64_t RandomState;

/// Advances the state and returns its bits 16 to 46: 0..2147483647. The first results from
/// state 0 are 0, 4232237, 178803790.
std::int32_t nextRandom();

}  // namespace tolvin
