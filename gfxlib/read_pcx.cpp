// SPDX-License-Identifier: MIT
// PCX pictures of 256 colours in one plane, occupying a chunk of a larger file.
#include <algorithm>
#include <cstring>

#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"

namespace tolvin {

namespace {
constexpr int headerBytes = 128;
constexpr int paletteBytes = 768;

// The run-length stream as one run of width x height pixels, lines not told apart. The end of
// the file stops it quietly; a read error gives its code.
ErrorCode decodeRuns(FileReader* reader, std::uint8_t* pixels, std::size_t total) {
    std::FILE* file = reader->file;
    std::size_t written = 0;
    while (written < total) {
        const int code = std::getc(file);
        if (code == EOF) break;
        if (code < 192) {
            pixels[written++] = static_cast<std::uint8_t>(code);
            continue;
        }
        const int value = std::getc(file);
        if (value == EOF) break;
        // A run past the end of the picture is cut there; a count of 0 writes nothing.
        const std::size_t run = std::min<std::size_t>(code & 63, total - written);
        std::memset(pixels + written, value, run);
        written += run;
    }
    return readError(reader);
}
}  // namespace

ErrorCode readPcx(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset,
                  std::int32_t size) {
    FileReader reader;
    if (ErrorCode error = openForReading(&reader, fileName)) return error;
    if (ErrorCode error = seekTo(&reader, offset)) return error;

    std::uint8_t header[headerBytes] = {};
    if (ErrorCode error = readBytes(&reader, header, sizeof header)) return error;
    if (header[0] != 10) return errNotPcx;
    if (header[1] != 5) return errBadPcxVersion;
    if (header[3] != 8 || header[65] != 1) return errNot256Colors;
    const std::int32_t width = littleEndian16(header + 8) - littleEndian16(header + 4) + 1;
    const std::int32_t height = littleEndian16(header + 10) - littleEndian16(header + 6) + 1;
    if (!plausiblePictureSize(width, height)) return errBadPictureSize;

    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* pixels = allocatePixels(total);
    if (!pixels) return errNoMemory;
    ErrorCode error = decodeRuns(&reader, pixels, total);

    // The palette is the chunk's last 768 bytes, whatever precedes them.
    std::uint8_t colours[paletteBytes];
    std::size_t got = 0;
    if (!error) error = seekTo(&reader, std::int64_t{offset} + size - paletteBytes);
    if (!error) error = readBytes(&reader, colours, sizeof colours, &got);
    if (!error) {
        shiftToDac(colours, got);
        std::memcpy(palette->rgb, colours, got);
    }
    return handOverPicture(picture, width, height, pixels, error);
}

}  // namespace tolvin
