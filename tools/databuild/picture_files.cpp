// SPDX-License-Identifier: MIT
#include "tools/databuild/picture_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "gfxlib/scanout.h"

using namespace tolvin;

namespace databuild {
namespace {

void put16(Bytes* out, std::size_t at, int value) {
    (*out)[at] = static_cast<std::uint8_t>(value & 0xFF);
    (*out)[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(Bytes* out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A pixel value of 192 or more looks like a count byte, so it is always coded as a run.
constexpr int firstCountByte = 192;
constexpr int longestRun = 63;

// The longest stretch of one value within a line; a span never goes past a line end.
struct Span {
    std::uint8_t value;
    int count;
};

std::vector<Span> lineSpans(const IndexedImage& image) {
    std::vector<Span> spans;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width;) {
            int n = 1;
            while (x + n < image.width && line[x + n] == line[x]) ++n;
            spans.push_back({line[x], n});
            x += n;
        }
    }
    return spans;
}

bool codesOnlyInRuns(const Span& span) { return span.value >= firstCountByte; }

// Full runs of 63, then the rest as one run, or as itself when a single pixel allows it.
int shortestBytes(const Span& span) {
    const int full = span.count / longestRun;
    const int rest = span.count % longestRun;
    if (rest == 0) return 2 * full;
    return 2 * full + (rest == 1 && !codesOnlyInRuns(span) ? 1 : 2);
}

// Every pixel a run of one.
int longestBytes(const Span& span) { return 2 * span.count; }

// The span in exactly `bytes` bytes: `runs` run pairs that share the pixels evenly, then lone
// pixels standing for themselves, lone + 2 runs = bytes. The first choice of lone pixels that
// leaves every run between 1 and 63 pixels long is taken.
void codeSpan(Bytes* out, const Span& span, int bytes) {
    for (int lone = bytes % 2; lone <= std::min(span.count, bytes); lone += 2) {
        if (lone > 0 && codesOnlyInRuns(span)) break;
        const int runs = (bytes - lone) / 2;
        const int inRuns = span.count - lone;
        const bool fits = inRuns == 0 ? runs == 0 : runs >= 1 && runs <= inRuns && runs * longestRun >= inRuns;
        if (!fits) continue;
        for (int r = 0; r < runs; ++r) {
            const int n = inRuns / runs + (r < inRuns % runs ? 1 : 0);
            out->push_back(static_cast<std::uint8_t>(firstCountByte + n));
            out->push_back(span.value);
        }
        out->insert(out->end(), static_cast<std::size_t>(lone), span.value);
        return;
    }
    throw std::logic_error("a span of " + std::to_string(span.count) + " pixels has no coding of " +
                           std::to_string(bytes) + " bytes");
}

Bytes codeSpans(const std::vector<Span>& spans, const std::vector<int>& bytes) {
    Bytes runs;
    for (std::size_t i = 0; i < spans.size(); ++i) codeSpan(&runs, spans[i], bytes[i]);
    return runs;
}

}  // namespace

Bytes encodePcxRuns(const IndexedImage& image) {
    const std::vector<Span> spans = lineSpans(image);
    std::vector<int> bytes;
    for (const Span& span : spans) bytes.push_back(shortestBytes(span));
    return codeSpans(spans, bytes);
}

Bytes encodePcxRuns(const IndexedImage& image, std::size_t length) {
    const std::vector<Span> spans = lineSpans(image);
    std::vector<int> bytes;
    std::size_t shortest = 0, longest = 0;
    for (const Span& span : spans) {
        bytes.push_back(shortestBytes(span));
        shortest += static_cast<std::size_t>(bytes.back());
        longest += static_cast<std::size_t>(longestBytes(span));
    }
    if (length < shortest || length > longest) {
        throw std::runtime_error("the pixels code in " + std::to_string(shortest) + " to " + std::to_string(longest) +
                                 " bytes of PCX runs, not " + std::to_string(length));
    }
    // Spans of high values grow only in pairs of bytes, so they take the even part of the
    // extra first; spans of lower values can grow by any amount and take the rest.
    std::size_t extra = length - shortest;
    for (bool pairsOnly : {true, false}) {
        for (std::size_t i = 0; i < spans.size() && extra > 0; ++i) {
            if (codesOnlyInRuns(spans[i]) != pairsOnly) continue;
            const std::size_t grow = std::min<std::size_t>(pairsOnly ? extra & ~std::size_t{1} : extra,
                                                           static_cast<std::size_t>(longestBytes(spans[i]) - bytes[i]));
            bytes[i] += static_cast<int>(grow);
            extra -= grow;
        }
    }
    if (extra > 0) {
        throw std::runtime_error("every pixel of the picture is 192 or more, so its PCX runs come only in pairs of "
                                 "bytes and cannot fill " + std::to_string(length));
    }
    return codeSpans(spans, bytes);
}

Bytes writePcx(const IndexedImage& image, const DacPalette& palette, int length) {
    if (length < pcxHeaderSize + pcxTrailerSize) {
        throw std::runtime_error("a PCX entry of " + std::to_string(length) +
                                 " bytes has no room for its header and palette");
    }
    if (image.width % 2 != 0) {
        throw std::runtime_error("a PCX picture " + std::to_string(image.width) +
                                 " pixels wide would need a pad byte on every line, which the library's reader "
                                 "does not skip");
    }
    const Bytes runs = encodePcxRuns(image, static_cast<std::size_t>(length - pcxHeaderSize - pcxTrailerSize));
    Bytes out(static_cast<std::size_t>(length), 0);
    out[0] = 10;   // manufacturer
    out[1] = 5;    // version
    out[2] = 1;    // run-length coded
    out[3] = 8;    // bits per pixel
    put16(&out, 4, 0);
    put16(&out, 6, 0);
    put16(&out, 8, image.width - 1);
    put16(&out, 10, image.height - 1);
    put16(&out, 12, 72);
    put16(&out, 14, 72);
    out[65] = 1;   // planes
    put16(&out, 66, image.width);   // bytes per line: no pad, the width is even
    put16(&out, 68, 1);             // colour palette
    std::copy(runs.begin(), runs.end(), out.begin() + pcxHeaderSize);
    const std::size_t trailer = out.size() - pcxTrailerSize;
    out[trailer] = 12;
    // The reader shifts every palette byte right by 2; repeating the top bits keeps full white.
    for (int i = 0; i < 768; ++i) out[trailer + 1 + i] = dacTo8Bit(palette.rgb[i]);
    return out;
}

int bmpLength(int width, int height) {
    const int stride = (width + 3) & ~3;
    return 54 + 1024 + stride * height;
}

Bytes writeBmp(const IndexedImage& image, const DacPalette& palette) {
    const int stride = (image.width + 3) & ~3;
    Bytes out(static_cast<std::size_t>(bmpLength(image.width, image.height)), 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(&out, 2, static_cast<std::uint32_t>(out.size()));
    put32(&out, 10, 54 + 1024);
    put32(&out, 14, 40);
    put32(&out, 18, static_cast<std::uint32_t>(image.width));
    put32(&out, 22, static_cast<std::uint32_t>(image.height));
    put16(&out, 26, 1);
    put16(&out, 28, 8);
    put32(&out, 30, 0);
    put32(&out, 34, static_cast<std::uint32_t>(stride * image.height));
    put32(&out, 38, 2835);
    put32(&out, 42, 2835);
    put32(&out, 46, 256);
    put32(&out, 50, 0);
    for (int i = 0; i < 256; ++i) {
        out[54 + i * 4 + 0] = dacTo8Bit(palette.rgb[i * 3 + 2]);
        out[54 + i * 4 + 1] = dacTo8Bit(palette.rgb[i * 3 + 1]);
        out[54 + i * 4 + 2] = dacTo8Bit(palette.rgb[i * 3 + 0]);
    }
    for (int row = 0; row < image.height; ++row) {
        const std::size_t from = static_cast<std::size_t>(image.height - 1 - row) * image.width;
        const std::size_t to = 54 + 1024 + static_cast<std::size_t>(row) * stride;
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), image.width,
                    out.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

}  // namespace databuild
