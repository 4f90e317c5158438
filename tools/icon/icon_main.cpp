// SPDX-License-Identifier: MIT
// tolvin-icon: the desktop icon, cut from the title picture of data.dat.
//   tolvin-icon DATA.DAT OUTDIR SIZE...   writes OUTDIR/tolvin-SIZE.png for every SIZE
// The square is centred on the title word (its pixels are brighter than the night behind it),
// the sky beyond the picture's edges continues its edge rows and columns, and each icon pixel
// is the average of the picture's pixels under it, so small sizes stay smooth.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "driver/catalogue.h"
#include "gfxlib/errors.h"

using namespace tolvin;

namespace {

// The title scene copies picture slot 4 to the screen.
constexpr std::int32_t titleSlot = 4;
// A palette colour whose components sum above this (of 189) belongs to the lettering; above
// the second, to the bright core of its chrome, which the glow does not join from letter to
// letter.
constexpr int letteringBrightness = 80;
constexpr int chromeCoreBrightness = 150;
constexpr int margin = 6;
// Icons below this size show the first letter only.
constexpr int smallIcon = 64;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The part of the picture an icon shows; columns outside keepLeft..keepRight show the sky
// of the picture's left edge instead (a lone letter without its neighbours).
struct Square {
    int left, top, side;
    int keepLeft, keepRight;
};

const PictureEntry* titleEntry() {
    for (const PictureEntry& entry : pictureCatalogue) {
        if (entry.slotKind == SlotKind::picture && entry.slot == titleSlot) return &entry;
    }
    return nullptr;
}

int brightness(const Palette& palette, std::uint8_t index) {
    return palette.rgb[index * 3] + palette.rgb[index * 3 + 1] + palette.rgb[index * 3 + 2];
}

bool isLettering(const Picture& picture, const Palette& palette, int x, int y, int least = letteringBrightness) {
    return brightness(palette, picture.pixels[y * picture.width + x]) > least;
}

// The rows of the title word: the tallest band of consecutive rows that hold lettering (the
// line under it is smaller).
std::pair<int, int> wordRows(const Picture& picture, const Palette& palette) {
    std::pair<int, int> best{0, -1};
    int start = -1;
    for (int y = 0; y <= picture.height; ++y) {
        bool lettered = false;
        for (int x = 0; y < picture.height && x < picture.width && !lettered; ++x) {
            lettered = isLettering(picture, palette, x, y);
        }
        if (lettered && start < 0) start = y;
        if (!lettered && start >= 0) {
            if (y - 1 - start > best.second - best.first) best = {start, y - 1};
            start = -1;
        }
    }
    return best;
}

// The columns of the word's first letter, or of the whole word, within rows.
std::pair<int, int> letteringColumns(const Picture& picture, const Palette& palette, std::pair<int, int> rows,
                                     bool firstLetterOnly) {
    int left = -1, right = -1;
    for (int x = 0; x < picture.width; ++x) {
        bool lettered = false;
        const int least = firstLetterOnly ? chromeCoreBrightness : letteringBrightness;
        for (int y = rows.first; y <= rows.second && !lettered; ++y) {
            lettered = isLettering(picture, palette, x, y, least);
        }
        if (lettered) {
            if (left < 0) left = x;
            right = x;
        } else if (firstLetterOnly && left >= 0) {
            break;
        }
    }
    return {left, right};
}

// A square around the title word, or, for small icons, around its first letter alone, which
// stays legible where the whole word would be a thin stripe. The whole height when there is
// no lettering.
Square letteringSquare(const Picture& picture, const Palette& palette, bool firstLetterOnly) {
    const std::pair<int, int> rows = wordRows(picture, palette);
    const std::pair<int, int> columns = letteringColumns(picture, palette, rows, firstLetterOnly);
    if (rows.second < 0 || columns.first < 0) {
        return {(picture.width - picture.height) / 2, 0, picture.height, 0, picture.width - 1};
    }
    const int side = std::max(columns.second - columns.first, rows.second - rows.first) + 1 + 2 * margin;
    Square square{(columns.first + columns.second + 1 - side) / 2, (rows.first + rows.second + 1 - side) / 2, side,
                  0, picture.width - 1};
    if (firstLetterOnly) {
        square.keepLeft = columns.first - margin;
        square.keepRight = columns.second + margin;
    }
    return square;
}

Rgb colourAt(const Picture& picture, const Palette& palette, const Square& square, int x, int y) {
    if (x < square.keepLeft || x > square.keepRight) x = 0;
    x = std::clamp(x, 0, picture.width - 1);
    y = std::clamp(y, 0, picture.height - 1);
    const std::uint8_t index = picture.pixels[y * picture.width + x];
    // 6-bit DAC components widened as the display does.
    auto wide = [](std::uint8_t v) { return static_cast<double>(v << 2 | v >> 4); };
    return {wide(palette.rgb[index * 3]), wide(palette.rgb[index * 3 + 1]), wide(palette.rgb[index * 3 + 2])};
}

// Box filter: icon pixel (u, v) covers the square's area [u, u+1) * side / size.
std::vector<std::uint8_t> iconPixels(const Picture& picture, const Palette& palette, const Square& square, int size) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    const double scale = static_cast<double>(square.side) / size;
    for (int v = 0; v < size; ++v) {
        for (int u = 0; u < size; ++u) {
            Rgb sum;
            double weight = 0;
            const double x0 = u * scale, x1 = (u + 1) * scale, y0 = v * scale, y1 = (v + 1) * scale;
            for (int y = static_cast<int>(y0); y < y1; ++y) {
                const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                for (int x = static_cast<int>(x0); x < x1; ++x) {
                    const double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) * h;
                    const Rgb c = colourAt(picture, palette, square, square.left + x, square.top + y);
                    sum.r += c.r * w;
                    sum.g += c.g * w;
                    sum.b += c.b * w;
                    weight += w;
                }
            }
            std::uint8_t* out = &rgb[(static_cast<std::size_t>(v) * size + u) * 3];
            out[0] = static_cast<std::uint8_t>(sum.r / weight + 0.5);
            out[1] = static_cast<std::uint8_t>(sum.g / weight + 0.5);
            out[2] = static_cast<std::uint8_t>(sum.b / weight + 0.5);
        }
    }
    return rgb;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), size * 3, nullptr) != 0;
    if (!written) std::fprintf(stderr, "tolvin-icon: cannot write %s: %s\n", path.c_str(), image.message);
    png_image_free(&image);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: tolvin-icon DATA.DAT OUTDIR SIZE...\n", stderr);
        return 2;
    }
    // Read as start-up reads it, into its slots: the title's own palette comes with it.
    const PictureEntry* entry = titleEntry();
    const ErrorCode code = readPictureEntry(argv[1], *entry);
    if (code != 0) {
        const char* message = errorMessage(code);
        std::fprintf(stderr, "tolvin-icon: cannot read the title picture of %s: %s", argv[1],
                     message ? message : ("I/O error nr " + std::to_string(code) + ".\n").c_str());
        return 1;
    }
    const Picture& picture = *pictureSlot(*entry);
    const Palette& palette = *paletteSlot(*entry);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "tolvin-icon: \"%s\" is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[2]) + "/tolvin-" + std::to_string(size) + ".png";
        const Square square = letteringSquare(picture, palette, size < smallIcon);
        if (!writePng(path, iconPixels(picture, palette, square, size), size)) return 1;
    }
    return 0;
}
