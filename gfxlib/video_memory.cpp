// SPDX-License-Identifier: MIT
#include "gfxlib/video_memory.h"

#include <memory>
#include <new>

namespace tolvin {

namespace {
// Taken from the heap when first needed, so that a machine short of memory fails the mode set
// instead of the program.
constexpr std::uint32_t adapterMemoryBytes = 4u << 20;
std::unique_ptr<std::uint8_t[]> adapterMemory;
}  // namespace

std::uint8_t* videoMemory() {
    if (!adapterMemory) adapterMemory.reset(new (std::nothrow) std::uint8_t[adapterMemoryBytes]());
    return adapterMemory.get();
}

std::uint32_t videoMemorySize() {
    return adapterMemoryBytes;
}

}  // namespace tolvin
