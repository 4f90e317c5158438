// SPDX-License-Identifier: MIT
// The catalogue of data.dat: 21 pictures and 17 objects back to back, no header, every offset
// held here. Start-up reads through it and the data builder writes through it.
#pragma once

#include <cstdint>

#include "driver/slots.h"
#include "gfxlib/types.h"

enum class PictureFormat : std::uint8_t { pcx, bmp };

// What a picture's users index it with, checked after it is read.
enum class PictureUse : std::uint8_t {
    fullScreen,    // 320 x 200
    texture,       // 256 x 256
    logoMask,      // 128 x 128
    fontSheet,     // 512 wide, at least 511 rows
    particles,     // at most 218 x 50 and 4756 pixels
};

enum class SlotKind : std::uint8_t { picture, texture };

struct PictureEntry {
    PictureFormat format;
    std::int32_t offset;
    std::int32_t length;
    SlotKind slotKind;         // pictures[] with picturePalettes[], or textures[] with texturePalettes[]
    std::int32_t slot;
    std::int32_t paletteSlot;
    const char* errorPrefix;
    PictureUse use;
};

struct ObjectEntry {
    ObjectSlot slot;
    std::int32_t offset;
};

// The initial attributes of a scene object; texture is a textures[] index, -1 none,
// -2 the text panel's own texture. Each row names the slot it sets up, and the rows stand in
// slot order (checked where they are written).
struct ObjectSetup {
    ObjectSlot slot;
    double x, y, z;
    tolvin::Angle8 angleX, angleY, angleZ;
    std::uint8_t renderType;
    std::int32_t texture;
    std::uint8_t flags;
    double size;               // 0: keeps the size of its file
};

constexpr int pictureEntryCount = 21;
constexpr int objectEntryCount = 17;
constexpr std::int32_t objectsStart = 779454;

constexpr int textureOfTextPanel = -2;

extern const PictureEntry pictureCatalogue[pictureEntryCount];
// objectCatalogue lists the entries in the file's order, each filling one slot once; objectSetup
// is indexed by slot.
extern const ObjectEntry objectCatalogue[objectEntryCount];
extern const ObjectSetup objectSetup[objectSlotCount];

// The picture and palette slots an entry reads into.
tolvin::Picture* pictureSlot(const PictureEntry& entry);
tolvin::Palette* paletteSlot(const PictureEntry& entry);

// The size check of a picture against its use: 0 or errPictureWrongSize.
tolvin::ErrorCode checkPictureUse(const tolvin::Picture& picture, PictureUse use);

// Reads one entry of the file into its slots with the entry's reader and checks it against
// its use: 0, or the code start-up stops with. A picture of the wrong size is released again,
// so after any failure the picture slot is as it was and nothing stays allocated.
tolvin::ErrorCode readPictureEntry(const char* fileName, const PictureEntry& entry);
