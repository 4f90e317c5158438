// SPDX-License-Identifier: MIT
// The picture and font readers against what their files say: the codes in the order the
// readers test them, the sizes, every pixel decoded independently here, the palettes in the
// DAC's range, and nothing changed or left allocated when a read fails.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"
#include "reader_checks.h"

using namespace tolvin;

namespace fuzz {
namespace {

std::string codeText(ErrorCode code) { return std::to_string(static_cast<int>(code)); }

// What every picture reader promises whatever the bytes: a failure leaves the Picture as it was
// and frees what it allocated; a success hands over exactly one block of width x height bytes.
void checkOutcome(const char* reader, ErrorCode code, ErrorCode expected, const Picture& picture,
                  long blocksAdded) {
    // Memory can run out on any file whose header passes, so errNoMemory is accepted there. A file
    // with a faulty header must get the code of its fault. A caller that cannot name one code
    // passes the returned code as the expected one, which leaves only the promises below to test.
    FUZZ_PROMISE(reader, code == expected || (code == errNoMemory && expected == 0),
                 "returned " + codeText(code) + " where the file asks for " + codeText(expected));
    if (code != 0) {
        // Codes below errVesaUnknown pass without a lookup; from there on each needs a message.
        FUZZ_PROMISE(reader, code < errVesaUnknown || errorMessage(code) != nullptr,
                     "failed with " + codeText(code) + ", a code without a message");
        FUZZ_PROMISE(reader, isUntouched(picture), "changed the Picture although it failed with " + codeText(code));
        FUZZ_PROMISE(reader, !allocationsCounted() || blocksAdded == 0,
                     "failed with " + codeText(code) + " and left " + std::to_string(blocksAdded) + " blocks allocated");
        return;
    }
    // Comes before the multiplication below, where a negative width or height would turn into a
    // huge unsigned number.
    FUZZ_PROMISE(reader, plausiblePictureSize(picture.width, picture.height),
                 "handed over a " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " picture");
    FUZZ_PROMISE(reader, picture.pixels != nullptr && !isUntouched(picture), "succeeded without pixels");
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // Has to hold before the callers compare pixels, since they read the block up to its last
    // byte.
    FUZZ_PROMISE(reader, wholeBlock(picture.pixels, count), "handed over a pixel block shorter than the picture");
    FUZZ_PROMISE(reader, !allocationsCounted() || blocksAdded == 1,
                 "succeeded and left " + std::to_string(blocksAdded) + " blocks allocated, not the pixels alone");
}

// Pixel by pixel against what the file says, without a copy of a picture that may be 256 MiB.
void expectPixel(const char* reader, const Picture& picture, std::size_t at, std::uint8_t value) {
    if (picture.pixels[at] == value) return;
    const auto width = static_cast<std::size_t>(picture.width);
    broken(reader, "pixel " + std::to_string(at % width) + ", line " + std::to_string(at / width) + " is " +
                       std::to_string(picture.pixels[at]) + ", the file says " + std::to_string(value));
}

// The callers run this before they look at the reader's code, so the range must hold after a
// failed read as well. The palette they pass in has to start within 0 to 63 for that. The inner
// test of the index keeps the message from reading at a negative one.
void checkPalette(const char* reader, const Palette& palette) {
    const int at = firstAbove63(palette);
    FUZZ_PROMISE(reader, at < 0,
                 "palette byte " + std::to_string(at) + " is " + std::to_string(at < 0 ? 0 : palette.rgb[at]) +
                     ", above the DAC's 63");
}

}  // namespace

void checkPcx(const std::uint8_t* data, std::size_t size) {
    const char* reader = "readPcx";
    // The length goes to readPcx as a signed 32-bit number, which cannot hold more than this.
    if (size > 0x7FFFFFFF) return;
    const auto header = [&](std::size_t at, int bytes) { return fieldLE(data, size, at, bytes); };
    // The header keeps the first and last column, both inside the picture: 0 and 319 make 320. In
    // 64 bits a last column before the first gives a negative width, 0 and 65535 making -65534,
    // which the size test below can turn down.
    const std::int64_t width = std::int64_t{header(8, 2)} - header(4, 2) + 1;
    const std::int64_t height = std::int64_t{header(10, 2)} - header(6, 2) + 1;
    ErrorCode expected = 0;
    // The order of these branches is part of the check: a file with a wrong first byte and a wrong
    // version must be refused for the first byte.
    if (header(0, 1) != 10) {
        expected = errNotPcx;
    } else if (header(1, 1) != 5) {
        expected = errBadPcxVersion;
    } else if (header(3, 1) != 8 || header(65, 1) != 1) {
        expected = errNot256Colors;
    } else if (!plausiblePictureSize(width, height)) {
        expected = errBadPictureSize;
    }

    Picture picture = untouchedPicture();
    Palette palette = sixBitPalette();
    // Counted right before and right after the call, so the difference is what the reader leaves
    // behind and not what the checks allocate.
    const long before = liveBlocks();
    const ErrorCode code = readPcx(asFile(data, size), &picture, &palette, 0, static_cast<std::int32_t>(size));
    const long added = liveBlocks() - before;
    checkPalette(reader, palette);
    if (expected == 0 && size < 768) {
        // The palette would start before the chunk: the seek there fails, with the platform's code.
        FUZZ_PROMISE(reader, code != 0, "read a palette from before the start of a chunk of " + std::to_string(size) + " bytes");
        // The exact code is left open here, so the returned one is passed as the expected one. The
        // untouched Picture and the freed blocks are still checked.
        checkOutcome(reader, code, code, picture, added);
        return;
    }
    checkOutcome(reader, code, expected, picture, added);
    // Nothing to free on this path: the checks above have shown that the Picture still holds what
    // it started with.
    if (code != 0) return;

    // One run-length stream over the whole picture, lines not told apart; runs cut at its end.
    const auto total = static_cast<std::size_t>(width * height);
    std::size_t written = 0;
    // The data begins behind the 128-byte header and is bounded by the file's end, not by the
    // palette. A stream too short for the picture therefore runs on into the last 768 bytes, and
    // those are decoded as pixels too.
    for (std::size_t at = 128; at < size && written < total;) {
        const std::uint8_t b = data[at++];
        // Below 192 a byte is one pixel. From 192 up its low six bits count how often the next
        // byte repeats: 197 followed by 7 is five pixels of 7. A count of 0, from byte 192, uses
        // up the value byte and writes nothing.
        if (b < 192) {
            expectPixel(reader, picture, written++, b);
            continue;
        }
        // A run byte at the very end has no value behind it and writes nothing, so the pixels
        // still open are expected to be 0.
        if (at >= size) break;
        const std::uint8_t value = data[at++];
        for (int n = b & 63; n > 0 && written < total; --n) expectPixel(reader, picture, written++, value);
    }
    while (written < total) expectPixel(reader, picture, written++, 0);
    for (int i = 0; i < 768; ++i) {
        // The subtraction cannot go below 0, as chunks under 768 bytes returned earlier. The shift
        // brings 0 to 255 down to 0 to 63, so 255 becomes 63.
        FUZZ_PROMISE(reader, palette.rgb[i] == data[size - 768 + i] >> 2,
                     "palette byte " + std::to_string(i) + " is not the chunk's last 768 bytes shifted by 2");
    }
    delete[] picture.pixels;
}

void checkBmp(const std::uint8_t* data, std::size_t size) {
    const char* reader = "readBmp";
    const auto header = [&](std::size_t at, int bytes) { return fieldLE(data, size, at, bytes); };
    const std::uint32_t dataOffset = header(10, 4);
    const std::int64_t width = static_cast<std::int32_t>(header(18, 4));
    // Signed in the file, then widened to 64 bits before the sign is turned, because -2147483648
    // has no positive counterpart in 32 bits.
    const std::int64_t storedHeight = static_cast<std::int32_t>(header(22, 4));
    const bool topDown = storedHeight < 0;
    const std::int64_t height = topDown ? -storedHeight : storedHeight;
    ErrorCode expected = 0;
    if (header(28, 2) != 8) {
        expected = errNot256Colors;
    } else if (header(30, 4) != 0) {
        expected = errBmpCompressed;
    } else if (!plausiblePictureSize(width, height)) {
        expected = errBadPictureSize;
    }

    Picture picture = untouchedPicture();
    // Kept unchanged so that the entries a short colour table does not reach can be compared with
    // what was there before the call.
    const Palette before = sixBitPalette();
    Palette palette = before;
    const long blocks = liveBlocks();
    const ErrorCode code = readBmp(asFile(data, size), &picture, &palette, 0);
    const long added = liveBlocks() - blocks;
    checkPalette(reader, palette);
    checkOutcome(reader, code, expected, picture, added);
    if (code != 0) return;

    // Rows of the file bottom line first unless the height is negative, each padded to 4 bytes;
    // what lies past the end of the file stays 0.
    const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
    // The stride rounds the width up to a multiple of 4: a width of 5 gives 8, and a width of 8
    // stays 8.
    for (std::int64_t row = 0; row < height; ++row) {
        const std::size_t start = dataOffset + static_cast<std::size_t>(row) * stride;
        const std::int64_t line = topDown ? row : height - 1 - row;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t at = start + static_cast<std::size_t>(x);
            expectPixel(reader, picture, static_cast<std::size_t>(line * width + x), at < size ? data[at] : 0);
        }
    }
    // Blue, green, red, reserved from byte 54; a table cut short leaves the rest as it was.
    for (int i = 0; i < 256; ++i) {
        for (int component = 0; component < 3; ++component) {
            // The file has blue first and the palette red first, so the component counts backwards
            // from the entry's third byte. Red, green and blue of entry 1 come from bytes 60, 59
            // and 58.
            const std::size_t at = 54 + static_cast<std::size_t>(i) * 4 + 2 - component;
            // Decided byte by byte, not by entry: a file of 60 bytes still supplies blue and green
            // of entry 1, while its red keeps the earlier value.
            const std::uint8_t want = at < size ? data[at] >> 2 : before.rgb[i * 3 + component];
            FUZZ_PROMISE(reader, palette.rgb[i * 3 + component] == want,
                         "palette entry " + std::to_string(i) + " is not the colour table's");
        }
    }
    delete[] picture.pixels;
}

