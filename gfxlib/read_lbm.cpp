// SPDX-License-Identifier: MIT
// IFF pictures of the PBM kind: chunky 8-bit pixels, ByteRun1-packed, big-endian fields.
#include <algorithm>
#include <cstring>

#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"

namespace tolvin {

namespace {

// Decodes an IFF PBM picture into 8-bit pixels and a 6-bit palette. readLbm checks the form and
// the BMHD, which must come first, allocates the pixels, then walks the remaining chunks: CMAP
// goes into the caller's palette, BODY through ChunkBytes into decodeByteRun. Once the pixels
// exist, a failure leaves the loop by break instead of returning, so that handOverPicture settles
// who owns the buffer.
constexpr int paletteBytes = 768;

// The bytes of one chunk, handed out one by one; -1 past the chunk's end or the file's.
struct ChunkBytes {
    std::FILE* file;
    std::int64_t left;

    int next() {
        if (left <= 0) return -1;
        --left;
        const int byte = std::getc(file);
        return byte == EOF ? -1 : byte;
    }
};

// ByteRun1 until the picture is full or the chunk ends; runs past the picture are cut.
void decodeByteRun(ChunkBytes* body, std::uint8_t* pixels, std::size_t total) {
    std::size_t written = 0;
    while (written < total) {
        const int control = body->next();
        if (control < 0) return;
        // Read as a signed byte: 2 copies the next 3 bytes, 254 becomes -2 and repeats the next
        // byte 3 times, and 128 becomes -128, which writes nothing.
        const int count = control < 128 ? control : control - 256;
        if (count >= 0) {
            for (int i = 0; i <= count && written < total; ++i) {
                const int byte = body->next();
                if (byte < 0) return;
                pixels[written++] = static_cast<std::uint8_t>(byte);
            }
        } else if (count != -128) {
            const int byte = body->next();
            if (byte < 0) return;
            const std::size_t run = std::min<std::size_t>(1 - count, total - written);
            std::memset(pixels + written, byte, run);
            written += run;
        }
    }
}

}  // namespace

ErrorCode readLbm(const char* fileName, Picture* picture, Palette* palette) {
    FileReader reader;
    if (ErrorCode error = openForReading(&reader, fileName)) return error;
    ErrorCode error = 0;
    const std::int64_t length = fileLength(&reader, &error);
    if (error) return error;

    std::uint8_t form[12] = {};
    if ((error = readBytes(&reader, form, sizeof form))) return error;
    if (std::memcmp(form, "FORM", 4) != 0) return errNotLbm;
    if (std::memcmp(form + 8, "PBM ", 4) != 0) return errBadLbm;

    std::uint8_t bitmapHeader[28] = {};
    if ((error = readBytes(&reader, bitmapHeader, sizeof bitmapHeader))) return error;
    if (std::memcmp(bitmapHeader, "BMHD", 4) != 0) return errBadLbm;
    // Offsets count from the chunk's name: 8 bytes of name and length come before the BMHD fields.
    const std::int32_t width = bigEndian16(bitmapHeader + 8);
    const std::int32_t height = bigEndian16(bitmapHeader + 10);
    const std::uint8_t planes = bitmapHeader[16];
    const std::uint8_t masking = bitmapHeader[17];
    const std::uint8_t compression = bitmapHeader[18];
    if (masking != 0 || compression != 1) return errBadLbm;
    if (planes != 8) return errNot256Colors;
    if (!plausiblePictureSize(width, height)) return errBadPictureSize;

    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* pixels = allocatePixels(total);
    if (!pixels) return errNoMemory;

    // The chunks after the header, in any order, until both the colour map and the body are in.
    bool haveColours = false;
    bool haveBody = false;
    std::int64_t position = 12 + 28;
    while (!error && position < length && !(haveColours && haveBody)) {
        std::uint8_t chunk[8] = {};
        std::size_t got = 0;
        // Seeking to an absolute position makes it irrelevant how much of the previous chunk was
        // consumed, since decodeByteRun may stop before the chunk ends.
        if ((error = seekTo(&reader, position)) || (error = readBytes(&reader, chunk, sizeof chunk, &got))) break;
        // Fewer than 8 bytes left is no read error; the check after the loop turns it into
        // errBadLbm if a needed chunk is still missing.
        if (got < sizeof chunk) break;
        const std::int64_t chunkLength = bigEndian32(chunk + 4);
        if (std::memcmp(chunk, "CMAP", 4) == 0) {
            std::uint8_t colours[paletteBytes];
            const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(chunkLength, paletteBytes));
            if ((error = readBytes(&reader, colours, wanted, &got))) break;
            shiftToDac(colours, got);
            // A map of fewer than 256 colours leaves the later palette entries as they were. The
            // palette is already changed if the body then fails.
            std::memcpy(palette->rgb, colours, got);
            haveColours = true;
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            ChunkBytes body{reader.file, chunkLength};
            decodeByteRun(&body, pixels, total);
            // next gives -1 for a read error as well as for the end of the data, so the file has
            // to be asked which it was. A body that merely ends early is accepted, and its
            // uncovered pixels stay 0.
            if ((error = readError(&reader))) break;
            haveBody = true;
        }
        // Chunks are padded to an even length.
        position += 8 + chunkLength + (chunkLength & 1);
    }
    if (!error && !(haveColours && haveBody)) error = errBadLbm;
    return handOverPicture(picture, width, height, pixels, error);
}

}  // namespace tolvin
