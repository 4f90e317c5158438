// SPDX-License-Identifier: MIT
#include "driver/catalogue.h"

#include "driver/assets.h"
#include "driver/scene_helpers.h"
#include "driver/slots.h"
#include "gfxlib/errors.h"
#include "gfxlib/readers.h"

using namespace tolvin;

namespace {
// Holds the fixed tables that say where each picture and object lies in the data file and how each
// object starts out, and reads pictures through the first of them. readPictureEntry resolves a row
// to its slots, calls the PCX or BMP reader, checks the size against the row's use and only then
// fills the picture slot. The object tables are checked against the slot numbering while
// compiling, so objectSetup can be indexed by slot.
constexpr auto pcx = PictureFormat::pcx;
constexpr auto bmp = PictureFormat::bmp;
constexpr auto pic = SlotKind::picture;
constexpr auto tex = SlotKind::texture;
// The two prefixes differ only in the leading space; each row picks the one its error message
// starts with.
constexpr const char* spaced = " error : ";
constexpr const char* tight = "error : ";
}  // namespace

// Rows stand in file order, each offset being the one before plus its length: 0 + 43671 = 43671,
// then 43671 + 20868 = 64539, and the last row ends at 714376 + 65078 = 779454, which is
// objectsStart. A changed length therefore moves every later offset, the objects' included. Rows
// may share a palette slot, as the four with greyPaletteSlot do, and are then handed the same
// palette to fill.
const PictureEntry pictureCatalogue[pictureEntryCount] = {
    {pcx, 0, 43671, pic, flightBackdropPicture, flightPaletteSlot, spaced, PictureUse::fullScreen},
    {pcx, 43671, 20868, pic, spinningBackdropPicture, titlePaletteSlot, spaced, PictureUse::fullScreen},
    {pcx, 64539, 45657, pic, bumpHeightMapPicture, greyPaletteSlot, spaced, PictureUse::fullScreen},
    {pcx, 110196, 2704, pic, firstLogoPicture, greyPaletteSlot, spaced, PictureUse::logoMask},
    {pcx, 112900, 15759, tex, sunsetChromeTexture, sunsetChromeTexture, spaced, PictureUse::texture},
    {pcx, 128659, 29556, pic, letterSheetPicture, workPaletteSlot, spaced, PictureUse::fontSheet},
    {pcx, 158215, 2966, pic, secondLogoPicture, greyPaletteSlot, spaced, PictureUse::logoMask},
    {pcx, 161181, 55389, tex, panelTexture, panelTexture, spaced, PictureUse::texture},
    {pcx, 216570, 26830, tex, goldChromeTexture, goldChromeTexture, tight, PictureUse::texture},
    {pcx, 243400, 2148, pic, particlePlatePicture, greyPaletteSlot, spaced, PictureUse::particles},
    {pcx, 245548, 13700, pic, titlePicture, titlePaletteSlot, spaced, PictureUse::fullScreen},
    {pcx, 259248, 44959, tex, flightChromeTexture, flightChromeTexture, tight, PictureUse::texture},
    {pcx, 304207, 54380, tex, tunnelChromeTexture, tunnelChromeTexture, spaced, PictureUse::texture},
    {pcx, 358587, 51147, tex, plasmaTexture, plasmaTexture, spaced, PictureUse::texture},
    {pcx, 409734, 29623, tex, openingChromeTexture, openingChromeTexture, tight, PictureUse::texture},
    {pcx, 439357, 8563, pic, rotatingPicture, rotatingPaletteSlot, spaced, PictureUse::fullScreen},
    {bmp, 447920, 66614, tex, stoneTexture, stoneTexture, tight, PictureUse::texture},
    {bmp, 514534, 66614, tex, ringMetalTexture, ringMetalTexture, spaced, PictureUse::texture},
    {bmp, 581148, 66614, tex, tunnelWallTexture, tunnelWallTexture, spaced, PictureUse::texture},
    {bmp, 647762, 66614, tex, groundTexture, groundTexture, tight, PictureUse::texture},
    {bmp, 714376, 65078, pic, waterBackgroundPicture, waterPaletteSlot, spaced, PictureUse::fullScreen},
};

