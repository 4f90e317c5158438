// SPDX-License-Identifier: MIT
// A review sheet of every picture in data.dat, each in the palette its scenes show it with.
#pragma once

#include <string>
#include <vector>

#include "tools/databuild/indexed_image.h"
#include "tools/databuild/lettering.h"

namespace databuild {

struct SheetTile {
    std::string label;
    IndexedImage image;
    DacPalette palette;
};

// Writes an RGB PNG; throws when the file cannot be written.
void writeContactSheet(const std::string& file, const std::vector<SheetTile>& tiles, const FontFiles& fonts);

}  // namespace databuild
