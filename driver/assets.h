// SPDX-License-Identifier: MIT
// Everything the driver keeps for the whole run: the asset slots, the heap buffers of the
// effects, the camera and the music handles.
#pragma once

#include <cstdint>

#include "engine3d/camera.h"
#include "gfxlib/types.h"
#include "sound/sound.h"

extern Picture pictures[10];
extern Palette picturePalettes[6];
extern Picture textures[11];
extern Palette texturePalettes[11];
extern Palette& workPalette;              // picturePalettes[0], stepped by the first scenes

extern std::uint8_t* textPanelPixels;     // 65536 bytes: the text panel's texture
extern Picture LightMap;                  // pixels: 65536 bytes
extern std::int32_t* TunnelDepthTable;    // 64000 entries
extern std::int32_t* TunnelRadiusTable;   // 64000 entries

extern Camera sceneCamera;
extern SoundModule* musicModule;
extern std::int32_t musicPlayHandle;
