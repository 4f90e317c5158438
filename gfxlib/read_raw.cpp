// SPDX-License-Identifier: MIT
// Raw pixel files: width x height bytes from the start of the file, no palette.
#include "gfxlib/errors.h"
#include "gfxlib/file_reader.h"
#include "gfxlib/readers.h"

namespace tolvin {

ErrorCode readRaw(const char* fileName, Picture* picture, std::int32_t width, std::int32_t height) {
    if (!plausiblePictureSize(width, height)) return errBadPictureSize;
    FileReader reader;
    if (ErrorCode error = openForReading(&reader, fileName)) return error;
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::uint8_t* pixels = allocatePixels(total);
    if (!pixels) return errNoMemory;
    // A short file is not an error: the pixels it does not cover stay 0.
    return handOverPicture(picture, width, height, pixels, readBytes(&reader, pixels, total));
}

}  // namespace tolvin
