// SPDX-License-Identifier: MIT
#include "driver/assets.h"

Picture pictures[10];
Palette picturePalettes[6];
Picture textures[11];
Palette texturePalettes[11];
// An alias, not a copy: reading the font sheet, whose catalogue entry names palette slot 0,
// overwrites this palette too.
Palette& workPalette = picturePalettes[0];

std::uint8_t* textPanelPixels = nullptr;
Picture LightMap;
std::int32_t* TunnelDepthTable = nullptr;
std::int32_t* TunnelRadiusTable = nullptr;

Camera sceneCamera;
SoundModule* musicModule = nullptr;
std::int32_t musicPlayHandle = 0;
