// The two picture formats of data.dat as the library reads them: run-length PCX (version 5,
// 8 bits, one plane, a 769-byte palette trailer) and uncompressed 8-bit BMP.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/databuild/indexed_image.h"

namespace databuild {

using Bytes = std::vector<std::uint8_t>;

constexpr int pcxHeaderSize = 128;
constexpr int pcxTrailerSize = 769;   // the marker 12, then 768 palette bytes

// The run-length data of the pixels as one continuous stream: runs go on across line ends,
// since the reader does not treat lines separately.
Bytes encodePcxRuns(const IndexedImage& image);

// A whole PCX chunk of exactly `length` bytes, zeros between the runs and the trailer.
// Throws when the runs do not fit. The second form takes the runs encodePcxRuns made.
Bytes writePcx(const IndexedImage& image, const DacPalette& palette, int length);
Bytes writePcx(const IndexedImage& image, const Bytes& runs, const DacPalette& palette, int length);

// An uncompressed bottom-up BMP: 54 header bytes, 1024 colour table bytes, padded rows.
Bytes writeBmp(const IndexedImage& image, const DacPalette& palette);
int bmpLength(int width, int height);

}  // namespace databuild
