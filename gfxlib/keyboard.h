// SPDX-License-Identifier: MIT
/// @file
/// The keyboard handler: scan code set 1 bytes from the keyboard source.
#pragma once

#include <atomic>
#include <cstdint>
#include "gfxlib/global_names.h"

namespace tolvin {

/// The make code of Esc in scan code set 1.
constexpr std::uint8_t scanEsc = 1;

/// Make codes of scan code set 1 for the keys programs ask for most; a key's break code is its
/// make code + 128. The arrows and the other keys of the extended block come after a 0xE0 byte
/// and share their codes with the number pad (scanUp is also the pad's 8).
enum : std::uint8_t {
    scan1 = 2, scan2 = 3, scan3 = 4, scan4 = 5, scan5 = 6, scan6 = 7, scan7 = 8, scan8 = 9, scan9 = 10,
    scan0 = 11,
    scanBackspace = 14,
    scanTab = 15,
    scanQ = 16, scanW = 17, scanE = 18, scanR = 19, scanT = 20, scanY = 21, scanU = 22, scanI = 23, scanO = 24,
    scanP = 25,
    scanEnter = 28,
    scanLeftControl = 29,
    scanA = 30, scanS = 31, scanD = 32, scanF = 33, scanG = 34, scanH = 35, scanJ = 36, scanK = 37, scanL = 38,
    scanLeftShift = 42,
    scanZ = 44, scanX = 45, scanC = 46, scanV = 47, scanB = 48, scanN = 49, scanM = 50,
    scanRightShift = 54,
    scanLeftAlt = 56,
    scanSpace = 57,
    scanF1 = 59, scanF2 = 60, scanF3 = 61, scanF4 = 62, scanF5 = 63, scanF6 = 64, scanF7 = 65, scanF8 = 66,
    scanF9 = 67, scanF10 = 68,
    scanUp = 72, scanLeft = 75, scanRight = 77, scanDown = 80,
    scanF11 = 87, scanF12 = 88,
};

extern std::atomic<std::uint8_t> lastScanCode;    ///< the last byte delivered; 1 (scanEsc) right after Esc went down
extern std::atomic<std::uint8_t> keyDown[128];    ///< 1 from make code k to break code k + 128, else 0

/// Starts the delivery of key bytes from the host's keyboard (host::keySource) into
/// keyboardInterrupt.
void installKeyboard();
/// Stops the delivery; lastScanCode and keyDown keep their values.
void removeKeyboard();

/// Whether the key of make code key (below 128) went down since the last call for it, however
/// soon it came up again: a tap shorter than a frame, whose break code has already replaced its
/// make code in lastScanCode, is still seen. The call takes the press: the next call answers
/// false until the key goes down again.
bool keyPressed(std::uint8_t key);

/// The handler, entered by the host with each key byte in arrival order: it stores the byte in
/// lastScanCode and sets keyDown[byte] and the press that keyPressed takes (a make code) or
/// clears keyDown[byte - 128] (a break code or the 0xE0 prefix). Safe to call from a thread
/// other than the main one.
void keyboardInterrupt(std::uint8_t byte);

}  // namespace tolvin
