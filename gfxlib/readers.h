// SPDX-License-Identifier: MIT
/// @file
/// Picture, palette and font readers. Each opens the file itself and returns an ErrorCode.
///
/// A missing file gives errFileNotFound, a failed open or read the platform's error number; a
/// file that ends early is not an error, and what it does not cover keeps its zeros (pixels) or
/// what the destination held (palettes). A width or height of 0, below 0 or above 16384 gives
/// errBadPictureSize, and no run in a file can write outside the picture. On any failure the
/// Picture or Font is left as it was and nothing stays allocated; on success the caller owns
/// the new[] memory. A BMP with a negative height is stored top line first and read as such.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Reads an uncompressed 8-bit BMP that starts offset bytes into the file (0 for a file of its
/// own): the picture and its 256-colour palette (components shifted down to 6 bits).
/// The file's signature is not checked (the format leaves errNotBmp unused here).
/// @return 0; errBmpCompressed, errNot256Colors or errBadPictureSize for a picture it cannot
///         read, errNoMemory, or the platform's error (errFileNotFound when missing).
[[nodiscard]] ErrorCode readBmp(const char* fileName, Picture* picture, Palette* palette,
                                std::int32_t offset);
/// Reads a 256-colour PCX (version 5, run-length coded) that starts offset bytes into the
/// file and is size bytes long, the palette being its last 768 bytes.
/// @return 0; errNotPcx, errBadPcxVersion, errNot256Colors or errBadPictureSize for a file
///         it cannot read, errNoMemory, or the platform's error.
[[nodiscard]] ErrorCode readPcx(const char* fileName, Picture* picture, Palette* palette,
                                std::int32_t offset, std::int32_t size);
/// Reads a whole IFF PBM ("LBM") file: its BMHD size, CMAP palette and BODY pixels.
/// @return 0; errNotLbm, errBadLbm or errNot256Colors for a file it cannot read,
///         errBadPictureSize, errNoMemory, or the platform's error.
[[nodiscard]] ErrorCode readLbm(const char* fileName, Picture* picture, Palette* palette);
/// Reads width x height raw palette indices from the start of a file (no header, no palette).
/// @return 0; errBadPictureSize, errNoMemory, or the platform's error.
[[nodiscard]] ErrorCode readRaw(const char* fileName, Picture* picture, std::int32_t width,
                                std::int32_t height);
/// Reads a bitmap font of the library's KFT format: 256 glyphs and a palette.
/// @return 0; errNotKft for a file of another format, errBadPictureSize, errNoMemory, or
///         the platform's error.
[[nodiscard]] ErrorCode readFont(const char* fileName, Font* font, Palette* palette);

}  // namespace tolvin
