// SPDX-License-Identifier: MIT
// Fonts of the library's own KFT format: 256 glyphs, 1 bit or 1 byte per pixel in the file.
#include <cstring>
#include <memory>
#include <new>

#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"

namespace tolvin {

namespace {

constexpr int headerBytes = 40;

bool glyphPresent(const std::uint8_t* presence, int character) {
    return (presence[character / 8] & (128 >> (character % 8))) != 0;
}

}  // namespace

ErrorCode readFont(const char* fileName, Font* font, Palette* palette) {
    FileReader reader;
    if (ErrorCode error = openForReading(&reader, fileName)) return error;
    std::uint8_t header[headerBytes] = {};
    if (ErrorCode error = readBytes(&reader, header, sizeof header)) return error;
    if (std::memcmp(header, "KFTT", 4) != 0) return errNotKft;
    const int width = header[4];
    const int height = header[5];
    const std::uint8_t storage = header[6];
    const bool hasPalette = header[7] == 1;
    const std::uint8_t* presence = header + 8;
    // Bit rows are width / 8 bytes: a width that is not whole bytes has no defined layout.
    if (width == 0 || height == 0 || (storage == 0 && width % 8 != 0)) return errBadPictureSize;

    const std::size_t glyphBytes = static_cast<std::size_t>(width) * height;
    std::uint8_t* glyphs = allocatePixels(256 * glyphBytes);
    if (!glyphs) return errNoMemory;
    ErrorCode error = 0;
    if (storage == 0) {
        const std::size_t packedBytes = glyphBytes / 8;
        const std::unique_ptr<std::uint8_t[]> packed(new (std::nothrow) std::uint8_t[packedBytes]);
        if (!packed) error = errNoMemory;
        const int rowBytes = width / 8;
        for (int character = 0; character < 256 && !error; ++character) {
            if (!glyphPresent(presence, character)) continue;   // stays all 0
            std::memset(packed.get(), 0, packedBytes);
            if ((error = readBytes(&reader, packed.get(), packedBytes))) break;
            std::uint8_t* glyph = glyphs + character * glyphBytes;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* bits = packed.get() + y * rowBytes;
                for (int x = 0; x < width; ++x) {
                    // The most significant bit is the leftmost pixel.
                    *glyph++ = (bits[x / 8] & (128 >> (x % 8))) ? 1 : 0;
                }
            }
        }
    } else if (storage == 1) {
        for (int character = 0; character < 256 && !error; ++character) {
            if (!glyphPresent(presence, character)) continue;
            error = readBytes(&reader, glyphs + character * glyphBytes, glyphBytes);
        }
    }
    // Any other storage has no glyph data in the file; the glyphs stay 0.
    if (!error && hasPalette) error = readBytes(&reader, palette->rgb, sizeof palette->rgb);
    if (error) {
        delete[] glyphs;
        return error;
    }
    font->glyphWidth = static_cast<std::uint8_t>(width);
    font->glyphHeight = static_cast<std::uint8_t>(height);
    font->storage = storage;
    font->glyphs = glyphs;
    return 0;
}

}  // namespace tolvin
