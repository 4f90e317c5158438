// The keyboard handler: scan code set 1 bytes from the keyboard source.
#pragma once

#include <atomic>
#include <cstdint>

constexpr std::uint8_t scanEsc = 1;

extern std::atomic<std::uint8_t> lastScanCode;    // last byte delivered
extern std::atomic<std::uint8_t> keyDown[128];    // 1 from make code k to break code k + 128

void installKeyboard();
void removeKeyboard();

// The handler, entered by the keyboard source with one byte.
void keyboardInterrupt(std::uint8_t byte);
