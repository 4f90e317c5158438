// The records every part of the demo passes around: pictures, palettes, fonts, codes.
#pragma once

#include <cstdint>

// Result of the readers, the video set-up and the object loader; 0 is success.
using ErrorCode = std::uint8_t;

// An angle as a byte: 256 steps per full turn, wrapping.
using Angle8 = std::uint8_t;

// A 256-colour picture: width x height palette indices, row-major, top line first.
// Readers allocate pixels with new[]; the caller owns them afterwards (delete[]).
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t* pixels = nullptr;
};

// 256 entries of red, green, blue, each 0..63 (the DAC's 6-bit range).
struct Palette {
    std::uint8_t rgb[768] = {};
};

// A bitmap font of the library's own KFT format.
struct Font {
    std::uint8_t glyphWidth = 0;
    std::uint8_t glyphHeight = 0;
    std::uint8_t storage = 0;          // 0: 1 bit per pixel in the file, 1: 1 byte per pixel
    std::uint8_t* glyphs = nullptr;    // 256 x glyphWidth x glyphHeight bytes
};
