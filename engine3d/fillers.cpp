// SPDX-License-Identifier: MIT
// One scan converter for the three fillers: vertices sorted by y, two edges walked in 16.16 one
// row at a time, each row's span clipped and then filled by the filler's own span routine, over
// every column or, nearest first, only over those its coverage mask leaves open.
#include "engine3d/fillers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine3d/engine_internal.h"
#include "gfxlib/video.h"

namespace tolvin {

namespace {

// The fillers' quotients, ((end - start) x 65536) / steps truncated toward zero, are mostly
// small: dividends below 2^24 in size over fewer than 2^11 steps. For those a multiply by a
// rounded-up reciprocal, 2^35 / n + 1, and a shift by 35 give exactly the quotient of the
// division, at a fraction of its cost; anything larger divides.
constexpr int reciprocalShift = 35;
constexpr std::int32_t reciprocalCount = 2048;
constexpr std::int32_t reciprocalDividendLimit = 1 << 24;

struct ReciprocalTable {
    std::uint64_t value[reciprocalCount];
    constexpr ReciprocalTable() : value() {
        for (std::int32_t n = 1; n < reciprocalCount; ++n) {
            value[n] = (std::uint64_t{1} << reciprocalShift) / static_cast<std::uint64_t>(n) + 1;
        }
    }
};
constexpr ReciprocalTable reciprocal;

// One divisor for several quotients: an edge's column and attributes share their rows, a
// span's coordinates their columns, so the reciprocal is looked up once for them all.
struct FixedDivisor {
    std::int32_t n;
    std::uint64_t reciprocal;   // 0: n too large for the table, every quotient divides
};

FixedDivisor fixedDivisor(std::int32_t n) {
    return {n, n < reciprocalCount ? reciprocal.value[n] : 0};
}

std::int32_t quotient(const FixedDivisor& divisor, std::int32_t dividend) {
    // Unsigned negation: -32768 x 65536 has no positive counterpart in 32 bits.
    const std::uint32_t magnitude =
        dividend < 0 ? 0u - static_cast<std::uint32_t>(dividend) : static_cast<std::uint32_t>(dividend);
    if (divisor.reciprocal == 0 || magnitude >= reciprocalDividendLimit) return dividend / divisor.n;
    const auto q = static_cast<std::int32_t>((magnitude * divisor.reciprocal) >> reciprocalShift);
    return dividend < 0 ? -q : q;
}

}  // namespace

std::int32_t fixedQuotient(std::int32_t dividend, std::int32_t n) {
    return quotient(fixedDivisor(n), dividend);
}

namespace {

template <int N>
struct Vertex {
    std::int32_t x, y;
    std::int32_t attribute[N > 0 ? N : 1];
};

// Edges are carried in 64 bits: the same values as 32-bit 16.16 wherever those do not
// overflow, and no overflow (undefined in C++) where they would, e.g. one step past the end.
template <int N>
struct Edge {
    std::int64_t x;
    std::int64_t attribute[N > 0 ? N : 1];
};

// ((to - from) x 65536) / steps, 0 over no steps: the gradient of an edge down its rows and of
// an attribute across a span. For differences within 16 bits, as the triangle's test keeps
// them, and for byte attributes, the difference times 65536 fits 32 bits.
std::int32_t gradient(std::int32_t from, std::int32_t to, std::int32_t steps) {
    return steps == 0 ? 0 : fixedQuotient((to - from) * 65536, steps);
}

// The same quotient through a divisor made for steps >= 1.
std::int32_t gradient(std::int32_t from, std::int32_t to, const FixedDivisor& steps) {
    return quotient(steps, (to - from) * 65536);
}

template <int N>
Edge<N> edgeStart(const Vertex<N>& v) {
    Edge<N> edge{};
    edge.x = static_cast<std::int64_t>(v.x) * 65536;
    for (int i = 0; i < N; ++i) edge.attribute[i] = static_cast<std::int64_t>(v.attribute[i]) * 65536;
    return edge;
}

template <int N>
Edge<N> edgeGradient(const Vertex<N>& from, const Vertex<N>& to) {
    const std::int32_t steps = to.y - from.y;
    Edge<N> g{};
    if (steps == 0) return g;
    const FixedDivisor divisor = fixedDivisor(steps);
    g.x = gradient(from.x, to.x, divisor);
    for (int i = 0; i < N; ++i) g.attribute[i] = gradient(from.attribute[i], to.attribute[i], divisor);
    return g;
}

// The edge after k steps: exactly what k additions of the gradient give.
template <int N>
Edge<N> advance(Edge<N> edge, const Edge<N>& g, std::int64_t k) {
    edge.x += g.x * k;
    for (int i = 0; i < N; ++i) edge.attribute[i] += g.attribute[i] * k;
    return edge;
}

template <int N>
void step(Edge<N>* edge, const Edge<N>& g) {
    edge->x += g.x;
    for (int i = 0; i < N; ++i) edge->attribute[i] += g.attribute[i];
}

// A span end: integer column, attributes as the low byte of their integer part.
template <int N>
struct SpanEnd {
    std::int32_t x;
    std::int32_t attribute[N > 0 ? N : 1];
};

template <int N>
SpanEnd<N> spanEnd(const Edge<N>& edge) {
    SpanEnd<N> end{};
    end.x = static_cast<std::int32_t>(edge.x >> 16);
    for (int i = 0; i < N; ++i) end.attribute[i] = static_cast<std::int32_t>((edge.attribute[i] >> 16) & 255);
    return end;
}

// The span between the two edges of row y. The first edge (P to Q, then Q to R) stays the left
// end unless its column is strictly greater than the second's: on a tie its attributes start the
// span. The edges' integer parts lie between the vertices' columns, so they fit 32 bits. The
// span routine spreads its attributes over the whole clipped span and writes the columns that
// runs(write) hands it: all of them, or, given a coverage mask, only those no nearer triangle
// holds.
template <int N, class Fill>
void drawSpan(const ClipArea& area, CoverageMask* nearer, std::int32_t y, const Edge<N>& first, const Edge<N>& second,
              Fill& fill) {
    SpanEnd<N> a = spanEnd(first), b = spanEnd(second);
    if (a.x > b.x) std::swap(a, b);
    if (b.x < area.left || a.x > area.right) return;
    a.x = std::max(a.x, area.left);
    b.x = std::min(b.x, area.right);
    if (a.x > b.x) return;   // a clip rectangle turned inside out holds nothing
    std::uint8_t* row = backBuffer + rowOffset[y];
    if (nearer) {
        const std::int32_t c0 = a.x - nearer->left, c1 = b.x - nearer->left;
        if (c0 >> 6 == c1 >> 6) {
            // Most spans lie within one word of the coverage: its runs of clear bits are the
            // runs to write, and a span wholly behind nearer polygons costs no gradient.
            std::uint64_t& word =
                nearer->bits[static_cast<std::ptrdiff_t>(y - nearer->top) * nearer->wordsPerRow + (c0 >> 6)];
            const std::uint64_t span = (~std::uint64_t{0} << (c0 & 63)) & (~std::uint64_t{0} >> (63 - (c1 & 63)));
            const std::uint64_t open = span & ~word;
            if (open == 0) return;
            word |= span;
            const std::int32_t wordColumn = (c0 & ~63) + nearer->left;
            // Mostly nothing nearer reaches into the span: one run, no bits to look through.
            if (open == span) {
                fill(row, a, b, [&](const auto& write) { write(a.x, b.x); });
            } else {
                fill(row, a, b, [&](const auto& write) { forEachRunOfBits(open, wordColumn, write); });
            }
            return;
        }
        const UncoveredColumns uncovered = findUncovered(nearer, y, a.x, b.x);
        if (uncovered.from > b.x) return;
        fill(row, a, b, [&](const auto& write) { claimUncoveredRuns(*nearer, uncovered, a.x, b.x, write); });
    } else {
        fill(row, a, b, [&](const auto& write) { write(a.x, b.x); });
    }
}

template <int N, class Fill>
void drawHalf(const ClipArea& area, CoverageMask* nearer, std::int32_t yFirst, std::int32_t yLast, Edge<N> first,
              const Edge<N>& firstStep, Edge<N> second, const Edge<N>& secondStep, Fill& fill) {
    const std::int32_t top = std::max(yFirst, area.top);
    const std::int32_t bottom = std::min(yLast, area.bottom);
    if (top > bottom) return;
    // Rows above the clip rectangle are not drawn, but the edges move through them.
    first = advance(first, firstStep, top - yFirst);
    second = advance(second, secondStep, top - yFirst);
    for (std::int32_t y = top;; ++y) {
        drawSpan(area, nearer, y, first, second, fill);
        if (y == bottom) break;
        step(&first, firstStep);
        step(&second, secondStep);
    }
}

bool fits16(std::int64_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

// 16.16 holds the triangle when its coordinates, and the differences that its edges take (Q - P,
// R - P and R - Q of the vertices sorted by y), all fit 16 bits. Beyond that the fixed-point
// values would overflow, and the triangle is refused whole.
template <int N>
bool fitsFixedPoint(const Vertex<N>& p, const Vertex<N>& q, const Vertex<N>& r) {
    const auto fits = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        return fits16(a) && fits16(b) && fits16(c) && fits16(std::int64_t{b} - a) &&
               fits16(std::int64_t{c} - a) && fits16(std::int64_t{c} - b);
    };
    return fits(p.x, q.x, r.x) && fits(p.y, q.y, r.y);
}

template <int N, class Fill>
void scanTriangle(const ClipArea& area, CoverageMask* nearer, Vertex<N> p, Vertex<N> q, Vertex<N> r, Fill fill) {
    if (!backBuffer) return;
    // Three conditional swaps of whole vertices; equal y keep their order.
    if (p.y > q.y) std::swap(p, q);
    if (q.y > r.y) std::swap(q, r);
    if (p.y > q.y) std::swap(p, q);
    if (!fitsFixedPoint(p, q, r)) return;

    const Edge<N> stepPQ = edgeGradient(p, q);
    const Edge<N> stepPR = edgeGradient(p, r);
    const Edge<N> fromP = edgeStart(p);
    // A flat top starts its first edge at Q, beside P.
    const Edge<N> first = q.y != p.y ? fromP : edgeStart(q);
    drawHalf(area, nearer, p.y, q.y, first, stepPQ, fromP, stepPR, fill);

    if (r.y != q.y) {
        const Edge<N> stepQR = edgeGradient(q, r);
        const Edge<N> lowerFirst = advance(edgeStart(q), stepQR, 1);
        // The long edge continues from where the upper half's last addition left it.
        const Edge<N> lowerSecond = advance(fromP, stepPR, static_cast<std::int64_t>(q.y) - p.y + 1);
        drawHalf(area, nearer, q.y + 1, r.y, lowerFirst, stepQR, lowerSecond, stepPR, fill);
    }
}

// Each span routine writes the columns from..to of its span a..b, with the attributes that
// as many additions of the gradients as from lies past a give.
struct FlatSpan {
    std::uint8_t colour;
    template <class Runs>
    void operator()(std::uint8_t* row, const SpanEnd<0>&, const SpanEnd<0>&, const Runs& runs) const {
        runs([&](std::int32_t from, std::int32_t to) {
            std::memset(row + from, colour, static_cast<std::size_t>(to - from + 1));
        });
    }
};

struct GouraudSpan {
    template <class Runs>
    void operator()(std::uint8_t* row, const SpanEnd<1>& a, const SpanEnd<1>& b, const Runs& runs) const {
        const std::int32_t g = gradient(a.attribute[0], b.attribute[0], b.x - a.x);
        runs([&](std::int32_t from, std::int32_t to) {
            // The colour stays between its byte ends, so g times the offset cannot overflow.
            std::int32_t c = a.attribute[0] * 65536 + g * (from - a.x);
            for (std::int32_t x = from; x <= to; ++x, c += g) row[x] = static_cast<std::uint8_t>(c >> 16);
        });
    }
};

struct TexturedSpan {
    const std::uint8_t* texture;
    template <class Runs>
    void operator()(std::uint8_t* row, const SpanEnd<2>& a, const SpanEnd<2>& b, const Runs& runs) const {
        const std::int32_t n = b.x - a.x;
        // Both coordinates stay between their byte ends, so they are never negative and their
        // integer parts never pass 255: unsigned arithmetic, and only V needs a mask.
        std::uint32_t gu = 0, gv = 0;
        if (n != 0) {
            const FixedDivisor columns = fixedDivisor(n);
            gu = static_cast<std::uint32_t>(gradient(a.attribute[0], b.attribute[0], columns));
            gv = static_cast<std::uint32_t>(gradient(a.attribute[1], b.attribute[1], columns));
        }
        // A local copy: the byte stores could otherwise alias the member and force a reload.
        const std::uint8_t* const texels = texture;
        runs([&](std::int32_t from, std::int32_t to) {
            const auto skipped = static_cast<std::uint32_t>(from - a.x);
            auto u = (static_cast<std::uint32_t>(a.attribute[0]) << 16) + gu * skipped;
            auto v = (static_cast<std::uint32_t>(a.attribute[1]) << 16) + gv * skipped;
            std::uint8_t* out = row + from;
            std::uint8_t* const end = row + to + 1;
            // Four texels at a time from four independent coordinates: the same sums, since
            // unsigned additions wrap alike in any grouping.
            const std::uint32_t gu2 = gu * 2, gv2 = gv * 2;
            while (end - out >= 4) {
                const std::uint32_t u1 = u + gu, v1 = v + gv;
                out[0] = texels[((v >> 8) & 0xFF00u) | (u >> 16)];
                out[1] = texels[((v1 >> 8) & 0xFF00u) | (u1 >> 16)];
                const std::uint32_t u2 = u + gu2, v2 = v + gv2;
                const std::uint32_t u3 = u1 + gu2, v3 = v1 + gv2;
                out[2] = texels[((v2 >> 8) & 0xFF00u) | (u2 >> 16)];
                out[3] = texels[((v3 >> 8) & 0xFF00u) | (u3 >> 16)];
                u = u2 + gu2;
                v = v2 + gv2;
                out += 4;
            }
            while (out != end) {
                *out++ = texels[((v >> 8) & 0xFF00u) | (u >> 16)];
                u += gu;
                v += gv;
            }
        });
    }
};

}  // namespace

ClipArea currentClipArea() {
    return {clipLeft, clipTop, clipRight, clipBottom};
}

void fillFlatTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                      std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t colour) {
    scanTriangle<0>(area, nearer, {x0, y0, {}}, {x1, y1, {}}, {x2, y2, {}}, FlatSpan{colour});
}

void fillGouraudTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                         std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t c0,
                         std::uint8_t c1, std::uint8_t c2) {
    scanTriangle<1>(area, nearer, {x0, y0, {c0}}, {x1, y1, {c1}}, {x2, y2, {c2}}, GouraudSpan{});
}

void fillTexturedTriangle(const ClipArea& area, CoverageMask* nearer, std::int32_t x0, std::int32_t y0,
                          std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t u0,
                          std::uint8_t v0, std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2,
                          const std::uint8_t* texture) {
    if (!texture) return;
    scanTriangle<2>(area, nearer, {x0, y0, {u0, v0}}, {x1, y1, {u1, v1}}, {x2, y2, {u2, v2}},
                    TexturedSpan{texture});
}

void fillFlatTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, std::uint8_t colour) {
    fillFlatTriangle(currentClipArea(), nullptr, x0, y0, x1, y1, x2, y2, colour);
}

void fillGouraudTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2, std::uint8_t c0, std::uint8_t c1,
                         std::uint8_t c2) {
    fillGouraudTriangle(currentClipArea(), nullptr, x0, y0, x1, y1, x2, y2, c0, c1, c2);
}

void fillTexturedTriangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                          std::int32_t x2, std::int32_t y2, std::uint8_t u0, std::uint8_t v0,
                          std::uint8_t u1, std::uint8_t v1, std::uint8_t u2, std::uint8_t v2,
                          const std::uint8_t* texture) {
    fillTexturedTriangle(currentClipArea(), nullptr, x0, y0, x1, y1, x2, y2, u0, v0, u1, v1, u2, v2, texture);
}

// Kept inside the screen (and the line table), so no filler can write outside the back buffer.
void setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const std::int32_t lines = std::min(screenHeight, static_cast<std::int32_t>(maxScreenLines));
    clipLeft = std::max(left, 0);
    clipTop = std::max(top, 0);
    clipRight = std::min(right, screenWidth - 1);
    clipBottom = std::min(bottom, lines - 1);
}

}  // namespace tolvin
