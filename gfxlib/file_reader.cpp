// SPDX-License-Identifier: MIT
#include "gfxlib/file_reader.h"

#include <cerrno>
#include <climits>
#include <new>

#include "gfxlib/errors.h"
#include "gfxlib/file_handle.h"

namespace tolvin {

// Wraps a C stream so that its failures come back as an ErrorCode made from errno. errno is zeroed
// before the stream calls, so a stale value is not reported, and a failure that leaves it 0 still
// yields a nonzero code through errorFromErrno.
ErrorCode openForReading(FileReader* reader, const char* fileName) {
    errno = 0;
    reader->file = openRegularFile(fileName);
    return reader->file ? 0 : errorFromErrno(errno);
}

ErrorCode seekTo(FileReader* reader, std::int64_t position) {
    // fseek takes a long, which may be 32 bits wide, so a larger position is refused before the
    // cast could change it.
    if (position < 0 || position > LONG_MAX) return errorFromErrno(EINVAL);
    errno = 0;
    if (std::fseek(reader->file, static_cast<long>(position), SEEK_SET) != 0) return errorFromErrno(errno);
    return 0;
}

// Uses errno as the last read left it, so no other call may come in between.
ErrorCode readError(FileReader* reader) {
    return std::ferror(reader->file) ? errorFromErrno(errno) : ErrorCode{0};
}

ErrorCode readBytes(FileReader* reader, void* destination, std::size_t count, std::size_t* got) {
    errno = 0;
    const std::size_t read = readRetrying(reader->file, destination, count);
    // Reaching the end of the file early still returns 0, so only got tells the caller of a short
    // read.
    if (got) *got = read;
    return readError(reader);
}

std::int64_t fileLength(FileReader* reader, ErrorCode* error) {
    errno = 0;
    if (std::fseek(reader->file, 0, SEEK_END) != 0) {
        *error = errorFromErrno(errno);
        return -1;
    }
    const long length = std::ftell(reader->file);
    if (length < 0) {
        *error = errorFromErrno(errno);
        return -1;
    }
    *error = seekTo(reader, 0);
    return *error ? -1 : static_cast<std::int64_t>(length);
}

std::uint8_t* allocatePixels(std::size_t count) {
    // Zeroed, so a file that ends early leaves defined pixels behind.
    return new (std::nothrow) std::uint8_t[count]();
}

ErrorCode handOverPicture(Picture* picture, std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                          ErrorCode error) {
    // On error the pixels are freed here and picture keeps its old contents; otherwise picture
    // takes the pointer.
    if (error) {
        delete[] pixels;
        return error;
    }
    picture->width = width;
    picture->height = height;
    picture->pixels = pixels;
    return 0;
}

void shiftToDac(std::uint8_t* bytes, std::size_t count) {
    // Drops the low two bits, so 255 becomes 63; a second pass would darken the values again.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] >> 2);
}

}  // namespace tolvin