// Only offsets are kept; the next one marks where an object ends, so the first takes 786662 -
// 779454 = 7208 bytes. Being constexpr lets the check below read the rows while compiling, and the
// header's extern declaration still gives the array external linkage.
constexpr ObjectEntry objectCatalogue[objectEntryCount] = {
    {tumblingStarObject, 779454},
    {gyroscopeRotorObject, 786662},
    {openingKnotObject, 800830},
    {silhouetteObject, 815550},
    {tunnelKnotObject, 816686},
    {slidingShipObject, 837814},
    {returningTorusObject, 866004},
    {radialStarObject, 878588},
    {risingBandObject, 884716},
    {gimbalObject, 896640},
    {tunnelStarObject, 912392},
    {flightColonnadeObject, 920248},
    {textPanelObject, 930336},
    {tunnelBrilliantObject, 944456},
    {gyroscopeStandObject, 953680},
    {panelBackdropObject, 973656},
    {flightPlainObject, 976592},
};

// Angles are bytes with 256 units to the turn, so 64 is a quarter turn. Only openingKnotObject
// starts shown. The rotor's angleY of 221 against the stand's 0 is the lead that their equal
// turning steps then preserve.
constexpr ObjectSetup objectSetup[objectSlotCount] = {
    {.slot = gyroscopeStandObject,
     .x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = ringMetalTexture, .flags = objectHidden, .size = 50},
    {.slot = gyroscopeRotorObject,
     .x = 0, .y = 10, .z = 56, .angleX = 64, .angleY = 221, .angleZ = 0,
     .renderType = 3, .texture = panelTexture, .flags = objectHidden, .size = 20},
    {.slot = tumblingStarObject,
     .x = 0, .y = 0, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = sunsetChromeTexture, .flags = objectHidden, .size = 25},
    {.slot = returningTorusObject,
     .x = 0, .y = 0, .z = 0, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = sunsetChromeTexture, .flags = objectHidden, .size = 23},
    {.slot = panelBackdropObject,
     .x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = panelTexture, .flags = objectHidden, .size = 500},
    {.slot = textPanelObject,
     .x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = textureOfTextPanel, .flags = objectHidden, .size = 20},
    {.slot = tunnelStarObject,
     .x = 0, .y = 0, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = tunnelChromeTexture, .flags = objectHidden, .size = 20},
    {.slot = radialStarObject,
     .x = 0, .y = 0, .z = 56, .angleX = 0, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = plasmaTexture, .flags = objectHidden, .size = 20},
    {.slot = openingKnotObject,
     .x = 0, .y = 10, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = openingChromeTexture, .flags = objectShown, .size = 25},
    {.slot = flightPlainObject,
     .x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = groundTexture, .flags = objectHidden, .size = 0},
    {.slot = flightColonnadeObject,
     .x = 0, .y = -5, .z = 56, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 2, .texture = stoneTexture, .flags = objectHidden, .size = 0},
    {.slot = silhouetteObject,
     .x = 0, .y = 0, .z = 300, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 1, .texture = -1, .flags = objectHidden, .size = 20},
    {.slot = gimbalObject,
     .x = 2, .y = 10, .z = 47, .angleX = 64, .angleY = 128, .angleZ = 0,
     .renderType = 3, .texture = flightChromeTexture, .flags = objectHidden, .size = 2},
    {.slot = tunnelKnotObject,
     .x = 0, .y = 0, .z = 500, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = tunnelChromeTexture, .flags = objectHidden, .size = 25},
    {.slot = tunnelBrilliantObject,
     .x = 0, .y = 0, .z = 500, .angleX = 64, .angleY = 0, .angleZ = 0,
     .renderType = 3, .texture = tunnelChromeTexture, .flags = objectHidden, .size = 20},
    {.slot = risingBandObject,
     .x = 0, .y = -50, .z = 50, .angleX = 128, .angleY = 0, .angleZ = 192,
     .renderType = 3, .texture = flightChromeTexture, .flags = objectHidden, .size = 25},
    {.slot = slidingShipObject,
     .x = 50, .y = 2, .z = 50, .angleX = 64, .angleY = 128, .angleZ = 0,
     .renderType = 3, .texture = goldChromeTexture, .flags = objectHidden, .size = 25},
};

