// SPDX-License-Identifier: MIT
/// @file
/// The records every part of the libraries passes around: pictures, palettes, fonts, codes
/// and angles.
#pragma once

#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The result of an operation that can fail (the readers, the video set-up, the object
/// loader...): 0 is success; errors.h lists the other codes and printError prints them.
///
/// The libraries' two conventions: plexo, the effects and the 3D engine return an ErrorCode,
/// 0 for success (test it with succeeded); the sound system returns a SoundResult, non-zero
/// for success (test it with soundSucceeded, sound/sound.h). Each signature says which it
/// gives, and the compiler warns where a result that must be looked at is dropped.
using ErrorCode = std::uint8_t;

/// Whether an operation that returns an ErrorCode succeeded: code is 0.
[[nodiscard]] constexpr bool succeeded(ErrorCode code) { return code == 0; }
/// A sound system result is not an ErrorCode (its success is non-zero): soundSucceeded tests it.
bool succeeded(int soundResult) = delete;

/// An angle as a byte: 256 steps per full turn, wrapping.
using Angle8 = std::uint8_t;

/// A 256-colour picture: width x height palette indices, row-major, top line first.
/// Readers allocate pixels with new[]; the caller owns them afterwards (delete[]).
struct Picture {
    std::int32_t width = 0;           ///< pixels per line
    std::int32_t height = 0;          ///< lines
    std::uint8_t* pixels = nullptr;   ///< width x height palette indices, or nullptr for none
};

/// 256 entries of red, green, blue, each 0..63 (the DAC's 6-bit range).
struct Palette {
    std::uint8_t rgb[768] = {};   ///< entry n is rgb[3n] (red), rgb[3n + 1] (green), rgb[3n + 2] (blue)
};

/// A bitmap font of the library's own KFT format.
struct Font {
    std::uint8_t glyphWidth = 0;       ///< pixels per glyph line
    std::uint8_t glyphHeight = 0;      ///< lines per glyph
    std::uint8_t storage = 0;          ///< 0: 1 bit per pixel in the file, 1: 1 byte per pixel
    std::uint8_t* glyphs = nullptr;    ///< 256 x glyphWidth x glyphHeight bytes, glyph by glyph, 0 = background
};

}  // namespace tolvin
