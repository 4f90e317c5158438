// SPDX-License-Identifier: MIT
/// @file
/// The sound set-up menu as a model: its three choices (output device, mixing rate, output
/// mode), which one is selected, what each key does, and the texts a view shows. A host's view
/// (a terminal's full screen, a web page's panel) draws setupMenuTexts and passes the user's
/// keys to setupMenuPress; nothing here reads or writes anything.
#pragma once

#include <string>
#include <vector>

#include "sound/audio_host.h"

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

/// The menu for the host's devices, opened on the choices of settings (a device it does not
/// offer, or -1, opens on "No sound"; an unknown rate on 44100 Hz, an unknown mode on 16-bit
/// stereo), with the first field selected.
SetupMenu setupMenuFor(const std::vector<std::string>& devices, const audiohost::Format& format, int device);

/// Applies key to menu.
SetupOutcome setupMenuPress(SetupMenu* menu, SetupKey key);

/// The device (-1 for "No sound") and format the menu's choices stand for.
struct SetupChoice {
    int device = -1;            ///< an index of the host's devices, or -1 for "No sound"
    audiohost::Format format;   ///< the rate and mode chosen
};
/// What menu's choices stand for.
SetupChoice setupMenuChoice(const SetupMenu& menu);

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
/// The texts of menu as it stands.
SetupMenuTexts setupMenuTexts(const SetupMenu& menu);
