// SPDX-License-Identifier: MIT
// The set-up screen: output device, mixing rate and output mode, chosen before the demo starts.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sound/audio_host.h"

struct SoundSettings {
    int device = -1;             // an index of audiohost::deviceNames(), or -1 for "No sound"
    audiohost::Format format;    // 44100 Hz, 16-bit stereo unless chosen otherwise
};

inline constexpr int setupRates[] = {48000, 44100, 32000, 22050, 11025};

// The output modes, in the order the set-up screens offer them.
struct SetupMode {
    const char* word;    // as typed on an answer line
    const char* label;   // as shown in the menu
    int bits;
    int channels;
};
inline constexpr SetupMode setupModes[] = {
    {"16s", "16-bit stereo", 16, 2},
    {"16m", "16-bit mono", 16, 1},
    {"8s", "8-bit stereo", 8, 2},
    {"8m", "8-bit mono", 8, 1},
};

// The settings soundInit opens the output with; soundStartup resets them.
SoundSettings* soundSettings();

// The first device, or "No sound" when there is none, at 44100 Hz in 16-bit stereo.
SoundSettings defaultSoundSettings(int deviceCount);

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

// The set-up screen as soundSetupScreen shows it: answered by the host, or read from standard
// input when it is not a terminal, or the menu on the terminal. 1 accepted, 0 cancelled or
// failed (the sound system's error says which).
int askForSettings();

// The full-screen menu on a terminal: 1 accepted, 0 cancelled, -1 when the terminal cannot
// be driven (message in error). The terminal is restored on every path.
int runSetupMenu(int inputFd, int outputFd, const std::vector<std::string>& devices,
                 SoundSettings* settings, std::string* error);
