// The program's pseudo-random generator: a linear congruential sequence modulo 2^64, with the
// multiplier 0x5DEECE66D and increment 11. Nothing seeds it; the particles' start depends on it.
#pragma once

#include <cstdint>

extern std::uint64_t RandomState;

std::int32_t nextRandom();   // 0..2147483647
