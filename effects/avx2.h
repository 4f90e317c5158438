// SPDX-License-Identifier: MIT
// The effects' AVX2 code is compiled for AVX2 one function at a time (AVX2_CODE), so that the
// rest of the build, and every inline function it shares, keeps to the baseline instructions;
// vectorUnit() (vector_unit.h) tells whether the processor may run it. EFFECTS_AVX2 says
// whether this compiler and processor family have it at all.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define EFFECTS_AVX2 1
#define AVX2_CODE __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define EFFECTS_AVX2 0
#endif
