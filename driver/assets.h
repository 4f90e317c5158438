// SPDX-License-Identifier: MIT
// Everything the driver keeps for the whole run: the asset slots, the heap buffers of the
// effects, the camera and the music handles.
#pragma once

#include <cstdint>

#include "driver/slots.h"
#include "engine3d/camera.h"
#include "gfxlib/types.h"
#include "sound/sound.h"

extern tolvin::Picture pictures[pictureSlotCount];
extern tolvin::Palette picturePalettes[picturePaletteSlotCount];
extern tolvin::Picture textures[textureSlotCount];
extern tolvin::Palette texturePalettes[textureSlotCount];
extern tolvin::Palette& workPalette;      // picturePalettes[workPaletteSlot], stepped by the first scenes

extern std::uint8_t* textPanelPixels;     // 65536 bytes: the text panel's texture
extern tolvin::Picture LightMap;          // pixels: 65536 bytes
extern std::int32_t* TunnelDepthTable;    // 64000 entries
extern std::int32_t* TunnelRadiusTable;   // 64000 entries

extern tolvin::Camera sceneCamera;
extern tolvin::SoundModule* musicModule;
extern std::int32_t musicPlayHandle;
