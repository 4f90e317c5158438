// SPDX-License-Identifier: MIT
/// @file
/// The keyboard handler: scan code set 1 bytes from the keyboard source.
#pragma once

#include <atomic>
#include <cstdint>

/// The make code of Esc in scan code set 1.
constexpr std::uint8_t scanEsc = 1;

extern std::atomic<std::uint8_t> lastScanCode;    ///< the last byte delivered; 1 (scanEsc) right after Esc went down
extern std::atomic<std::uint8_t> keyDown[128];    ///< 1 from make code k to break code k + 128, else 0

/// Starts the delivery of key bytes from the host's keyboard (host::keySource) into
/// keyboardInterrupt.
void installKeyboard();
/// Stops the delivery; lastScanCode and keyDown keep their values.
void removeKeyboard();

/// The handler, entered by the host with each key byte in arrival order: it stores the byte in
/// lastScanCode and sets keyDown[byte] (a make code) or clears keyDown[byte - 128] (a break
/// code or the 0xE0 prefix). Safe to call from a thread other than the main one.
void keyboardInterrupt(std::uint8_t byte);
