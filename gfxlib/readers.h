// Picture, palette and font readers. Each opens the file itself and returns an ErrorCode.
//
// A missing file gives errFileNotFound, a failed open or read the platform's error number; a
// file that ends early is not an error, and what it does not cover keeps its zeros (pixels) or
// what the destination held (palettes). A width or height of 0, below 0 or above 16384 gives
// errBadPictureSize, and no run in a file can write outside the picture. On any failure the
// Picture or Font is left as it was and nothing stays allocated; on success the caller owns
// the new[] memory. A BMP with a negative height is stored top line first and read as such.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

ErrorCode readBmp(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset);
ErrorCode readPcx(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset,
                  std::int32_t size);
ErrorCode readLbm(const char* fileName, Picture* picture, Palette* palette);
ErrorCode readRaw(const char* fileName, Picture* picture, std::int32_t width, std::int32_t height);
ErrorCode readFont(const char* fileName, Font* font, Palette* palette);
