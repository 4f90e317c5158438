// SPDX-License-Identifier: MIT
/// @file
/// The sound set-up menu as a model: its three choices (output device, mixing rate, output
/// mode), which one is selected, what each key does, and the texts a view shows. A host's view
/// (a terminal's full screen, a web page's panel) draws setupMenuTexts and passes the user's
/// keys to setupMenuPress; nothing here reads or writes anything. Header-only, so that a host
/// needs the sound system's headers and not its library.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "sound/audio_host.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// The mixing rates offered, in hertz, in the order of the menu.
inline constexpr int setupRates[] = {48000, 44100, 32000, 22050, 11025};

/// An output mode offered.
struct SetupMode {
    const char* word;    ///< as typed on an answer line ("16s")
    const char* label;   ///< as the menu shows it ("16-bit stereo")
    int bits;            ///< 8 or 16
    int channels;        ///< 1 or 2
};
/// The output modes offered, in the order of the menu.
inline constexpr SetupMode setupModes[] = {
    {"16s", "16-bit stereo", 16, 2},
    {"16m", "16-bit mono", 16, 1},
    {"8s", "8-bit stereo", 8, 2},
    {"8m", "8-bit mono", 8, 1},
};

/// The menu's state: the devices offered and the choice and selection in each field.
struct SetupMenu {
    std::vector<std::string> devices;   ///< the host's devices, then "No sound", the last choice
    int device = 0;                     ///< index into devices
    int rate = 1;                       ///< index into the rates offered (44100 Hz)
    int mode = 0;                       ///< index into the output modes offered (16-bit stereo)
    int field = 0;                      ///< the selected field: 0 device, 1 rate, 2 mode
};

/// The keys the menu knows.
enum class SetupKey {
    up,       ///< the field above (wrapping)
    down,     ///< the field below (wrapping)
    left,     ///< the previous choice of the selected field (wrapping)
    right,    ///< the next choice of the selected field (wrapping)
    enter,    ///< accept the choices
    escape,   ///< cancel
};

/// What a key leaves the menu as.
enum class SetupOutcome {
    open,        ///< still choosing
    accepted,    ///< Enter: setupMenuSettings holds the choices
    cancelled,   ///< Esc
};

/// The device (-1 for "No sound") and format the menu's choices stand for.
struct SetupChoice {
    int device = -1;            ///< an index of the host's devices, or -1 for "No sound"
    audiohost::Format format;   ///< the rate and mode chosen
};

/// One field of the menu as a view shows it.
struct SetupMenuRow {
    std::string label;    ///< "Output device", "Mixing rate", "Output mode"
    std::string value;    ///< the field's choice as it reads ("44100 Hz")
    bool selected;        ///< the field the arrows change
};

/// Everything a view shows, and the widths a text view lays it out in.
struct SetupMenuTexts {
    std::string title;            ///< "Tolvin sound set-up"
    SetupMenuRow rows[3];         ///< device, rate and mode
    std::string help;             ///< the keys, in one line
    static constexpr int boxWidth = 60;     ///< inner width of a text view's box, in columns
    static constexpr int labelWidth = 20;   ///< columns of a row's label, its indent included
};

/// The menu's own arithmetic, for the definitions below.
namespace setupmenu_detail {

inline constexpr int fieldCount = 3;                                      ///< device, rate, mode
inline constexpr int rateCount = static_cast<int>(std::size(setupRates));   ///< rates offered
inline constexpr int modeCount = static_cast<int>(std::size(setupModes));   ///< modes offered

/// value taken round into 0..count - 1, so that the arrows wrap.
inline int wrap(int value, int count) { return (value % count + count) % count; }

/// The place of rate among the rates offered; 44100 Hz's for a rate not offered.
inline int rateIndex(int rate) {
    for (int i = 0; i < rateCount; ++i) {
        if (setupRates[i] == rate) return i;
    }
    return 1;
}

/// The place of format's mode among the modes offered; 16-bit stereo's for one not offered.
inline int modeIndex(const audiohost::Format& format) {
    for (int i = 0; i < modeCount; ++i) {
        if (setupModes[i].bits == format.bits && setupModes[i].channels == format.channels) return i;
    }
    return 0;
}

}  // namespace setupmenu_detail

/// The menu for the host's devices, opened on the choices of settings (a device it does not
/// offer, or -1, opens on "No sound"; an unknown rate on 44100 Hz, an unknown mode on 16-bit
/// stereo), with the first field selected.
inline SetupMenu setupMenuFor(const std::vector<std::string>& devices, const audiohost::Format& format,
                              int device) {
    SetupMenu menu;
    menu.devices = devices;
    menu.devices.push_back("No sound");
    const int noSound = static_cast<int>(menu.devices.size()) - 1;
    menu.device = device >= 0 && device < noSound ? device : noSound;
    menu.rate = setupmenu_detail::rateIndex(format.rate);
    menu.mode = setupmenu_detail::modeIndex(format);
    return menu;
}

/// Applies key to menu.
inline SetupOutcome setupMenuPress(SetupMenu* menu, SetupKey key) {
    using setupmenu_detail::wrap;
    const int devices = static_cast<int>(menu->devices.size());
    const int step = key == SetupKey::left ? -1 : 1;
    switch (key) {
        case SetupKey::up: menu->field = wrap(menu->field - 1, setupmenu_detail::fieldCount); break;
        case SetupKey::down: menu->field = wrap(menu->field + 1, setupmenu_detail::fieldCount); break;
        case SetupKey::left:
        case SetupKey::right:
            if (menu->field == 0) menu->device = wrap(menu->device + step, devices);
            if (menu->field == 1) menu->rate = wrap(menu->rate + step, setupmenu_detail::rateCount);
            if (menu->field == 2) menu->mode = wrap(menu->mode + step, setupmenu_detail::modeCount);
            break;
        case SetupKey::enter: return SetupOutcome::accepted;
        case SetupKey::escape: return SetupOutcome::cancelled;
    }
    return SetupOutcome::open;
}

/// What menu's choices stand for.
inline SetupChoice setupMenuChoice(const SetupMenu& menu) {
    SetupChoice choice;
    choice.device = menu.device == static_cast<int>(menu.devices.size()) - 1 ? -1 : menu.device;
    choice.format.rate = setupRates[menu.rate];
    choice.format.bits = setupModes[menu.mode].bits;
    choice.format.channels = setupModes[menu.mode].channels;
    return choice;
}

/// The texts of menu as it stands.
inline SetupMenuTexts setupMenuTexts(const SetupMenu& menu) {
    SetupMenuTexts texts;
    texts.title = "Tolvin sound set-up";
    texts.rows[0] = {"Output device", menu.devices[static_cast<std::size_t>(menu.device)], menu.field == 0};
    texts.rows[1] = {"Mixing rate", std::to_string(setupRates[menu.rate]) + " Hz", menu.field == 1};
    texts.rows[2] = {"Output mode", setupModes[menu.mode].label, menu.field == 2};
    texts.help = "↑↓ field   ←→ change   Enter start   Esc quit";
    return texts;
}

}  // namespace tolvin
