// SPDX-License-Identifier: MIT
// What every reader check shares: a promise that aborts when broken (libFuzzer keeps the input
// that did it), an in-memory file the readers can open by name, and a count of live heap blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfxlib/types.h"

namespace fuzz {

// Prints which promise of which reader broke, and aborts.
[[noreturn]] void broken(const char* reader, const std::string& what);

#define FUZZ_PROMISE(reader, condition, what)             \
    do {                                                  \
        if (!(condition)) ::fuzz::broken(reader, (what)); \
    } while (0)

// The bytes as the contents of a file that lives in memory; returns its name, valid until the
// next call. One file per process, rewritten for every input.
const char* asFile(const std::uint8_t* data, std::size_t size);

// Heap blocks allocated and not yet freed by this thread, as far as a sanitizer's allocator
// tells; allocationsCounted() is false in a build without one, and the count then stays 0.
bool allocationsCounted();
long liveBlocks();

// False when the sanitizer knows that fewer than count bytes from block are allocated.
bool wholeBlock(const void* block, std::size_t count);

// A Picture and a Palette whose every field says "not written": what a failed reader must leave.
tolvin::Picture untouchedPicture();
bool isUntouched(const tolvin::Picture& picture);
tolvin::Palette sixBitPalette();   // every byte a valid DAC value, in a pattern

// The first of the palette's bytes above 63, or -1.
int firstAbove63(const tolvin::Palette& palette);

// Little-endian and big-endian fields of a byte string that may be shorter than the field:
// missing bytes read as 0, as a reader that meets the end of its file sees them.
std::uint32_t fieldLE(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes);
std::uint32_t fieldBE(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes);

}  // namespace fuzz
