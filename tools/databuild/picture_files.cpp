#include "tools/databuild/picture_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "gfxlib/scanout.h"

namespace databuild {
namespace {

void put16(Bytes* out, std::size_t at, int value) {
    (*out)[at] = static_cast<std::uint8_t>(value & 0xFF);
    (*out)[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(Bytes* out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes encodePcxRuns(const IndexedImage& image) {
    Bytes runs;
    const std::vector<std::uint8_t>& p = image.pixels;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t n = 1;
        while (i + n < p.size() && n < 63 && p[i + n] == p[i]) ++n;
        // A lone byte below 192 stands for itself; anything else needs a count byte.
        if (n == 1 && p[i] < 192) {
            runs.push_back(p[i]);
        } else {
            runs.push_back(static_cast<std::uint8_t>(192 + n));
            runs.push_back(p[i]);
        }
        i += n;
    }
    return runs;
}

Bytes writePcx(const IndexedImage& image, const DacPalette& palette, int length) {
    return writePcx(image, encodePcxRuns(image), palette, length);
}

Bytes writePcx(const IndexedImage& image, const Bytes& runs, const DacPalette& palette, int length) {
    if (length < pcxHeaderSize + pcxTrailerSize) {
        throw std::runtime_error("a PCX entry of " + std::to_string(length) +
                                 " bytes has no room for its header and palette");
    }
    const std::size_t budget = static_cast<std::size_t>(length - pcxHeaderSize - pcxTrailerSize);
    if (runs.size() > budget) {
        throw std::runtime_error("PCX runs of " + std::to_string(runs.size()) +
                                 " bytes exceed the budget of " + std::to_string(budget));
    }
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
    put16(&out, 66, image.width + (image.width & 1));
    put16(&out, 68, 1);   // colour palette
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
