#include "hosts/recorder/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "gfxlib/file_handle.h"
#include "gfxlib/scanout.h"

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// libpng reports errors by longjmp, so this part keeps no C++ object alive across it.
bool encodeRows(std::FILE* file, png_structp png, png_infop info, png_bytepp rows,
                png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool writeFramePng(const char* path, const ScanoutView& view, const std::uint8_t dac[768],
                   std::string* error) {
    if (!view.pixels || view.width <= 0 || view.height <= 0 || view.pitch < view.width) {
        *error = std::string(path) + ": no picture to write";
        return false;
    }
    FileHandle file(std::fopen(path, "wb"));
    if (!file) {
        *error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.info) {
        *error = std::string(path) + ": out of memory";
        return false;
    }

    // The DAC is converted once per entry, not once per pixel.
    std::uint32_t colours[256];
    dacToArgb(dac, colours);
    const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(view.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(view.height));
    for (int y = 0; y < view.height; ++y) {
        const std::uint8_t* src = view.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.pitch);
        std::uint8_t* dst = rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t colour = colours[src[x]];
            dst[x * 3] = static_cast<std::uint8_t>(colour >> 16);
            dst[x * 3 + 1] = static_cast<std::uint8_t>(colour >> 8);
            dst[x * 3 + 2] = static_cast<std::uint8_t>(colour);
        }
        rows[static_cast<std::size_t>(y)] = dst;
    }

    errno = 0;
    if (!encodeRows(file.get(), w.png, w.info, rows.data(), static_cast<png_uint_32>(view.width),
                    static_cast<png_uint_32>(view.height))) {
        // libpng stops at the first short write, whose errno tells why.
        *error = std::string(path) + ": cannot write the PNG file" +
                 (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    // The last bytes reach the file only as it closes.
    if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
        *error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
