// SPDX-License-Identifier: MIT
#include "hosts/web/key_codes.h"

#include <cstring>

namespace tolvin {

namespace {

// One row of the lookup table below, pairing a browser key name with its usage number. Several
// names may share one number, as MetaLeft and OSLeft both give 227, so the table can be read from
// name to number but not uniquely back.
struct KeyName {
    // Points at a string literal, which lives as long as the program, so rows own nothing and the
    // table can be constexpr.
    const char* code;
    // An int because the media and browser keys go past a byte: Sleep is 282.
    int usage;
};

// The names of the UI Events code list, with the usage each place has on a USB keyboard. The
// media and browser keys above 255 take the numbers the desktop host's key events use.
constexpr KeyName keyNames[] = {
    {"KeyA", 4}, {"KeyB", 5}, {"KeyC", 6}, {"KeyD", 7}, {"KeyE", 8}, {"KeyF", 9}, {"KeyG", 10},
    {"KeyH", 11}, {"KeyI", 12}, {"KeyJ", 13}, {"KeyK", 14}, {"KeyL", 15}, {"KeyM", 16},
    {"KeyN", 17}, {"KeyO", 18}, {"KeyP", 19}, {"KeyQ", 20}, {"KeyR", 21}, {"KeyS", 22},
    {"KeyT", 23}, {"KeyU", 24}, {"KeyV", 25}, {"KeyW", 26}, {"KeyX", 27}, {"KeyY", 28},
    {"KeyZ", 29},
    {"Digit1", 30}, {"Digit2", 31}, {"Digit3", 32}, {"Digit4", 33}, {"Digit5", 34},
    {"Digit6", 35}, {"Digit7", 36}, {"Digit8", 37}, {"Digit9", 38}, {"Digit0", 39},
    {"Enter", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"Minus", 45}, {"Equal", 46}, {"BracketLeft", 47}, {"BracketRight", 48},
    {"Backslash", 49},   // also the # ~ key of ISO keyboards, which browsers name the same
    {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53}, {"Comma", 54}, {"Period", 55},
    {"Slash", 56}, {"CapsLock", 57},
    {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64},
    {"F8", 65}, {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PrintScreen", 70}, {"ScrollLock", 71}, {"Pause", 72}, {"Insert", 73}, {"Home", 74},
    {"PageUp", 75}, {"Delete", 76}, {"End", 77}, {"PageDown", 78}, {"ArrowRight", 79},
    {"ArrowLeft", 80}, {"ArrowDown", 81}, {"ArrowUp", 82},
    {"NumLock", 83}, {"NumpadDivide", 84}, {"NumpadMultiply", 85}, {"NumpadSubtract", 86},
    {"NumpadAdd", 87}, {"NumpadEnter", 88}, {"Numpad1", 89}, {"Numpad2", 90}, {"Numpad3", 91},
    {"Numpad4", 92}, {"Numpad5", 93}, {"Numpad6", 94}, {"Numpad7", 95}, {"Numpad8", 96},
    {"Numpad9", 97}, {"Numpad0", 98}, {"NumpadDecimal", 99},
    {"IntlBackslash", 100}, {"ContextMenu", 101}, {"Power", 102}, {"NumpadEqual", 103},
    {"F13", 104}, {"F14", 105}, {"F15", 106}, {"F16", 107}, {"F17", 108}, {"F18", 109},
    {"F19", 110}, {"F20", 111}, {"F21", 112}, {"F22", 113}, {"F23", 114}, {"F24", 115},
    {"AudioVolumeMute", 127}, {"AudioVolumeUp", 128}, {"AudioVolumeDown", 129},
    {"NumpadComma", 133}, {"IntlRo", 135}, {"KanaMode", 136}, {"IntlYen", 137},
    {"Convert", 138}, {"NonConvert", 139},
    {"ControlLeft", 224}, {"ShiftLeft", 225}, {"AltLeft", 226}, {"MetaLeft", 227},
    {"ControlRight", 228}, {"ShiftRight", 229}, {"AltRight", 230}, {"MetaRight", 231},
    {"OSLeft", 227}, {"OSRight", 231},   // older names of the Meta keys
    {"MediaTrackNext", 258}, {"MediaTrackPrevious", 259}, {"MediaStop", 260},
    {"MediaPlayPause", 261}, {"MediaSelect", 263}, {"LaunchMail", 265}, {"LaunchApp2", 266},
    {"LaunchApp1", 267}, {"BrowserSearch", 268}, {"BrowserHome", 269}, {"BrowserBack", 270},
    {"BrowserForward", 271}, {"BrowserStop", 272}, {"BrowserRefresh", 273},
    {"BrowserFavorites", 274}, {"Sleep", 282},
};

}  // namespace

// Keeps no state, so the press and the release of a key, which tolvin_key looks up separately, get
// the same number.
int usageForKeyCode(const char* code) {
    if (!code) return 0;
    // A scan from the top, ending at the first match: rows need no sorting, but a second row with
    // the same name would never be reached.
    for (const KeyName& key : keyNames) {
        // The whole name must match, case included: "Enter" gives 40 and "NumpadEnter" 88, and
        // "F1" does not stop the search for "F13". The name must end in a zero byte, which
        // tolvin_key ensures by writing one at the end of its buffer.
        if (std::strcmp(key.code, code) == 0) return key.usage;
    }
    // No row uses 0, so it cannot be mistaken for a key. tolvin_key hands it to scanCodeBytes
    // without checking it first.
    return 0;
}

}  // namespace tolvin