void checkLbm(const std::uint8_t* data, std::size_t size) {
    const char* reader = "readLbm";
    // The size is tested first, so a short file fails the comparison instead of being read past
    // its end.
    const auto tagIs = [&](std::size_t at, const char* tag) { return size >= at + 4 && std::memcmp(data + at, tag, 4) == 0; };
    // Big-endian fields at fixed places: FORM, its length, the type, BMHD and its length take 20
    // bytes, so the header's own data starts at byte 20.
    const std::int64_t width = fieldBE(data, size, 20, 2);
    const std::int64_t height = fieldBE(data, size, 22, 2);
    ErrorCode expected = 0;
    if (!tagIs(0, "FORM")) {
        expected = errNotLbm;
    } else if (!tagIs(8, "PBM ") || !tagIs(12, "BMHD")) {
        expected = errBadLbm;
    } else if (fieldBE(data, size, 29, 1) != 0 || fieldBE(data, size, 30, 1) != 1) {
        // Masking and compression are tested before the number of planes, so a file wrong in both
        // ways gets errBadLbm and not errNot256Colors.
        expected = errBadLbm;
    } else if (fieldBE(data, size, 28, 1) != 8) {
        expected = errNot256Colors;
    } else if (!plausiblePictureSize(width, height)) {
        expected = errBadPictureSize;
    }

    Picture picture = untouchedPicture();
    Palette palette = sixBitPalette();
    const long blocks = liveBlocks();
    const ErrorCode code = readLbm(asFile(data, size), &picture, &palette);
    const long added = liveBlocks() - blocks;
    checkPalette(reader, palette);
    if (expected == 0) {
        // A header that passes leaves the chunks to decide: without both CMAP and BODY it is 142.
        FUZZ_PROMISE(reader, code == 0 || code == errBadLbm || code == errNoMemory,
                     "returned " + codeText(code) + " for a file whose header passes");
        checkOutcome(reader, code, code, picture, added);
    } else {
        checkOutcome(reader, code, expected, picture, added);
    }
    if (code != 0) return;
    // The pixels themselves are not decoded again here, unlike in the PCX and BMP checks. What is
    // compared is the size and the presence of the chunks.
    FUZZ_PROMISE(reader, picture.width == width && picture.height == height, "the picture's size is not the BMHD's");
    const auto holds = [&](const char* tag) {
        // Starts behind the 20 data bytes of the BMHD and looks at every offset without following
        // chunk lengths. A tag inside another chunk's data counts too, so this can only show that
        // a chunk is absent, not that it is well placed.
        for (std::size_t at = 40; at + 4 <= size; ++at) {
            if (std::memcmp(data + at, tag, 4) == 0) return true;
        }
        return false;
    };
    FUZZ_PROMISE(reader, holds("CMAP") && holds("BODY"), "succeeded on a file without both a CMAP and a BODY");
    delete[] picture.pixels;
}

