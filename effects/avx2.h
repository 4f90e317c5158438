// SPDX-License-Identifier: MIT
// The effects' AVX2 and AVX-512 code is compiled for them one function at a time (AVX2_CODE,
// AVX512_CODE), so that the rest of the build, and every inline function it shares, keeps to
// the baseline instructions; vectorUnit() (vector_unit.h) tells whether the processor may run
// it. EFFECTS_AVX2 says whether this compiler and processor family have them at all.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define EFFECTS_AVX2 1
#define AVX2_CODE __attribute__((target("avx2")))
#define AVX512_CODE __attribute__((target("avx2,avx512f,avx512bw")))
#include <immintrin.h>
#else
#define EFFECTS_AVX2 0
#endif
