// SPDX-License-Identifier: MIT
#include "driver/assets.h"

using namespace tolvin;

// Defines the storage that loading fills and the scenes share for the whole run.
Picture pictures[pictureSlotCount];
Palette picturePalettes[picturePaletteSlotCount];
Picture textures[textureSlotCount];
Palette texturePalettes[textureSlotCount];
// An alias, not a copy: stepping it changes the palette slot itself.
Palette& workPalette = picturePalettes[workPaletteSlot];

std::uint8_t* textPanelPixels = nullptr;
Picture LightMap;
std::int32_t* TunnelDepthTable = nullptr;
std::int32_t* TunnelRadiusTable = nullptr;

Camera sceneCamera;
SoundModule* musicModule = nullptr;
std::int32_t musicPlayHandle = 0;
