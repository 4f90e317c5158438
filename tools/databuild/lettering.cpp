// SPDX-License-Identifier: MIT
#include "tools/databuild/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace databuild {
namespace {

// Owns the library and the face; closes both on every path.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeTypeFace(const std::string& file) {
        if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            // The destructor does not run for an object whose constructor throws, so the library
            // is closed by hand here.
            FT_Done_FreeType(library);
            throw std::runtime_error("cannot read the font " + file);
        }
    }
    ~FreeTypeFace() {
        // The face goes first: closing the library also frees the faces it still holds, and the
        // face would then be closed twice.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // A copy would close the same face and library a second time.
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

}  // namespace

float Mask::at(int x, int y) const {
    // Reading 0 beyond the edges lets the filters below run their windows over the border without
    // tests of their own.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return value[static_cast<std::size_t>(y) * width + x];
}

Mask makeMask(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.value.assign(static_cast<std::size_t>(width) * height, 0.0f);
    return mask;
}

namespace {

// Glyph coverage for renderText, or, `pixels` set, the hinted one-bit glyphs of renderPixelText.
Mask renderGlyphs(const std::string& fontFile, int pixelSize, const std::string& text, int tracking, bool pixels) {
    FreeTypeFace ft(fontFile);
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        throw std::runtime_error("cannot set " + fontFile + " to " + std::to_string(pixelSize) + " pixels");
    }
    const bool kerning = FT_HAS_KERNING(ft.face);

    // First pass: place the glyphs on a generous canvas; second: crop to the ink.
    const int canvasW = pixelSize * static_cast<int>(text.size() + 2) + tracking * static_cast<int>(text.size());
    const int canvasH = pixelSize * 3;
    Mask canvas = makeMask(canvasW, canvasH);
    // Starting half an em in keeps a first letter that reaches left of its origin on the canvas.
    int penX = pixelSize / 2;
    // Leaves two ems above the baseline and one below: at size 20 the canvas has 60 rows and the
    // baseline is row 40.
    const int baseline = pixelSize * 2;
    // Glyph 0 is the font's missing glyph; as the starting value it also keeps kerning off for the
    // first letter.
    FT_UInt previous = 0;
    for (unsigned char c : text) {
        // Each byte is looked up as a character code of its own, so the text has to keep to
        // one-byte codes: a UTF-8 letter of two bytes would give two glyphs.
        const FT_UInt glyph = FT_Get_Char_Index(ft.face, c);
        if (kerning && previous && glyph) {
            FT_Vector delta;
            FT_Get_Kerning(ft.face, previous, glyph, FT_KERNING_DEFAULT, &delta);
            // FreeType gives kerning and advances in 64ths of a pixel, so the shift by 6 yields
            // whole pixels: -128 moves the pen 2 pixels back.
            penX += static_cast<int>(delta.x >> 6);
        }
        if (FT_Load_Glyph(ft.face, glyph, pixels ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO : FT_LOAD_RENDER) != 0) {
            throw std::runtime_error("cannot render the letter '" + std::string(1, static_cast<char>(c)) + "' of " +
                                     fontFile);
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = penX + slot->bitmap_left + static_cast<int>(col);
                // bitmap_top counts upwards from the baseline while rows count down: with the
                // baseline at 40 and a top of 15, the glyph's first row lands on row 25.
                const int y = baseline - slot->bitmap_top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= canvasW || y >= canvasH) continue;
                float& v = canvas.value[static_cast<std::size_t>(y) * canvasW + x];
                // A one-bit bitmap packs eight pixels a byte, the leftmost in the highest bit:
                // column 10 is bit 7 - 2 = 5 of byte 1. A grey one has a byte a pixel, scaled here
                // to 0..1.
                const float cover = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                        ? static_cast<float>((bitmap.buffer[row * bitmap.pitch + col / 8] >> (7 - col % 8)) & 1)
                                        : bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
                // Boxes of neighbouring letters may overlap; the larger value keeps the blank part
                // of one from erasing the ink of the other.
                v = std::max(v, cover);
            }
        }
        penX += static_cast<int>(slot->advance.x >> 6) + tracking;
        previous = glyph;
    }
    // The bounds start inside out, so the first pixel of ink sets all four, and x1 still at -1
    // means that there was none.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < canvasH; ++y)
        for (int x = 0; x < canvasW; ++x)
            if (canvas.at(x, y) > 0.0f) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // Text without ink, such as a space or an empty string, gives one blank pixel, so callers get
    // no mask of zero size.
    if (x1 < 0) return makeMask(1, 1);
    // Both bounds are inclusive, hence the 1: ink in columns 3 to 7 is 5 wide.
    Mask out = makeMask(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.value[static_cast<std::size_t>(y) * out.width + x] = canvas.at(x + x0, y + y0);
    return out;
}

}  // namespace

Mask renderText(const std::string& fontFile, int pixelSize, const std::string& text, int tracking) {
    return renderGlyphs(fontFile, pixelSize, text, tracking, false);
}

Mask renderPixelText(const std::string& fontFile, int pixelSize, const std::string& text, int tracking) {
    return renderGlyphs(fontFile, pixelSize, text, tracking, true);
}

