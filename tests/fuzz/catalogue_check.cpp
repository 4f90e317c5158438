// SPDX-License-Identifier: MIT
// The start-up check of data.dat: every catalogue entry read at its offset with its reader and
// checked against its use, then the objects loaded at theirs and sized as start-up sizes them.
// Start-up stops at the first failing entry; the check goes on through all of them.
#include <cstring>
#include <string>

#include "driver/assets.h"
#include "driver/catalogue.h"
#include "effects/particles.h"
#include "engine3d/engine.h"
#include "fuzz_support.h"
#include "gfxlib/errors.h"
#include "reader_checks.h"

using namespace tolvin;

namespace fuzz {
namespace {

constexpr const char* reader = "the start-up check";

// Fixed uses must match exactly, while a font sheet and the particle picture have ranges. For
// particles the product is the tighter limit: 95 x 50 is 4750 and passes, 96 x 50 is 4800 and
// fails, although both sides are within 218 and 50.
bool fitsUse(const Picture& picture, PictureUse use) {
    const std::int64_t w = picture.width, h = picture.height;
    switch (use) {
    case PictureUse::fullScreen: return w == 320 && h == 200;
    case PictureUse::texture: return w == 256 && h == 256;
    case PictureUse::logoMask: return w == 128 && h == 128;
    case PictureUse::fontSheet: return w == 512 && h >= 511 && h <= 16384;
    case PictureUse::particles: return w >= 1 && h >= 1 && w <= 218 && h <= 50 && w * h <= 4756;
    }
    return false;
}

// Resetting a slot straight after the delete keeps the next input from deleting the same pixels
// again.
void releasePictures() {
    for (const PictureEntry& entry : pictureCatalogue) {
        Picture* picture = pictureSlot(entry);
        delete[] picture->pixels;
        *picture = Picture{};
    }
}

}  // namespace

void checkCatalogue(const std::uint8_t* data, std::size_t size) {
    const char* file = asFile(data, size);
    bool particlesRead = false;
    for (int e = 0; e < pictureEntryCount; ++e) {
        const PictureEntry& entry = pictureCatalogue[e];
        const std::string which = "entry " + std::to_string(e + 1);
        const Picture before = *pictureSlot(entry);
        // Both counts are taken tight around the reader, after the name string is built, so the
        // difference holds the reader's own blocks.
        const long blocks = liveBlocks();
        const ErrorCode code = readPictureEntry(file, entry);
        const long added = liveBlocks() - blocks;
        const Picture& picture = *pictureSlot(entry);
        const Palette& palette = *paletteSlot(entry);
        // Tested before the return code is looked at, so a failed read must leave a valid palette
        // too.
        const int high = firstAbove63(palette);
        FUZZ_PROMISE(reader, high < 0, which + " left palette byte " + std::to_string(high) + " above 63");
        if (code != 0) {
            FUZZ_PROMISE(reader, picture.width == before.width && picture.height == before.height &&
                                     picture.pixels == before.pixels,
                         which + " failed with " + std::to_string(code) + " and changed its slot");
            FUZZ_PROMISE(reader, !allocationsCounted() || added == 0,
                         which + " failed with " + std::to_string(code) + " and left blocks allocated");
            continue;
        }
        FUZZ_PROMISE(reader, fitsUse(picture, entry.use), which + " passed with a picture that does not fit its use");
        // Without the allocator hooks the difference stays 0, so this test for exactly one block
        // has to be skipped in such a build.
        FUZZ_PROMISE(reader, !allocationsCounted() || added == 1, which + " left more than its pixels allocated");
        // Index 9 is what the messages call entry 10, and its picture is taken from pictures[8]
        // below; reordering the catalogue means changing both numbers.
        if (e == 9) particlesRead = true;
    }
    // The particle picture that passed its check is one the particles can be made of.
    if (particlesRead) {
        FUZZ_PROMISE(reader, particlesInit(&pictures[8]) == 0, "the particle picture passed but the particles refuse it");
    }

    if (engineInit(objectSlotCount, 3100, 1) != 0) broken(reader, "the engine cannot start");
    for (const ObjectEntry& entry : objectCatalogue) {
        // Taken anew for each entry, since earlier ones may have loaded. The test for null arrays
        // after a failure relies on no earlier entry having filled the same slot.
        const std::int32_t count = objectCount;
        const ErrorCode code = loadObject(file, entry.slot, entry.offset);
        const SceneObject& object = objectTable[entry.slot];
        if (code != 0) {
            FUZZ_PROMISE(reader, objectCount == count && !object.vertices && !object.polygons,
                         "object slot " + std::to_string(entry.slot) + " failed and kept something");
            continue;
        }
        FUZZ_PROMISE(reader, objectCount == count + 1, "a loaded object was not counted");
        for (std::int32_t i = 0; i < object.polygonCount; ++i) {
            for (int k = 0; k < 3; ++k) {
                // With 8 vertices, index 7 passes and 8 fails; an object without vertices may have
                // no polygons at all.
                const std::int32_t index = object.polygons[i].vertexIndex[k];
                FUZZ_PROMISE(reader, index >= 0 && index < object.vertexCount,
                             "object slot " + std::to_string(entry.slot) + " names a vertex it does not have");
            }
        }
    }
    // Goes by the set-up table alone, so a slot whose load failed above is sized as well.
    for (int s = 0; s < objectSlotCount; ++s) {
        if (objectSetup[s].size > 0) setObjectSize(s, objectSetup[s].size);
    }
    engineRelease();
    releasePictures();
}

}  // namespace fuzz
