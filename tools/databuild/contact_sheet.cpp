// SPDX-License-Identifier: MIT
#include "tools/databuild/contact_sheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "gfxlib/file_handle.h"
#include "gfxlib/scanout.h"

using namespace tolvin;

namespace databuild {
namespace {

// Draws the tiles four to a row into one RGB buffer, a label above each picture, and encodes the
// finished buffer as a PNG. Cells fill from left to right and then down in the order of the tiles,
// so the sheet's height follows from their count. Each pixel goes through one clipped writer: a
// label or picture too big for its cell may run into the next one, but not out of the buffer. The
// file is opened only once the drawing is done.
constexpr int tileWidth = 336, tileHeight = 300, columns = 4, labelHeight = 22;

}  // namespace

void writeContactSheet(const std::string& file, const std::vector<SheetTile>& tiles, const FontFiles& fonts) {
    // Rounds up, so that a part-filled last row gets its full height: 9 tiles give (9 + 3) / 4 = 3
    // rows.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    const int width = tileWidth * columns, height = tileHeight * rows;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 24);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const SheetTile& tile = tiles[t];
        const int ox = static_cast<int>(t % columns) * tileWidth + 8;
        const int oy = static_cast<int>(t / columns) * tileHeight + 4;
        const Mask label = renderText(fonts.sans, 13, tile.label);
        for (int y = 0; y < label.height; ++y)
            for (int x = 0; x < label.width; ++x) {
                // No coverage gives 24, the grey the sheet is filled with, so the label's box does
                // not show; full coverage gives 224.
                const auto v = static_cast<std::uint8_t>(24 + label.at(x, y) * 200);
                put(ox + x, oy + y, v, v, v);
            }
        // Large pictures are shown at half size, every other pixel.
        const int shrink = tile.image.width > tileWidth - 16 || tile.image.height > tileHeight - labelHeight - 8 ? 2 : 1;
        for (int y = 0; y < tile.image.height / shrink; ++y)
            for (int x = 0; x < tile.image.width / shrink; ++x) {
                const std::uint8_t index = tile.image.pixels[static_cast<std::size_t>(y * shrink) * tile.image.width + x * shrink];
                const std::uint8_t* c = &tile.palette.rgb[index * 3];
                put(ox + x, oy + labelHeight + y, dacTo8Bit(c[0]), dacTo8Bit(c[1]), dacTo8Bit(c[2]));
            }
    }

    FileHandle out(std::fopen(file.c_str(), "wb"));
    if (!out) throw std::runtime_error("cannot write " + file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With its default handlers libpng reports an error by jumping back to this setjmp, so a
    // failure in the calls below also ends up in this branch. The tests run left to right, so the
    // jump buffer is touched only when both structs exist.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode " + file);
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes reach the file only as it closes.
    if (std::fclose(out.release()) != 0) throw std::runtime_error("cannot write " + file);
}

}  // namespace databuild
