// SPDX-License-Identifier: MIT
#include "driver/catalogue.h"

#include "driver/assets.h"
#include "driver/scene_helpers.h"
#include "gfxlib/errors.h"
#include "gfxlib/readers.h"

namespace {
constexpr auto pcx = PictureFormat::pcx;
constexpr auto bmp = PictureFormat::bmp;
constexpr auto pic = SlotKind::picture;
constexpr auto tex = SlotKind::texture;
constexpr const char* spaced = " error : ";
constexpr const char* tight = "error : ";
}  // namespace

const PictureEntry pictureCatalogue[pictureEntryCount] = {
    {pcx, 0, 43671, pic, 0, 1, spaced, PictureUse::fullScreen},        // flight backdrop
    {pcx, 43671, 20868, pic, 5, 4, spaced, PictureUse::fullScreen},    // spinning-objects backdrop
    {pcx, 64539, 45657, pic, 3, 5, spaced, PictureUse::fullScreen},    // bump height map
    {pcx, 110196, 2704, pic, 1, 5, spaced, PictureUse::logoMask},      // first water logo
    {pcx, 112900, 15759, tex, 2, 2, spaced, PictureUse::texture},
    {pcx, 128659, 29556, pic, 7, 0, spaced, PictureUse::fontSheet},    // text panel letters
    {pcx, 158215, 2966, pic, 2, 5, spaced, PictureUse::logoMask},      // second water logo
    {pcx, 161181, 55389, tex, 1, 1, spaced, PictureUse::texture},
    {pcx, 216570, 26830, tex, 10, 10, tight, PictureUse::texture},
    {pcx, 243400, 2148, pic, 8, 5, spaced, PictureUse::particles},
    {pcx, 245548, 13700, pic, 4, 4, spaced, PictureUse::fullScreen},   // title
    {pcx, 259248, 44959, tex, 9, 9, tight, PictureUse::texture},
    {pcx, 304207, 54380, tex, 4, 4, spaced, PictureUse::texture},
    {pcx, 358587, 51147, tex, 5, 5, spaced, PictureUse::texture},
    {pcx, 409734, 29623, tex, 6, 6, tight, PictureUse::texture},
    {pcx, 439357, 8563, pic, 6, 3, spaced, PictureUse::fullScreen},    // rotating and wobbling picture
    {bmp, 447920, 66614, tex, 7, 7, tight, PictureUse::texture},
    {bmp, 514534, 66614, tex, 0, 0, spaced, PictureUse::texture},
    {bmp, 581148, 66614, tex, 3, 3, spaced, PictureUse::texture},      // first tunnel
    {bmp, 647762, 66614, tex, 8, 8, tight, PictureUse::texture},
    {bmp, 714376, 65078, pic, 9, 2, spaced, PictureUse::fullScreen},   // water background
};

const ObjectEntry objectCatalogue[objectEntryCount] = {
    {2, 779454}, {1, 786662}, {8, 800830}, {11, 815550}, {13, 816686}, {16, 837814},
    {3, 866004}, {7, 878588}, {15, 884716}, {12, 896640}, {6, 912392}, {10, 920248},
    {5, 930336}, {14, 944456}, {0, 953680}, {4, 973656}, {9, 976592},
};

const ObjectSetup objectSetup[objectSlotCount] = {
    // slot 0
    {.x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = 0, .flags = objectHidden, .size = 50},
    // slot 1
    {.x = 0, .y = 10, .z = 56, .angleX = 64, .angleY = 221, .angleZ = 0,
     .renderType = 3, .texture = 1, .flags = objectHidden, .size = 20},
    // slot 2
    {.x = 0, .y = 0, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 2, .flags = objectHidden, .size = 25},
    // slot 3
    {.x = 0, .y = 0, .z = 0, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 2, .flags = objectHidden, .size = 23},
    // slot 4
    {.x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = 1, .flags = objectHidden, .size = 500},
    // slot 5
    {.x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = textureOfTextPanel, .flags = objectHidden, .size = 20},
    // slot 6
    {.x = 0, .y = 0, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 4, .flags = objectHidden, .size = 20},
    // slot 7
    {.x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 5, .flags = objectHidden, .size = 20},
    // slot 8
    {.x = 0, .y = 10, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 6, .flags = objectShown, .size = 25},
    // slot 9
    {.x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = 8, .flags = objectHidden, .size = 0},
    // slot 10
    {.x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = 7, .flags = objectHidden, .size = 0},
    // slot 11
    {.x = 0, .y = 0, .z = 300, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 1, .texture = -1, .flags = objectHidden, .size = 20},
    // slot 12
    {.x = 2, .y = 10, .z = 47, .angleX = 64, .angleY = 128, .angleZ = 0,
     .renderType = 3, .texture = 9, .flags = objectHidden, .size = 2},
    // slot 13
    {.x = 0, .y = 0, .z = 500, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 4, .flags = objectHidden, .size = 25},
    // slot 14
    {.x = 0, .y = 0, .z = 500, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = 4, .flags = objectHidden, .size = 20},
    // slot 15
    {.x = 0, .y = -50, .z = 50, .angleX = 128, .angleY = 0, .angleZ = 192,
     .renderType = 3, .texture = 9, .flags = objectHidden, .size = 25},
    // slot 16
    {.x = 50, .y = 2, .z = 50, .angleX = 64, .angleY = 128, .angleZ = 0,
     .renderType = 3, .texture = 10, .flags = objectHidden, .size = 25},
};

Picture* pictureSlot(const PictureEntry& entry) {
    return entry.slotKind == SlotKind::picture ? &pictures[entry.slot] : &textures[entry.slot];
}

Palette* paletteSlot(const PictureEntry& entry) {
    return entry.slotKind == SlotKind::picture ? &picturePalettes[entry.paletteSlot]
                                               : &texturePalettes[entry.paletteSlot];
}

ErrorCode checkPictureUse(const Picture& picture, PictureUse use) {
    bool fits = false;
    switch (use) {
    case PictureUse::fullScreen: fits = picture.width == 320 && picture.height == 200; break;
    case PictureUse::texture: fits = picture.width == 256 && picture.height == 256; break;
    case PictureUse::logoMask: fits = picture.width == 128 && picture.height == 128; break;
    case PictureUse::fontSheet: fits = picture.width == 512 && picture.height >= 511; break;
    case PictureUse::particles:
        fits = picture.width >= 1 && picture.height >= 1 && picture.width <= 218 &&
               picture.height <= 50 && picture.width * picture.height <= 4756;
        break;
    }
    return fits ? ErrorCode{0} : ErrorCode{errPictureWrongSize};
}

ErrorCode readPictureEntry(const char* fileName, const PictureEntry& entry) {
    Picture loaded;
    Palette* palette = paletteSlot(entry);
    ErrorCode code = entry.format == PictureFormat::pcx
                         ? readPcx(fileName, &loaded, palette, entry.offset, entry.length)
                         : readBmp(fileName, &loaded, palette, entry.offset);
    // The scenes index every picture with a fixed size; a picture of another size stops here.
    if (code == 0) code = checkPictureUse(loaded, entry.use);
    if (code != 0) {
        delete[] loaded.pixels;
        return code;
    }
    *pictureSlot(entry) = loaded;
    return 0;
}
