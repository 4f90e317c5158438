// SPDX-License-Identifier: MIT
// The file access every picture reader shares: a handle that closes on every path, and the
// byte order of the headers' fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gfxlib/byte_order.h"
#include "gfxlib/types.h"

namespace tolvin {

// Width and height above this on a side are taken as a broken file, not as a picture.
constexpr std::int32_t maxPictureSide = 16384;

// An open file for reading bytes unchanged; closed when it goes out of scope.
struct FileReader {
    std::FILE* file = nullptr;

    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader() {
        if (file) std::fclose(file);
    }
};

// Opens fileName ("rb") when it is a regular file, without blocking on anything else; 0, or the
// code of the platform's error (a folder or a named pipe in its place included).
ErrorCode openForReading(FileReader* reader, const char* fileName);

// Moves to an absolute position; 0, or the platform's error.
ErrorCode seekTo(FileReader* reader, std::int64_t position);

// Reads up to count bytes, going on after a signal interrupts the read; the end of the file is
// not an error, and bytes beyond it keep what the destination held. 0, or the platform's error
// when the file's error indicator is set.
ErrorCode readBytes(FileReader* reader, void* destination, std::size_t count, std::size_t* got = nullptr);

// The code of a read that failed, taken from the file's error indicator: 0 if none.
ErrorCode readError(FileReader* reader);

// The length of the whole file, or a negative value with *error set.
std::int64_t fileLength(FileReader* reader, ErrorCode* error);

// True for a width and height a reader may allocate: 1..maxPictureSide each.
inline bool plausiblePictureSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && width <= maxPictureSide && height >= 1 && height <= maxPictureSide;
}

// width x height zeroed bytes from new[], or nullptr when there is no memory.
std::uint8_t* allocatePixels(std::size_t count);

// The end of every picture reader: on error releases pixels and returns the code, else hands
// the picture over to the caller and returns 0.
ErrorCode handOverPicture(Picture* picture, std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                          ErrorCode error);

// Each of count palette bytes shifted from the file's 8 bits to the DAC's 6.
void shiftToDac(std::uint8_t* bytes, std::size_t count);

}  // namespace tolvin
