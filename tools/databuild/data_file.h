// SPDX-License-Identifier: MIT
// data.dat assembled through the catalogue: every entry at its offset, every PCX entry
// exactly its length, each picture simplified until its runs fit.
#pragma once

#include <string>
#include <vector>

#include "tools/databuild/contact_sheet.h"
#include "tools/databuild/lettering.h"
#include "tools/databuild/picture_files.h"

namespace databuild {

struct EntryReport {
    int entry = 0;            // 1-based, as the catalogue counts
    std::string name;
    int offset = 0;
    int length = 0;
    int used = 0;             // PCX: bytes of its shortest runs; BMP: the whole file; KOB: the chunk
    int budget = 0;           // PCX: length - 128 - 769; KOB: the chunk's room
    int level = 0;            // simplification level that fitted
    int vertices = 0, polygons = 0;
};

struct DataFile {
    Bytes bytes;
    std::vector<EntryReport> entries;
    std::vector<SheetTile> tiles;
};

// Throws, naming the entry, when a picture cannot be made to fit or an object is too large.
DataFile buildDataFile(const FontFiles& fonts);

}  // namespace databuild