void checkFont(const std::uint8_t* data, std::size_t size) {
    const char* reader = "readFont";
    const int width = static_cast<int>(fieldLE(data, size, 4, 1));
    const int height = static_cast<int>(fieldLE(data, size, 5, 1));
    const int storage = static_cast<int>(fieldLE(data, size, 6, 1));
    const bool hasPalette = fieldLE(data, size, 7, 1) == 1;
    ErrorCode expected = 0;
    // The size test comes first because comparing the tag reads four bytes.
    if (size < 4 || std::memcmp(data, "KFTT", 4) != 0) {
        expected = errNotKft;
    } else if (width == 0 || height == 0 || (storage == 0 && width % 8 != 0)) {
        // Storage 0 packs eight pixels into a byte, so its lines must fill whole bytes. A width of
        // 12 is refused there and accepted with storage 1.
        expected = errBadPictureSize;
    }

    Font font;
    // Marks that a failed read must leave alone: 77 in the three numbers and the address of a
    // local byte as the glyphs. That address is never freed, since the only delete[] comes after a
    // success has replaced it.
    font.glyphWidth = 77;
    font.glyphHeight = 77;
    font.storage = 77;
    std::uint8_t sentinel = 0;
    font.glyphs = &sentinel;
    const Palette before = sixBitPalette();
    Palette palette = before;
    const long blocks = liveBlocks();
    const ErrorCode code = readFont(asFile(data, size), &font, &palette);
    const long added = liveBlocks() - blocks;
    FUZZ_PROMISE(reader, code == expected || (code == errNoMemory && expected == 0),
                 "returned " + codeText(code) + " where the file asks for " + codeText(expected));
    if (code != 0) {
        FUZZ_PROMISE(reader, font.glyphWidth == 77 && font.glyphHeight == 77 && font.storage == 77 && font.glyphs == &sentinel,
                     "changed the Font although it failed");
        FUZZ_PROMISE(reader, !allocationsCounted() || added == 0, "failed and left blocks allocated");
        return;
    }
    FUZZ_PROMISE(reader, font.glyphWidth == width && font.glyphHeight == height && font.storage == storage,
                 "the Font's sizes are not the header's");
    FUZZ_PROMISE(reader, !allocationsCounted() || added == 1, "succeeded and left more than the glyphs allocated");

    // Glyph data of the present characters in order from byte 40, then the palette unshifted;
    // what lies past the end of the file is 0.
    const std::size_t glyphBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Bytes one character takes in the file. At 8 x 16 that is 16 with storage 0 and 128 with
    // storage 1. Any other storage counts as having no glyph data, so the comparison of glyphs is
    // skipped and the palette is expected at byte 40.
    const std::size_t stored = storage == 0 ? glyphBytes / 8 : storage == 1 ? glyphBytes : 0;
    std::vector<std::uint8_t> glyphs(256 * glyphBytes, 0);
    std::vector<std::uint8_t> file(stored);
    std::size_t at = 40;
    const auto byteAt = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    for (int c = 0; c < 256 && stored > 0; ++c) {
        // One presence bit per character from byte 8, highest bit first: character 65 is bit 64 of
        // byte 16. An absent character takes no room in the file, so the position stays put and
        // its glyph stays 0.
        if (!(byteAt(8 + c / 8) & (128 >> (c % 8)))) continue;
        for (std::size_t i = 0; i < stored; ++i) file[i] = byteAt(at + i);
        // Once the loop is done this position is where the palette begins.
        at += stored;
        std::uint8_t* glyph = glyphs.data() + static_cast<std::size_t>(c) * glyphBytes;
        if (storage == 1) {
            std::memcpy(glyph, file.data(), glyphBytes);
            continue;
        }
        // Unpacks to one byte per pixel, 0 or 1. Counting bits straight through the glyph works
        // because the width is a multiple of 8, so each line starts on a new byte.
        for (std::size_t i = 0; i < glyphBytes; ++i) glyph[i] = (file[i / 8] & (128 >> (i % 8))) ? 1 : 0;
    }
    if (stored > 0 && std::memcmp(font.glyphs, glyphs.data(), glyphs.size()) != 0) {
        // This search needs no bound, because memcmp has already found a difference.
        std::size_t i = 0;
        while (font.glyphs[i] == glyphs[i]) ++i;
        broken(reader, "glyph " + std::to_string(i / glyphBytes) + " byte " + std::to_string(i % glyphBytes) +
                           " is " + std::to_string(font.glyphs[i]) + ", the file says " + std::to_string(glyphs[i]));
    }
    for (int i = 0; i < 768 && hasPalette; ++i) {
        // Taken as stored, without the shift by 2 of the picture formats, and not held to 63. A
        // file that ends early leaves the remaining bytes at their earlier values.
        const std::uint8_t want = at + i < size ? data[at + i] : before.rgb[i];
        FUZZ_PROMISE(reader, palette.rgb[i] == want, "palette byte " + std::to_string(i) + " is not the file's");
    }
    if (!hasPalette) {
        FUZZ_PROMISE(reader, std::memcmp(palette.rgb, before.rgb, 768) == 0, "wrote a palette the file does not have");
    }
    delete[] font.glyphs;
}

}  // namespace fuzz
