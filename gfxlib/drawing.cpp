// SPDX-License-Identifier: MIT
#include "gfxlib/drawing.h"

#include <algorithm>

#include "gfxlib/screen.h"
#include "gfxlib/video.h"

namespace tolvin {

namespace {

// Writes the width x height block of source (rows sourcePitch bytes apart) at (x, y), cut to
// the clip rectangle, through pixel(value), which answers what to write, or -1 for nothing.
template <class Pixel>
void drawBlock(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int32_t sourcePitch,
               std::int32_t x, std::int32_t y, const Pixel& pixel) {
    if (!backBuffer || !source) return;
    // 64-bit bounds: a picture's corner may lie anywhere an int32 reaches.
    const std::int64_t left = std::max<std::int64_t>(x, clipLeft);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width - 1, clipRight);
    const std::int64_t top = std::max<std::int64_t>(y, clipTop);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height - 1, clipBottom);
    for (std::int64_t row = top; row <= bottom; ++row) {
        const std::uint8_t* from = source + (row - y) * sourcePitch;
        std::uint8_t* to = backBuffer + rowOffset[row];
        for (std::int64_t column = left; column <= right; ++column) {
            const int value = pixel(from[column - x]);
            if (value >= 0) to[column] = static_cast<std::uint8_t>(value);
        }
    }
}

}  // namespace

void drawText(const Font* font, std::int32_t x, std::int32_t y, const char* text, std::uint8_t colour) {
    if (!font || !font->glyphs || !text) return;
    const std::int32_t width = font->glyphWidth, height = font->glyphHeight;
    const std::int32_t glyphBytes = width * height;
    const bool oneBit = font->storage == 0;
    std::int64_t penX = x, penY = y;
    for (const char* at = text; *at; ++at) {
        const auto character = static_cast<unsigned char>(*at);
        if (character == '\n') {
            penX = x;
            penY += height;
            continue;
        }
        // A glyph wholly off the int32 plane is off the screen too.
        if (penX <= INT32_MAX && penY <= INT32_MAX) {
            drawBlock(font->glyphs + character * glyphBytes, width, height, width, static_cast<std::int32_t>(penX),
                      static_cast<std::int32_t>(penY),
                      [&](std::uint8_t value) { return value == 0 ? -1 : oneBit ? int{colour} : int{value}; });
        }
        penX += width;
    }
}

std::int32_t textWidth(const Font* font, const char* text) {
    if (!font || !text) return 0;
    std::int64_t widest = 0, line = 0;
    for (const char* at = text; *at; ++at) {
        line = *at == '\n' ? 0 : line + font->glyphWidth;
        widest = std::max(widest, line);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(widest, INT32_MAX));
}

void blitTransparent(const Picture* picture, std::int32_t x, std::int32_t y, std::uint8_t transparent) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    drawBlock(picture->pixels, picture->width, picture->height, picture->width, x, y,
              [transparent](std::uint8_t value) { return value == transparent ? -1 : int{value}; });
}

}  // namespace tolvin
