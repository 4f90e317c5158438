// SPDX-License-Identifier: MIT
// Every asset slot by name, once: the catalogue fills them, the scenes draw from them and the
// data builder makes what goes into them. The numbers are the slots' places in the arrays of
// assets.h; a texture and its palette share one number.
#pragma once

#include <cstdint>

// pictures[]: the full-screen pictures, the water logos, the letter sheet and the particle plate.
enum PictureSlot : std::int32_t {
    flightBackdropPicture = 0,
    firstLogoPicture = 1,
    secondLogoPicture = 2,
    bumpHeightMapPicture = 3,
    titlePicture = 4,
    spinningBackdropPicture = 5,
    rotatingPicture = 6,        // the rotating and wobbling scenes' picture
    letterSheetPicture = 7,     // the text panel's letters
    particlePlatePicture = 8,
    waterBackgroundPicture = 9,
    pictureSlotCount = 10,
};

// picturePalettes[]: several pictures may fill one; the last read is what stays.
enum PicturePaletteSlot : std::int32_t {
    workPaletteSlot = 0,        // the letter sheet's, then stepped by the first scenes
    flightPaletteSlot = 1,
    waterPaletteSlot = 2,
    rotatingPaletteSlot = 3,
    titlePaletteSlot = 4,       // the spinning backdrop's, then the title's
    greyPaletteSlot = 5,        // the logos', the height map's and the particle plate's
    picturePaletteSlotCount = 6,
};

// textures[] and texturePalettes[].
enum TextureSlot : std::int32_t {
    ringMetalTexture = 0,
    panelTexture = 1,           // the text panel and its dome
    sunsetChromeTexture = 2,    // objects 2 and 3
    tunnelWallTexture = 3,      // the first tunnel
    tunnelChromeTexture = 4,
    plasmaTexture = 5,          // the radial tunnel, and the star inside it
    openingChromeTexture = 6,
    stoneTexture = 7,
    groundTexture = 8,
    flightChromeTexture = 9,
    goldChromeTexture = 10,
    textureSlotCount = 11,
};
