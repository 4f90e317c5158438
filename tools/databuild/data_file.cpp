// SPDX-License-Identifier: MIT
#include "tools/databuild/data_file.h"

#include <stdexcept>

#include "driver/catalogue.h"
#include "tools/databuild/art.h"
#include "tools/databuild/scene_objects.h"

using namespace tolvin;

namespace databuild {
namespace {

// Builds data.dat in memory in one run, first the pictures and then the objects, each in its
// catalogue's order. Before an entry is made, placeAt compares the bytes gathered so far with the
// offset the catalogue gives, so one wrong length stops the build at the next entry. A PCX picture
// is simplified until its runs fit, a BMP must have its exact length, and an object gets the room
// up to the next object's offset. Each entry leaves a report, and each picture also a tile,
// labelled with its slotName.
std::string slotName(const PictureEntry& entry) {
    return std::string(entry.slotKind == SlotKind::picture ? "pictures[" : "textures[") +
           std::to_string(entry.slot) + "]";
}

// Only compares, and adds no padding: with 1000 bytes gathered and an offset of 1024 it throws,
// naming both numbers.
void placeAt(Bytes* data, int offset, int entry) {
    if (static_cast<int>(data->size()) != offset) {
        throw std::runtime_error("entry " + std::to_string(entry) + " would start at " +
                                 std::to_string(data->size()) + ", the catalogue has " + std::to_string(offset));
    }
}

}  // namespace

DataFile buildDataFile(const FontFiles& fonts) {
    DataFile out;
    const ScenePalettes palettes = makeScenePalettes();
    const std::vector<PictureArt> art = makeAllArt(palettes, fonts);

    for (int i = 0; i < pictureEntryCount; ++i) {
        const PictureEntry& entry = pictureCatalogue[i];
        // Art and catalogue are matched by position alone, so makeAllArt has to return its
        // pictures in the catalogue's order, one for each entry.
        const PictureArt& picture = art[i];
        EntryReport report;
        report.entry = i + 1;
        report.name = picture.name;
        report.offset = entry.offset;
        report.length = entry.length;
        placeAt(&out.bytes, entry.offset, report.entry);

        // Declared outside the branches, because the tile below needs the picture as it was
        // written, at the level that fitted.
        IndexedImage image;
        Bytes file;
        if (entry.format == PictureFormat::pcx) {
            // Header and trailer take a fixed share of the entry: a length of 10897 leaves 10897 -
            // 128 - 769 = 10000 bytes for the runs.
            report.budget = entry.length - pcxHeaderSize - pcxTrailerSize;
            // Coarser tones or fewer edges, one level at a time, until the shortest runs fit;
            // the writer then lengthens them to fill the room.
            for (int level = 0; level < picture.levels && file.empty(); ++level) {
                image = picture.render(level);
                const int shortest = static_cast<int>(encodePcxRuns(image).size());
                if (shortest <= report.budget) {
                    report.level = level;
                    report.used = shortest;
                    // An error from the writer ends the build with the entry's name added; no
                    // coarser level is tried after it.
                    try {
                        file = writePcx(image, picture.palette, entry.length);
                    } catch (const std::exception& e) {
                        throw std::runtime_error("entry " + std::to_string(report.entry) + " (" + picture.name +
                                                 "): " + e.what());
                    }
                }
            }
            if (file.empty()) {
                throw std::runtime_error("entry " + std::to_string(report.entry) + " (" + picture.name +
                                         ") does not fit its " + std::to_string(report.budget) +
                                         " bytes of runs even at its coarsest");
            }
        } else {
            image = picture.render(0);
            file = writeBmp(image, picture.palette);
            report.used = static_cast<int>(file.size());
            report.budget = entry.length;
            // Only level 0 is rendered for a BMP, so there is nothing to fall back on, and a file
            // too short is as wrong as one too long.
            if (static_cast<int>(file.size()) != entry.length) {
                throw std::runtime_error("entry " + std::to_string(report.entry) + " is " +
                                         std::to_string(file.size()) + " bytes, the catalogue has " +
                                         std::to_string(entry.length));
            }
        }
        out.bytes.insert(out.bytes.end(), file.begin(), file.end());
        out.entries.push_back(report);
        out.tiles.push_back({std::to_string(report.entry) + "  " + slotName(entry) + "  " + picture.name, image,
                             picture.shownWith});
    }

    for (int i = 0; i < objectEntryCount; ++i) {
        const ObjectEntry& entry = objectCatalogue[i];
        EntryReport report;
        // Objects count on from the pictures: after 40 pictures the first object is entry 41.
        report.entry = pictureEntryCount + i + 1;
        report.name = "object " + std::to_string(entry.slot);
        report.offset = entry.offset;
        placeAt(&out.bytes, entry.offset, report.entry);
        const Mesh mesh = sceneObject(entry.slot);
        // The last chunk ends the file, so it takes just its own size.
        const int length = i + 1 < objectEntryCount ? objectCatalogue[i + 1].offset - entry.offset : kobLength(mesh);
        Bytes chunk;
        try {
            chunk = writeKob(mesh, length);
        } catch (const std::exception& e) {
            throw std::runtime_error("entry " + std::to_string(report.entry) + " (" + report.name + "): " + e.what());
        }
        report.length = length;
        report.budget = length;
        // The size before padding, so the report shows how much of the chunk's room is left over.
        report.used = kobLength(mesh);
        report.vertices = static_cast<int>(mesh.positions.size());
        report.polygons = static_cast<int>(mesh.faces.size());
        out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.end());
        out.entries.push_back(report);
    }
    return out;
}

}  // namespace databuild
