// SPDX-License-Identifier: MIT
// The set-up screen's answer line: what a program that is not started on a terminal reads
// instead of showing the menu.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "sound/setup_menu.h"
#include "sound/sound_settings.h"

namespace tolvin {

// What one answer line chose: the settings, or why the line is not understood.
struct SetupAnswer {
    bool understood = false;
    SoundSettings settings;   // when understood
    std::string error;        // when not
};

// The answer line, when standard input is not a terminal, without its line end. Words apart by
// white space, in any order, each of them one of:
//   nosound              no output device (the song still plays silently)
//   0, 1, 2 ...          the device of that index in the host's list (no sign, no leading zeros)
//   48000 ... 11025      a mixing rate of the set-up screen, written as here
//   16s, 16m, 8s, 8m     16- or 8-bit, stereo or mono
// An empty line keeps the defaults. Any other word, or two words that choose differently for
// the same setting ("nosound 0", "44100 22050"), makes the whole line not understood. Pure: no
// input, output or state, so any bytes at all may be given.
SetupAnswer parseSetupAnswer(std::string_view line, int deviceCount);

// Longer answer lines are refused, not cut: no answer needs more than a few words.
inline constexpr std::size_t maxSetupAnswerBytes = 4096;

// Reads one line from in, going on after a signal: 1 accepted, 0 cancelled (end of input before
// anything was read), -1 not understood, too long or unreadable (message in error).
int readSetupAnswer(std::FILE* in, int deviceCount, SoundSettings* settings, std::string* error);

}  // namespace tolvin
