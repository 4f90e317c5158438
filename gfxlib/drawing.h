// SPDX-License-Identifier: MIT
/// @file
/// Text and sprites on the back buffer: lines of a KFT font (readFont) and pictures with a
/// transparent colour, both cut to the clip rectangle (screen.h). Nothing is drawn before
/// videoInit, or for a font or picture without pixels.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Writes text with its top-left corner at (x, y): each byte is the glyph of that character,
/// placed glyphWidth pixels after the one before; "\n" starts the next line glyphHeight pixels
/// lower at x. A one-bit font (storage 0) sets its glyphs' pixels to colour; a byte font
/// (storage 1) writes its glyphs' own palette indices. Glyph pixels of 0 leave the back buffer
/// as it was.
void drawText(const Font* font, std::int32_t x, std::int32_t y, const char* text, std::uint8_t colour);

/// The width in pixels of the longest line of text in font (0 for no text or no font).
std::int32_t textWidth(const Font* font, const char* text);

/// Copies picture to (x, y), its top-left corner, leaving the back buffer as it was wherever the
/// picture holds transparent: a sprite over whatever was drawn before.
void blitTransparent(const Picture* picture, std::int32_t x, std::int32_t y, std::uint8_t transparent);

}  // namespace tolvin
