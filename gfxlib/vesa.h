// VESA BIOS Extension modes of the library.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"

ErrorCode vesaGetInfo(std::uint8_t* block512);
ErrorCode vesaGetModeInfo(std::uint16_t mode, std::uint8_t* block256);
ErrorCode vesaSetMode(std::uint16_t mode);
ErrorCode vesaSetBank(std::uint16_t bank);
ErrorCode vesaSetDisplayStart(std::uint16_t line, std::uint16_t pixel);
ErrorCode vesaMapLinear(const std::uint8_t* modeInfo256);
void showFrameVesa();

// The VESA branch of videoInit and videoClose.
ErrorCode vesaVideoInit(std::int32_t mode, std::uint8_t verbose);
void vesaVideoClose();

// What the display shows in a VESA mode: the page at the current display start.
struct ScanoutView;
ScanoutView vesaVisibleScreen();
