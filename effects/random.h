// The program's pseudo-random generator: a 48-bit-style linear congruential sequence.
#pragma once

#include <cstdint>

extern std::uint64_t RandomState;

std::int32_t nextRandom();   // 0..2147483647
