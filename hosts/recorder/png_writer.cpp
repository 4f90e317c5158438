// SPDX-License-Identifier: MIT
#include "hosts/recorder/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "gfxlib/file_handle.h"
#include "gfxlib/scanout.h"
#include "hosts/recorder/output_files.h"

namespace tolvin {

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// No C++ exception may pass through libpng: running out of memory here is a libpng error.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    // Raised after the handler has ended, because png_error does not return: it leaves by longjmp,
    // which must not jump out of a catch block.
    if (!grown) png_error(png, "out of memory");
}

void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void quietWarning(png_structp, png_const_charp) {}

// A vector has nothing to flush, but a null in its place would make libpng use its own flush,
// which takes the io pointer for a FILE.
void noFlush(png_structp) {}

// libpng reports errors by longjmp, so this part keeps no C++ object alive across it.
bool encodeRows(std::vector<std::uint8_t>* out, png_structp png, png_infop info, png_bytepp rows,
                png_uint_32 width, png_uint_32 height, png_colorp palette) {
    // Gives 0 when first called and 1 when quietError jumps back. The jump is valid only while
    // this function runs, so the calls that write the picture stay inside it.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 256);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

// Checks the view, builds the palette and the row pointers, then lets encodeRows append the file
// to png. The contents of png count only on true: a failure midway can leave part of a picture
// there.
bool encodeFramePng(const ScanoutView& view, const std::uint8_t dac[768], std::vector<std::uint8_t>* png,
                    std::string* error) {
    png->clear();
    // A pitch below the width would make rows overlap; a negative one is refused with it, which
    // the unsigned row offsets below rely on.
    if (!view.pixels || view.width <= 0 || view.height <= 0 || view.pitch < view.width) {
        *error = "no picture to write";
        return false;
    }
    PngWrite w;
    // Failures come back as this function's message, not as libpng's own lines.
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.info) {
        *error = "out of memory";
        return false;
    }
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i].red = dacTo8Bit(dac[i * 3]);
        palette[i].green = dacTo8Bit(dac[i * 3 + 1]);
        palette[i].blue = dacTo8Bit(dac[i * 3 + 2]);
    }
    // The indices are written straight from the picture's rows; libpng only reads them.
    std::vector<png_bytep> rows;
    try {
        rows.resize(static_cast<std::size_t>(view.height));
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
        return false;
    }
    // Rows start pitch bytes apart, not width: at a pitch of 384, row 2 starts at byte 768 even if
    // the picture is 320 wide.
    for (int y = 0; y < view.height; ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            view.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.pitch));
    }
    try {
        // A first guess of half a byte per pixel, 32000 for 320 x 200, to save regrowing;
        // appendBytes can still grow past it.
        png->reserve(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height) / 2);
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
        return false;
    }
    if (!encodeRows(png, w.png, w.info, rows.data(), static_cast<png_uint_32>(view.width),
                    static_cast<png_uint_32>(view.height), palette)) {
        *error = "cannot encode the PNG picture";
        return false;
    }
    return true;
}

bool writeWholeFile(const char* path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::string why;
    const int fd = openOutputFile(path, &why);
    FileHandle file(fd >= 0 ? fdopen(fd, "wb") : nullptr);
    if (!file) {
        // A negative descriptor already has its reason from openOutputFile; otherwise fdopen
        // failed and the descriptor is still ours to close, once errno is read.
        if (fd >= 0) {
            why = std::strerror(errno);
            close(fd);
        }
        *error = std::string(path) + ": " + why;
        return false;
    }
    struct stat info {};
    // Asked while the file is open, for the removal at the end: only a regular file may be
    // deleted, not a device such as /dev/null.
    const bool regular = fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode);
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    const int writeErrno = errno;
    // The last bytes reach the file only as it closes.
    if (written) written = std::fflush(file.get()) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed) return true;
    // A failed write or flush gives the reason before fclose does, whose errno counts only when
    // the bytes were written. If the number is 0, the message goes without a reason.
    const int number = !written ? (writeErrno != 0 ? writeErrno : flushErrno) : errno;
    *error = std::string(path) + ": cannot write the PNG file" +
             (number != 0 ? std::string(": ") + std::strerror(number) : std::string());
    // A cut-off picture is no picture: the file goes (a device it led to stays).
    if (regular && std::remove(path) == 0) *error += "; the file is removed";
    return false;
}

bool writeFramePng(const char* path, const ScanoutView& view, const std::uint8_t dac[768],
                   std::string* error) {
    std::vector<std::uint8_t> png;
    // Encoding ends before the path is opened, so a picture that cannot be encoded leaves an
    // existing file as it was.
    if (!encodeFramePng(view, dac, &png, error)) {
        *error = std::string(path) + ": " + *error;
        return false;
    }
    return writeWholeFile(path, png, error);
}

}  // namespace tolvin
