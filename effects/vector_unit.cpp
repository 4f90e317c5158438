// SPDX-License-Identifier: MIT
#include "effects/vector_unit.h"

#include <algorithm>

namespace tolvin {

namespace {

VectorUnit lookUpWidest() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    // The compiler's run-time library asks cpuid, and the system whether it keeps the wide
    // registers across a switch of threads.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return VectorUnit::avx512;
    if (__builtin_cpu_supports("avx2")) return VectorUnit::avx2;
#endif
    return VectorUnit::baseline;
}

VectorUnit& chosen() {
    static VectorUnit unit = widestVectorUnit();
    return unit;
}

}  // namespace

VectorUnit widestVectorUnit() {
    static const VectorUnit widest = lookUpWidest();
    return widest;
}

VectorUnit vectorUnit() {
    return chosen();
}

VectorUnit setVectorUnit(VectorUnit unit) {
    chosen() = std::min(unit, widestVectorUnit());
    return chosen();
}

}  // namespace tolvin
