// SPDX-License-Identifier: MIT
#include "hosts/keys/scancodes.h"

#include <array>

namespace tolvin {

namespace {

// One entry per usage number: the set-1 make code, and whether the 0xE0 prefix leads it.
struct ScanEntry {
    std::uint8_t code = 0;
    bool extended = false;
};

constexpr int usagePrintScreen = 70;
constexpr int usagePause = 72;
constexpr int usageCount = 288;

constexpr std::array<ScanEntry, usageCount> buildTable() {
    std::array<ScanEntry, usageCount> t{};
    auto key = [&t](int usage, std::uint8_t code) { t[usage] = {code, false}; };
    auto ext = [&t](int usage, std::uint8_t code) { t[usage] = {code, true}; };

    // Letters A..Z follow the usage order; their set-1 codes follow the rows of the keyboard.
    constexpr std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) key(4 + i, letters[i]);
    // Digits 1..9 then 0 are 2..11 on both sides.
    for (int i = 0; i < 10; ++i) key(30 + i, static_cast<std::uint8_t>(2 + i));

    key(40, 0x1C);   // Enter
    key(41, 0x01);   // Esc
    key(42, 0x0E);   // Backspace
    key(43, 0x0F);   // Tab
    key(44, 0x39);   // Space
    key(45, 0x0C);   // - _
    key(46, 0x0D);   // = +
    key(47, 0x1A);   // [ {
    key(48, 0x1B);   // ] }
    key(49, 0x2B);   // backslash
    key(50, 0x2B);   // # ~ of ISO keyboards sits where backslash is
    key(51, 0x27);   // ; :
    key(52, 0x28);   // ' "
    key(53, 0x29);   // ` ~
    key(54, 0x33);   // ,
    key(55, 0x34);   // .
    key(56, 0x35);   // /
    key(57, 0x3A);   // Caps Lock
    for (int i = 0; i < 10; ++i) key(58 + i, static_cast<std::uint8_t>(0x3B + i));   // F1..F10
    key(68, 0x57);   // F11
    key(69, 0x58);   // F12
    ext(usagePrintScreen, 0x37);   // sent as a fake left Shift plus E0 37, see below
    key(71, 0x46);   // Scroll Lock
    key(usagePause, 0x45);         // its own six-byte sequence, see below
    ext(73, 0x52);   // Insert
    ext(74, 0x47);   // Home
    ext(75, 0x49);   // Page Up
    ext(76, 0x53);   // Delete
    ext(77, 0x4F);   // End
    ext(78, 0x51);   // Page Down
    ext(79, 0x4D);   // Right
    ext(80, 0x4B);   // Left
    ext(81, 0x50);   // Down
    ext(82, 0x48);   // Up
    key(83, 0x45);   // Num Lock
    ext(84, 0x35);   // keypad /
    key(85, 0x37);   // keypad *
    key(86, 0x4A);   // keypad -
    key(87, 0x4E);   // keypad +
    ext(88, 0x1C);   // keypad Enter
    // Keypad 1..9, 0 and the decimal point share their codes with the navigation block.
    constexpr std::uint8_t keypad[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D,
                                         0x47, 0x48, 0x49, 0x52, 0x53};
    for (int i = 0; i < 11; ++i) key(89 + i, keypad[i]);
    key(100, 0x56);   // the extra key left of Z on ISO keyboards
    ext(101, 0x5D);   // Menu (application)
    ext(102, 0x5E);   // Power
    key(103, 0x59);   // keypad =
    constexpr std::uint8_t f13to24[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                          0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};
    for (int i = 0; i < 12; ++i) key(104 + i, f13to24[i]);
    ext(127, 0x20);   // Mute
    ext(128, 0x30);   // Volume up
    ext(129, 0x2E);   // Volume down
    key(133, 0x7E);   // keypad , (Brazilian)
    key(135, 0x73);   // Ro
    key(136, 0x70);   // Katakana/Hiragana
    key(137, 0x7D);   // Yen
    key(138, 0x79);   // Henkan
    key(139, 0x7B);   // Muhenkan
    key(224, 0x1D);   // left Ctrl
    key(225, 0x2A);   // left Shift
    key(226, 0x38);   // left Alt
    ext(227, 0x5B);   // left Windows
    ext(228, 0x1D);   // right Ctrl
    key(229, 0x36);   // right Shift
    ext(230, 0x38);   // right Alt (AltGr)
    ext(231, 0x5C);   // right Windows
    ext(258, 0x19);   // next track
    ext(259, 0x10);   // previous track
    ext(260, 0x24);   // stop
    ext(261, 0x22);   // play/pause
    ext(262, 0x20);   // mute (media)
    ext(263, 0x6D);   // media select
    ext(264, 0x32);   // browser
    ext(265, 0x6C);   // mail
    ext(266, 0x21);   // calculator
    ext(267, 0x6B);   // my computer
    ext(268, 0x65);   // browser search
    ext(269, 0x32);   // browser home
    ext(270, 0x6A);   // browser back
    ext(271, 0x69);   // browser forward
    ext(272, 0x68);   // browser stop
    ext(273, 0x67);   // browser refresh
    ext(274, 0x66);   // browser favourites
    ext(282, 0x5F);   // Sleep
    return t;
}

constexpr std::array<ScanEntry, usageCount> scanTable = buildTable();

}  // namespace

int scanCodeBytes(int usageCode, bool pressed, std::uint8_t out[maxScanBytes]) {
    if (usageCode <= 0 || usageCode >= usageCount) return 0;
    if (usageCode == usagePause) {
        // Pause has no break code: the press sends Ctrl+NumLock's make and break at once.
        if (!pressed) return 0;
        constexpr std::uint8_t pause[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
        for (int i = 0; i < 6; ++i) out[i] = pause[i];
        return 6;
    }
    if (usageCode == usagePrintScreen) {
        // E0 2A E0 37 down, E0 B7 E0 AA up.
        const std::uint8_t bytes[2][4] = {{0xE0, 0xB7, 0xE0, 0xAA}, {0xE0, 0x2A, 0xE0, 0x37}};
        for (int i = 0; i < 4; ++i) out[i] = bytes[pressed ? 1 : 0][i];
        return 4;
    }
    const ScanEntry entry = scanTable[static_cast<std::size_t>(usageCode)];
    if (entry.code == 0) return 0;
    int count = 0;
    if (entry.extended) out[count++] = 0xE0;
    out[count++] = pressed ? entry.code : static_cast<std::uint8_t>(entry.code | 0x80);
    return count;
}

}  // namespace tolvin
