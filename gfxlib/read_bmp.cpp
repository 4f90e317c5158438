// SPDX-License-Identifier: MIT
// BMP pictures of 256 colours, uncompressed, starting at an offset inside a larger file.
#include <cstring>

#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"

namespace tolvin {

namespace {
constexpr int headerBytes = 54;   // file header and information header
constexpr int colourTableBytes = 1024;
}  // namespace

ErrorCode readBmp(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset) {
    FileReader reader;
    if (ErrorCode error = openForReading(&reader, fileName)) return error;
    if (ErrorCode error = seekTo(&reader, offset)) return error;

    std::uint8_t header[headerBytes] = {};
    if (ErrorCode error = readBytes(&reader, header, sizeof header)) return error;
    const std::uint32_t dataOffset = littleEndian32(header + 10);
    const std::int32_t width = static_cast<std::int32_t>(littleEndian32(header + 18));
    const std::int32_t storedHeight = static_cast<std::int32_t>(littleEndian32(header + 22));
    if (littleEndian16(header + 28) != 8) return errNot256Colors;
    if (littleEndian32(header + 30) != 0) return errBmpCompressed;

    // A negative height marks a picture stored top line first.
    const bool topDown = storedHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t{storedHeight} : std::int64_t{storedHeight};
    if (!plausiblePictureSize(width, height)) return errBadPictureSize;

    // Blue, green, red, reserved; a table cut short leaves the rest of the palette as it was.
    std::uint8_t table[colourTableBytes];
    std::size_t got = 0;
    if (ErrorCode error = readBytes(&reader, table, sizeof table, &got)) return error;
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t component = 0; component < 3; ++component) {
            const std::size_t at = i * 4 + 2 - component;
            if (at < got) palette->rgb[i * 3 + component] = static_cast<std::uint8_t>(table[at] >> 2);
        }
    }

    const std::size_t rowBytes = static_cast<std::size_t>(width);
    std::uint8_t* pixels = allocatePixels(rowBytes * static_cast<std::size_t>(height));
    if (!pixels) return errNoMemory;
    const std::size_t padBytes = (4 - rowBytes % 4) % 4;
    ErrorCode error = seekTo(&reader, std::int64_t{offset} + dataOffset);
    for (std::int64_t row = 0; row < height && !error; ++row) {
        const std::int64_t line = topDown ? row : height - 1 - row;
        std::uint8_t pad[3];
        error = readBytes(&reader, pixels + line * width, rowBytes);
        if (!error && padBytes) error = readBytes(&reader, pad, padBytes);
        if (std::feof(reader.file)) break;   // the rest keeps its zeros
    }
    return handOverPicture(picture, width, static_cast<std::int32_t>(height), pixels, error);
}

}  // namespace tolvin