namespace {

// Whether the 2 x 2 block with its top-left corner at (x, y) is all ink (or all blank).
bool blockIs(const Mask& m, int x, int y, bool ink) {
    // Pixels outside the mask read as blank, so a blank block may reach over the edge but a block
    // of ink may not.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if ((m.at(x + dx, y + dy) > 0.5f) != ink) return false;
    return true;
}

// Keeps the pixels of `ink` (or of the blank) that some 2 x 2 block of their kind covers; the
// others turn over.
Mask keepCovered(const Mask& m, bool ink) {
    // Tests read `m` and changes go to the copy, so a pixel already turned over does not affect
    // the next one's test.
    Mask out = m;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            if ((m.at(x, y) > 0.5f) != ink) continue;
            // A pixel lies in four 2 x 2 blocks; these have it at the bottom right, bottom left,
            // top right and top left in turn.
            const bool covered = blockIs(m, x - 1, y - 1, ink) || blockIs(m, x, y - 1, ink) || blockIs(m, x - 1, y, ink) ||
                                 blockIs(m, x, y, ink);
            if (!covered) out.value[static_cast<std::size_t>(y) * m.width + x] = ink ? 0.0f : 1.0f;
        }
    return out;
}

}  // namespace

Mask twoByTwo(const Mask& mask) {
    // A pixel of ink alone across or down is a stub, a blank one a crack: each pass turns the
    // ones of one kind over, which may leave a lone pixel of the other, so until neither has any.
    Mask m = mask;
    for (int pass = 0; pass < 8; ++pass) {
        // Cracks are filled before stubs are removed, so a thin stroke beside a thin crack can
        // grow into a block and stay instead of being wiped out.
        const Mask next = keepCovered(keepCovered(m, false), true);
        if (next.value == m.value) return m;
        m = next;
    }
    return m;
}

void stamp(Mask* target, const Mask& source, int x, int y) {
    for (int j = 0; j < source.height; ++j)
        for (int i = 0; i < source.width; ++i) {
            const int tx = x + i, ty = y + j;
            // The source may hang over any edge, also from a negative position; what falls outside
            // is dropped.
            if (tx < 0 || ty < 0 || tx >= target->width || ty >= target->height) continue;
            float& v = target->value[static_cast<std::size_t>(ty) * target->width + tx];
            v = std::max(v, source.at(i, j));
        }
}

namespace {

Mask boxPass(const Mask& in, int radius, bool horizontal) {
    Mask out = makeMask(in.width, in.height);
    // Divides by the full window even at the border, where the outside adds 0, so ink fades there:
    // in a mask of all ones, radius 1 leaves 2/3 in the first column of a horizontal pass.
    const float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += horizontal ? in.at(x + k, y) : in.at(x, y + k);
            out.value[static_cast<std::size_t>(y) * in.width + x] = sum * scale;
        }
    return out;
}

}  // namespace

Mask blur(const Mask& mask, int radius) {
    Mask m = mask;
    if (radius <= 0) return m;
    // A row pass followed by a column pass equals one square box at less cost: radius 4 reads 9 +
    // 9 values a pixel instead of 81. Three rounds spread ink up to 3 * radius pixels, and the
    // mask does not grow, so a glow needs that much margin.
    for (int pass = 0; pass < 3; ++pass) m = boxPass(boxPass(m, radius, true), radius, false);
    return m;
}

Mask dilate(const Mask& mask, int radius) {
    // The result keeps the mask's size, so ink that would grow past an edge is cut off there.
    Mask out = makeMask(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            // Takes the largest value within a disc: at radius 2 the offset (1, 1) counts, as 2 <=
            // 4, but (2, 1) does not, as 5 > 4.
            float v = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius) v = std::max(v, mask.at(x + dx, y + dy));
            out.value[static_cast<std::size_t>(y) * mask.width + x] = v;
        }
    return out;
}

Mask resizeWidth(const Mask& mask, int width) {
    if (width <= 0) throw std::invalid_argument("resizeWidth: a width of at least 1");
    Mask out = makeMask(width, mask.height);
    // Source columns to one new column: from 10 to 4 it is 2.5, so new column 1 covers 2.5 to 5,
    // half of column 2 and all of 3 and 4.
    const double scale = static_cast<double>(mask.width) / width;
    for (int x = 0; x < width; ++x) {
        // Column x covers source columns [x0, x1); partly covered columns count in part.
        const double x0 = x * scale, x1 = (x + 1) * scale;
        for (int y = 0; y < mask.height; ++y) {
            double sum = 0;
            // The second bound matters for the last column, where rounding may push x1 slightly
            // past the mask's width.
            for (int c = static_cast<int>(x0); c < x1 && c < mask.width; ++c) {
                const double cover = std::min<double>(c + 1, x1) - std::max<double>(c, x0);
                sum += cover * mask.at(c, y);
            }
            // Dividing by the span makes this an average, so values stay in the mask's range when
            // narrowing and when widening.
            out.value[static_cast<std::size_t>(y) * width + x] = static_cast<float>(sum / (x1 - x0));
        }
    }
    return out;
}

}  // namespace databuild
