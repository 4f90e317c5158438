// SPDX-License-Identifier: MIT
// Every asset slot by name, once: the catalogue fills them, the scenes draw from them and the
// data builder makes what goes into them. The numbers are the slots' places in the arrays of
// assets.h and in the engine's object table; a texture and its palette share one number.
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
    sunsetChromeTexture = 2,    // the tumbling star and the torus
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

// The engine's object table: each scene object by the part it plays.
enum ObjectSlot : std::int32_t {
    gyroscopeStandObject = 0,     // scene 3, under the rotor
    gyroscopeRotorObject = 1,
    tumblingStarObject = 2,       // scene 4: tumbles, flies at the viewer, hands over to the torus
    returningTorusObject = 3,     // scene 4: flies back to rest in the picture
    panelBackdropObject = 4,      // scene 12: the large object behind the text panel
    textPanelObject = 5,          // scene 12: the lens that shows the lines
    tunnelStarObject = 6,         // scene 6: the tunnel's first visitor
    radialStarObject = 7,         // scene 7
    openingKnotObject = 8,        // scene 1
    flightPlainObject = 9,        // scene 8: the ground of the camera flight
    flightColonnadeObject = 10,   // scene 8: the pillars along it
    silhouetteObject = 11,        // scenes 3 and 5: drawn flat in colour 0
    gimbalObject = 12,            // scenes 9 and 10
    tunnelKnotObject = 13,        // scene 6: the second visitor
    tunnelBrilliantObject = 14,   // scene 6: the third visitor
    risingBandObject = 15,        // scene 11
    slidingShipObject = 16,       // scene 13
    objectSlotCount = 17,
};
