// SPDX-License-Identifier: MIT
// The browser names a key by its place on the keyboard (KeyboardEvent.code, "KeyA", "Escape",
// "NumpadEnter"); scanCodeBytes (hosts/keys) takes the USB HID usage number of that place.
#pragma once

namespace tolvin {

// The usage number of a KeyboardEvent.code, or 0 for a name the PC keyboard has no key for.
int usageForKeyCode(const char* code);

}  // namespace tolvin