namespace {

// Catches a forgotten row as well as a swapped one: the rows after the gap move up, and the
// zero-filled row at the end names slot 0 instead of its own index.
constexpr bool setupRowsInSlotOrder() {
    for (int slot = 0; slot < objectSlotCount; ++slot) {
        if (objectSetup[slot].slot != slot) return false;
    }
    return true;
}

// Tallies how many rows fill each slot, so a duplicate shows as 2 and a gap as 0. A slot number
// outside the array cannot be evaluated at compile time and stops the build too.
constexpr bool everyObjectSlotLoadedOnce() {
    int loads[objectSlotCount] = {};
    for (const ObjectEntry& entry : objectCatalogue) ++loads[entry.slot];
    for (int count : loads) {
        if (count != 1) return false;
    }
    return true;
}

}  // namespace

// A row moved out of its place, or a slot loaded twice or not at all, stops the build here.
static_assert(setupRowsInSlotOrder(), "objectSetup: every row must stand at the place of the slot it names");
static_assert(everyObjectSlotLoadedOnce(), "objectCatalogue: every object slot must be filled once");

// Pictures and textures are numbered separately, so a slot number means nothing without the kind
// that selects its array.
Picture* pictureSlot(const PictureEntry& entry) {
    return entry.slotKind == SlotKind::picture ? &pictures[entry.slot] : &textures[entry.slot];
}

// Texture rows give their palette the same number as their pixels; picture rows choose a palette
// slot independently, which is what lets them share one.
Palette* paletteSlot(const PictureEntry& entry) {
    return entry.slotKind == SlotKind::picture ? &picturePalettes[entry.paletteSlot]
                                               : &texturePalettes[entry.paletteSlot];
}

ErrorCode checkPictureUse(const Picture& picture, PictureUse use) {
    // Starting from false makes a use without a case count as a misfit.
    bool fits = false;
    switch (use) {
    case PictureUse::fullScreen: fits = picture.width == 320 && picture.height == 200; break;
    case PictureUse::texture: fits = picture.width == 256 && picture.height == 256; break;
    case PictureUse::logoMask: fits = picture.width == 128 && picture.height == 128; break;
    case PictureUse::fontSheet: fits = picture.width == 512 && picture.height >= 511; break;
    case PictureUse::particles:
        // The side limits alone would admit 218 x 50 = 10900 pixels, so the area is bounded too:
        // at full width 21 rows fit (4578) and 22 do not (4796). Testing the sides first also
        // keeps the product small enough not to overflow.
        fits = picture.width >= 1 && picture.height >= 1 && picture.width <= 218 &&
               picture.height <= 50 && picture.width * picture.height <= 4756;
        break;
    }
    return fits ? ErrorCode{0} : ErrorCode{errPictureWrongSize};
}

// Reads into a local picture so that the slot changes only on success; the palette is handed to
// the reader in place and has no such delay. The entry's length goes to the PCX reader alone.
ErrorCode readPictureEntry(const char* fileName, const PictureEntry& entry) {
    Picture loaded;
    Palette* palette = paletteSlot(entry);
    ErrorCode code = entry.format == PictureFormat::pcx
                         ? readPcx(fileName, &loaded, palette, entry.offset, entry.length)
                         : readBmp(fileName, &loaded, palette, entry.offset);
    // The scenes index every picture with a fixed size; a picture of another size stops here.
    if (code == 0) code = checkPictureUse(loaded, entry.use);
    // Serves both a failed read and a wrong size; in the second case the reader has already
    // delivered pixels that no slot will own.
    if (code != 0) {
        delete[] loaded.pixels;
        return code;
    }
    *pictureSlot(entry) = loaded;
    return 0;
}
