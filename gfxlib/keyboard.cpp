// SPDX-License-Identifier: MIT
#include "gfxlib/keyboard.h"

#include "gfxlib/host.h"

namespace tolvin {

std::atomic<std::uint8_t> lastScanCode{0};
std::atomic<std::uint8_t> keyDown[128];

namespace {
// A press stays until keyPressed takes it, whatever comes after it.
std::atomic<bool> pressedSinceAsked[128];
}  // namespace

bool keyPressed(std::uint8_t key) {
    return key < 128 && pressedSinceAsked[key].exchange(false, std::memory_order_relaxed);
}

void keyboardInterrupt(std::uint8_t byte) {
    lastScanCode.store(byte, std::memory_order_relaxed);
    // Break codes and the 0xE0 prefix both clear the entry 128 below them.
    if (byte < 128) {
        keyDown[byte].store(1, std::memory_order_relaxed);
        pressedSinceAsked[byte].store(true, std::memory_order_relaxed);
    } else {
        keyDown[byte - 128].store(0, std::memory_order_relaxed);
    }
}

void installKeyboard() {
    host::keySource(true);
}

void removeKeyboard() {
    host::keySource(false);
}

}  // namespace tolvin
