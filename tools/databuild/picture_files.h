// SPDX-License-Identifier: MIT
// The two picture formats of data.dat, written so that both the library and common image
// programs read them: run-length PCX (version 5, 8 bits, one plane, a 769-byte palette trailer)
// and uncompressed 8-bit BMP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/databuild/indexed_image.h"

namespace databuild {

using Bytes = std::vector<std::uint8_t>;

constexpr int pcxHeaderSize = 128;
constexpr int pcxTrailerSize = 769;   // the marker 12, then 768 palette bytes

// The pixels coded line by line, as the format has it: a run never goes on past the end of a
// line, so programs that decode a line at a time read the same pixels as the library's reader,
// which takes the data as one stream. The shortest coding: each line's longest runs.
Bytes encodePcxRuns(const IndexedImage& image);

// The same pixels coded in exactly `length` bytes: runs are split, and lone pixels coded as
// runs of one, until the length is met. Any length from the shortest
// coding up to two bytes a pixel can be met, except that a picture with no pixel below 192 has
// only two-byte runs and so only lengths of the shortest's parity. Throws for any other length.
Bytes encodePcxRuns(const IndexedImage& image, std::size_t length);

// A whole PCX chunk of exactly `length` bytes whose runs fill the room between the header and
// the palette trailer, so that the trailer follows the picture's data directly, where programs
// that open the file look for it. Throws when no coding of the picture has that length, and for
// an odd width: the format pads such lines to an even length, and the library's reader, which
// takes lines without gaps, would misread the pad bytes.
Bytes writePcx(const IndexedImage& image, const DacPalette& palette, int length);

// An uncompressed bottom-up BMP: 54 header bytes, 1024 colour table bytes, padded rows.
Bytes writeBmp(const IndexedImage& image, const DacPalette& palette);
int bmpLength(int width, int height);

}  // namespace databuild
