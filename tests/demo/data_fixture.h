// SPDX-License-Identifier: MIT
// The built data.dat, read once per test program: its bytes and its 21 pictures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/catalogue.h"
#include "gfxlib/readers.h"

namespace datafile {

inline std::string dataPath() { return std::string(TOLVIN_BUILD_DIR) + "/data.dat"; }

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ReadPicture {
    tolvin::ErrorCode code = 0;
    tolvin::Picture picture;
    tolvin::Palette palette;
};

// Every picture of the catalogue through the library's own readers, owned here.
struct Pictures {
    std::array<ReadPicture, pictureEntryCount> entries;
    Pictures() {
        for (int i = 0; i < pictureEntryCount; ++i) {
            const PictureEntry& e = pictureCatalogue[i];
            ReadPicture& r = entries[i];
            r.code = e.format == PictureFormat::pcx
                         ? tolvin::readPcx(dataPath().c_str(), &r.picture, &r.palette, e.offset, e.length)
                         : tolvin::readBmp(dataPath().c_str(), &r.picture, &r.palette, e.offset);
        }
    }
    ~Pictures() {
        for (ReadPicture& r : entries) delete[] r.picture.pixels;
    }
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // Entries count from 1, as the catalogue does.
    const ReadPicture& entry(int n) const { return entries[n - 1]; }
};

inline const Pictures& pictures() {
    static const Pictures all;
    return all;
}

inline int brightness(const tolvin::Palette& p, int index) {
    return p.rgb[index * 3] * 3 + p.rgb[index * 3 + 1] * 6 + p.rgb[index * 3 + 2];
}

}  // namespace datafile
