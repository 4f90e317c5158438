// Picture, palette and font readers. Each opens the file itself and returns an ErrorCode.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

ErrorCode readBmp(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset);
ErrorCode readPcx(const char* fileName, Picture* picture, Palette* palette, std::int32_t offset,
                  std::int32_t size);
ErrorCode readLbm(const char* fileName, Picture* picture, Palette* palette);
ErrorCode readRaw(const char* fileName, Picture* picture, std::int32_t width, std::int32_t height);
ErrorCode readFont(const char* fileName, Font* font, Palette* palette);
