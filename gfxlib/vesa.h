// VESA BIOS Extension modes of the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/screen.h"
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
ScanoutView vesaVisibleScreen();

constexpr std::uint16_t vesaLinearFlag = 0x4000;   // mode number bit: linear frame buffer

extern std::uint8_t* linearBase;          // mapped linear frame buffer; nullptr = banked
extern int pageCount;                     // whole screens in video memory; flipping from 2 on
extern std::uint8_t flipPage;             // page shown after the last flip
extern std::uint16_t currentBank;         // 64 KB bank last placed in the window
extern std::int32_t windowGranularity;    // of the mode, in KB

// What the BIOS returned last: the controller (VbeInfoBlock) and the mode (ModeInfoBlock).
extern std::uint8_t vesaControllerInfo[512];
extern std::uint8_t vesaModeInfo[256];

// Reading the controller block: its OEM string and mode list are far pointers into the transfer
// buffer the block travelled through. These follow them inside the copied block; an entry
// that points elsewhere or is not terminated inside the block gives an empty result.
void vesaOemString(const std::uint8_t* info512, char* text, std::size_t capacity);
int vesaModeList(const std::uint8_t* info512, std::uint16_t* modes, int capacity);
