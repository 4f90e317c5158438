// SPDX-License-Identifier: MIT
#include "tools/databuild/panel_font.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace databuild {

namespace {

// A point of a stroke: x in texels (the pen's left edge), y in sixths of the capitals' height
// (0 their top, 6 the baseline; small letters stand from 2 to 6).
struct Point {
    float x, y;
};
using Stroke = std::vector<Point>;

struct Glyph {
    char letter;
    std::vector<Stroke> strokes;
};

// Square letters with their corners cut, in the manner of a display's segments, drawn on a
// grid whose stems stand at columns 0 and 6 (the pen spreads the columns to the stems and
// counters a line is set with); M, N and W wider, their slants two columns from the stems
// beside them, and every slant steep enough that a row of it overlaps the next.
const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> table = {
        {'A', {{{0, 6}, {0, 1}, {1, 0}, {5, 0}, {6, 1}, {6, 6}}, {{0, 3.5f}, {6, 3.5f}}}},
        {'B', {{{0, 0}, {5, 0}, {6, 1}, {6, 2}, {5, 3}, {0, 3}}, {{5, 3}, {6, 4}, {6, 5}, {5, 6}, {0, 6}, {0, 0}}}},
        {'C', {{{6, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {6, 6}}}},
        {'D', {{{0, 0}, {5, 0}, {6, 1}, {6, 5}, {5, 6}, {0, 6}, {0, 0}}}},
        {'E', {{{6, 0}, {0, 0}, {0, 6}, {6, 6}}, {{0, 3}, {4, 3}}}},
        {'F', {{{6, 0}, {0, 0}, {0, 6}}, {{0, 3}, {4, 3}}}},
        {'G', {{{6, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {6, 6}, {6, 3.5f}, {3, 3.5f}}}},
        {'H', {{{0, 0}, {0, 6}}, {{6, 0}, {6, 6}}, {{0, 3}, {6, 3}}}},
        {'I', {{{0, 0}, {0, 6}}}},
        {'K', {{{0, 0}, {0, 6}}, {{5, 0}, {2, 3}, {5, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {6, 6}}}},
        {'M', {{{0, 6}, {0, 0}}, {{10, 0}, {10, 6}}, {{2, 0}, {5, 5}, {8, 0}}}},
        {'N', {{{0, 6}, {0, 0}}, {{8, 0}, {8, 6}}, {{2, 0}, {6, 6}}}},
        {'O', {{{1, 0}, {5, 0}, {6, 1}, {6, 5}, {5, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'P', {{{0, 6}, {0, 0}, {5, 0}, {6, 1}, {6, 2.5f}, {5, 3.5f}, {0, 3.5f}}}},
        {'R', {{{0, 6}, {0, 0}, {5, 0}, {6, 1}, {6, 2}, {5, 3}, {0, 3}}, {{3, 3}, {6, 6}}}},
        {'S', {{{6, 0}, {1, 0}, {0, 1}, {0, 2}, {1, 3}, {5, 3}, {6, 4}, {6, 5}, {5, 6}, {0, 6}}}},
        {'T', {{{0, 0}, {6, 0}}, {{3, 0}, {3, 6}}}},
        {'U', {{{0, 0}, {0, 5}, {1, 6}, {5, 6}, {6, 5}, {6, 0}}}},
        {'V', {{{0, 0}, {3, 6}}, {{6, 0}, {3, 6}}}},
        {'W', {{{0, 0}, {0, 6}}, {{10, 0}, {10, 6}}, {{2, 6}, {5, 1}, {8, 6}}}},
        {'X', {{{0, 0}, {6, 6}}, {{6, 0}, {0, 6}}}},
        {'Y', {{{0, 0}, {3, 3}}, {{6, 0}, {3, 3}}, {{3, 3}, {3, 6}}}},
        {'Z', {{{0, 0}, {6, 0}}, {{5.5f, 0.5f}, {0.5f, 5.5f}}, {{0, 6}, {6, 6}}}},
        {'0', {{{1, 0}, {5, 0}, {6, 1}, {6, 5}, {5, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'1', {{{0, 1.5f}, {2, 0}}, {{2, 0}, {2, 6}}}},
        {'m', {{{0, 2}, {0, 6}}, {{0, 2}, {8, 2}, {9, 3}, {9, 6}}, {{4.5f, 2}, {4.5f, 6}}}},
        {'n', {{{0, 2}, {0, 6}}, {{0, 2}, {5, 2}, {6, 3}, {6, 6}}}},
        {'i', {{{0, 3}, {0, 6}}, {{0, 0}, {0, 0.5f}}}},
        {'r', {{{0, 2}, {0, 6}}, {{0, 3}, {1, 2}, {5, 2}}}},
        {'e', {{{6, 6}, {1, 6}, {0, 5}, {0, 3}, {1, 2}, {5, 2}, {6, 3}, {6, 4}, {0, 4}}}},
    };
    return table;
}

const Glyph& glyphFor(char c) {
    for (const Glyph& g : glyphs())
        if (g.letter == c) return g;
    throw std::runtime_error(std::string("the panel's letters have no '") + c + "'");
}

// The text as drawn: a word that mixes cases (the group's and the coder's names) as it is
// written, any other in capitals.
std::string shownText(const std::string& text) {
    std::string out = text;
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find(' ', start);
        if (end == std::string::npos) end = out.size();
        bool upper = false, lower = false;
        for (std::size_t i = start; i < end; ++i) upper |= out[i] >= 'A' && out[i] <= 'Z', lower |= out[i] >= 'a' && out[i] <= 'z';
        if (!(upper && lower))
            for (std::size_t i = start; i < end; ++i)
                if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        start = end + 1;
    }
    return out;
}

// How a row is drawn: sixths of the height `row` texels tall, stems `stem` texels wide, and
// the letters' columns stretched by `spread` so that counters are `counter` texels across.
struct Pen {
    float row, spread;
    int stem;
};

Pen penFor(int cap, int stem, int counter) {
    return {static_cast<float>(cap - 2) / 6, static_cast<float>(stem + counter) / 6, stem};
}

// The pen's width along a segment: the stem's, or a texel more along a slant that steps
// sideways more than 0.65 of a texel a row, so that its rows still overlap by the stem's width.
int penWidth(const Point& a, const Point& b, const Pen& pen) {
    const float rows = std::fabs(b.y - a.y) * pen.row, across = std::fabs(b.x - a.x) * pen.spread;
    return across > 1.5f && across > 0.65f * rows ? pen.stem + 1 : pen.stem;
}

int column(float x, const Pen& pen) {
    return static_cast<int>(std::floor(x * pen.spread + 0.5f));
}

int glyphWidth(const Glyph& g, const Pen& pen) {
    int width = 0;
    for (const Stroke& s : g.strokes)
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            width = std::max(width, column(std::max(s[i].x, s[i + 1].x), pen) + penWidth(s[i], s[i + 1], pen));
    return width;
}

}  // namespace

Mask renderPanelText(const std::string& text, int cap, int stem, int counter, int tracking) {
    if (cap < panelFontMinimumCap) throw std::invalid_argument("panel letters need capitals of 12 texels or more");
    if (stem < 2 || counter < 3 || tracking < 2)
        throw std::invalid_argument("panel letters need stems and gaps of two texels or more, counters of three");
    // Rows of a sixth of the height, so that the pen's two rows at y = 6 end on the last one.
    const Pen pen = penFor(cap, stem, counter);
    std::vector<const Glyph*> letters;
    int width = 0;
    for (char c : shownText(text)) {
        if (c == ' ') {
            letters.push_back(nullptr);
            width += panelFontSpace;
            continue;
        }
        letters.push_back(&glyphFor(c));
        width += glyphWidth(*letters.back(), pen) + tracking;
    }
    Mask out = makeMask(std::max(1, width), cap);
    int left = 0;
    for (const Glyph* g : letters) {
        if (g == nullptr) {
            left += panelFontSpace;
            continue;
        }
        for (const Stroke& s : g->strokes) {
            for (std::size_t i = 0; i + 1 < s.size(); ++i) {
                const Point a = s[i], b = s[i + 1];
                const int across = penWidth(a, b, pen);
                const float rows = std::fabs(b.y - a.y) * pen.row, columns = std::fabs(b.x - a.x) * pen.spread;
                const int steps = static_cast<int>(std::ceil(4 * std::max(rows, columns))) + 1;
                for (int k = 0; k <= steps; ++k) {
                    const float t = static_cast<float>(k) / static_cast<float>(steps);
                    const int x = left + column(a.x + (b.x - a.x) * t, pen);
                    const int y = static_cast<int>(std::floor((a.y + (b.y - a.y) * t) * pen.row + 0.5f));
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < across; ++dx) {
                            const int px = x + dx, py = y + dy;
                            if (px >= 0 && py >= 0 && px < out.width && py < out.height)
                                out.value[static_cast<std::size_t>(py) * out.width + px] = 1.0f;
                        }
                }
            }
        }
        left += glyphWidth(*g, pen) + tracking;
    }
    // Cropped to the ink across: the last letter's tracking and any space at the ends.
    int x0 = out.width, x1 = -1;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (out.at(x, y) > 0.5f) x0 = std::min(x0, x), x1 = std::max(x1, x);
    if (x1 < 0) return makeMask(1, cap);
    Mask cropped = makeMask(x1 - x0 + 1, cap);
    for (int y = 0; y < cap; ++y)
        for (int x = x0; x <= x1; ++x) cropped.value[static_cast<std::size_t>(y) * cropped.width + x - x0] = out.at(x, y);
    return cropped;
}

}  // namespace databuild
