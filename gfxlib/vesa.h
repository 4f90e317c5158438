// SPDX-License-Identifier: MIT
/// @file
/// VESA BIOS Extension modes of the library: 256-colour modes larger than mode 13h, reached
/// through the VBE functions of the (simulated) video BIOS. videoInit with a VESA mode number
/// runs all of this; the single calls are here for programs that want to look at the card or
/// drive it themselves. Every call that goes to the BIOS returns errVesaFunctionNotSupported
/// when the card lacks that function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfxlib/screen.h"
#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// VBE function 4F00h: copies the controller's 512-byte information block (signature "VESA",
/// version, OEM string, mode list, memory in 64 KB units) into block512, asking for the VBE 2.0
/// fields. @return 0, or errVesaNotDetected when the BIOS has no VBE.
ErrorCode vesaGetInfo(std::uint8_t* block512);
/// VBE function 4F01h: copies the 256-byte information block of mode (attributes, window
/// granularity in KB, bytes per line, resolution, pages, linear buffer address) into block256.
/// @return 0, errVesaModeNotSupported for a mode the card does not have, or
///         errVesaFunctionNotSupported.
ErrorCode vesaGetModeInfo(std::uint16_t mode, std::uint8_t* block256);
/// VBE function 4F02h: sets mode (bit 14, vesaLinearFlag, for its linear frame buffer).
/// @return 0, errVesaModeNotSupported, or errVesaFunctionNotSupported.
ErrorCode vesaSetMode(std::uint16_t mode);
/// Places the 64 KB bank number bank in window A (VBE function 4F05h), in steps of the mode's
/// windowGranularity; nothing is called when that bank is there already.
/// @return 0, or errVesaUnknown when the granularity does not divide 64 KB or the BIOS refuses.
ErrorCode vesaSetBank(std::uint16_t bank);
/// VBE function 4F07h: the display shows video memory from line line, pixel pixel on, from the
/// next vertical retrace. @return 0, or errVesaUnknown when the BIOS refuses.
ErrorCode vesaSetDisplayStart(std::uint16_t line, std::uint16_t pixel);
/// Maps the linear frame buffer of the mode described by modeInfo256 (all its image pages)
/// through the extender, into linearBase.
/// @return 0, or errVesaNoLinearBuffer when the mode has none or the mapping is refused.
ErrorCode vesaMapLinear(const std::uint8_t* modeInfo256);
/// A VESA mode's presentation: without a linear frame buffer the back buffer is copied bank
/// by bank through the 64 KB window; with one and room for two pages the drawn page is shown
/// by moving the display start (and backBuffer becomes the other page); else it is copied
/// into the linear frame buffer.
void showFrameVesa();

/// The VESA branch of videoInit: the controller and mode checks, the linear frame buffer or
/// the banked window, the back buffer (or the hidden page), the mode set and the display.
/// Returns what videoInit returns.
ErrorCode vesaVideoInit(std::int32_t mode, std::uint8_t verbose);
/// The VESA branch of videoClose: releases the back buffer, sets text mode through the BIOS
/// and closes the display.
void vesaVideoClose();

/// What the display shows in a VESA mode: the page at the current display start.
ScanoutView vesaVisibleScreen();

/// The mode number bit that asks for the mode's linear frame buffer.
constexpr std::uint16_t vesaLinearFlag = 0x4000;

extern std::uint8_t* linearBase;          ///< mapped linear frame buffer; nullptr = banked
extern int pageCount;                     ///< whole screens in video memory; flipping from 2 on
extern std::uint8_t flipPage;             ///< page shown after the last flip
extern std::uint16_t currentBank;         ///< 64 KB bank last placed in the window
extern std::int32_t windowGranularity;    ///< of the mode, in KB

/// The controller's information block as videoInit last read it (vesaGetInfo).
extern std::uint8_t vesaControllerInfo[512];
/// The information block of the mode videoInit last set (vesaGetModeInfo).
extern std::uint8_t vesaModeInfo[256];

/// Reading the controller block: its OEM string and mode list are far pointers into the transfer
/// buffer the block travelled through. These follow them inside the copied block; an entry
/// that points elsewhere or is not terminated inside the block gives an empty result.
///
/// vesaOemString: the OEM string of the block info512 into text, cut to capacity - 1 bytes and
/// always terminated (nothing is written when capacity is 0).
void vesaOemString(const std::uint8_t* info512, char* text, std::size_t capacity);
/// The mode numbers of the block info512's list (up to its 0xFFFF end mark) into modes, at
/// most capacity of them. @return the number of modes listed (0 for a list without an end mark
/// inside the block), which may exceed capacity.
int vesaModeList(const std::uint8_t* info512, std::uint16_t* modes, int capacity);

}  // namespace tolvin
