// SPDX-License-Identifier: MIT
#include "sound/setup_menu.h"

#include <iterator>

namespace {

// Holds the menu as plain indices into the device list and the rate and mode tables. setupMenuFor
// turns a device and format into indices, setupMenuPress moves them, and setupMenuChoice and
// setupMenuTexts look them up without a range check, so they rely on indices kept in range.
constexpr int fieldCount = 3;
constexpr int rateCount = static_cast<int>(std::size(setupRates));
constexpr int modeCount = static_cast<int>(std::size(setupModes));

// In C++ % keeps the sign of its left operand, hence the added count: left from 0 of 5 gives -1 %
// 5 = -1, then (-1 + 5) % 5 = 4. count must not be 0.
int wrap(int value, int count) { return (value % count + count) % count; }

int rateIndex(int rate) {
    for (int i = 0; i < rateCount; ++i) {
        if (setupRates[i] == rate) return i;
    }
    // This is 44100 Hz by position, so reordering setupRates moves the fallback.
    return 1;
}

int modeIndex(const audiohost::Format& format) {
    for (int i = 0; i < modeCount; ++i) {
        if (setupModes[i].bits == format.bits && setupModes[i].channels == format.channels) return i;
    }
    return 0;
}

}  // namespace

SetupMenu setupMenuFor(const std::vector<std::string>& devices, const audiohost::Format& format, int device) {
    SetupMenu menu;
    menu.devices = devices;
    // Added last, so the host's indices stay valid and the list is never empty, which wrap needs.
    menu.devices.push_back("No sound");
    const int noSound = static_cast<int>(menu.devices.size()) - 1;
    // With two devices noSound is 2, so -1, 2 and 7 all open there.
    menu.device = device >= 0 && device < noSound ? device : noSound;
    menu.rate = rateIndex(format.rate);
    menu.mode = modeIndex(format);
    return menu;
}

SetupOutcome setupMenuPress(SetupMenu* menu, SetupKey key) {
    switch (key) {
        case SetupKey::up: menu->field = wrap(menu->field - 1, fieldCount); break;
        case SetupKey::down: menu->field = wrap(menu->field + 1, fieldCount); break;
        case SetupKey::left:
        case SetupKey::right: {
            const int step = key == SetupKey::left ? -1 : 1;
            switch (menu->field) {
                case 0: menu->device = wrap(menu->device + step, static_cast<int>(menu->devices.size())); break;
                case 1: menu->rate = wrap(menu->rate + step, rateCount); break;
                default: menu->mode = wrap(menu->mode + step, modeCount); break;
            }
            break;
        }
        case SetupKey::enter: return SetupOutcome::accepted;
        case SetupKey::escape: return SetupOutcome::cancelled;
    }
    return SetupOutcome::open;
}

SetupChoice setupMenuChoice(const SetupMenu& menu) {
    SetupChoice choice;
    // Undoes setupMenuFor's mapping: with two devices, index 2 becomes -1 and index 1 stays.
    choice.device = menu.device == static_cast<int>(menu.devices.size()) - 1 ? -1 : menu.device;
    choice.format.rate = setupRates[menu.rate];
    choice.format.bits = setupModes[menu.mode].bits;
    choice.format.channels = setupModes[menu.mode].channels;
    return choice;
}

SetupMenuTexts setupMenuTexts(const SetupMenu& menu) {
    SetupMenuTexts texts;
    texts.title = "Tolvin sound set-up";
    // Row numbers must match the field numbers setupMenuPress switches on.
    texts.rows[0] = {"Output device", menu.devices[static_cast<std::size_t>(menu.device)], menu.field == 0};
    texts.rows[1] = {"Mixing rate", std::to_string(setupRates[menu.rate]) + " Hz", menu.field == 1};
    texts.rows[2] = {"Output mode", setupModes[menu.mode].label, menu.field == 2};
    texts.help = "↑↓ field   ←→ change   Enter start   Esc quit";
    return texts;
}
