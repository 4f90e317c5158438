// SPDX-License-Identifier: MIT
/// @file
/// The vector instructions the screen effects draw with. Every unit draws the same bytes: the
/// plain one, C++ written for no processor in particular, is the reference the others are held
/// to, and the widest the processor has is chosen once, at the first frame that asks.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// A set of vector instructions the effects can draw with, narrowest first.
enum class VectorUnit : std::uint8_t {
    plain,     ///< none: the plain code, as on every processor
    baseline,  ///< what every processor of the build has (SSE2 on x86; the plain code elsewhere)
    avx2,      ///< x86's 256-bit AVX2, on a processor (and system) that has it
    avx512,    ///< x86's 512-bit AVX-512 (its foundation and byte and word instructions), likewise
};

/// The widest unit this processor has.
VectorUnit widestVectorUnit();
/// The unit the effects draw with now: the widest, unless another was asked for.
VectorUnit vectorUnit();
/// Draws with unit from now on; one the processor lacks gives the widest it has. Not while a
/// frame is being drawn.
/// @return the unit now in force.
VectorUnit setVectorUnit(VectorUnit unit);

}  // namespace tolvin
