// SPDX-License-Identifier: MIT
// The set-up screen: output device, mixing rate and output mode, chosen before the demo starts.
#pragma once

#include "sound/audio_host.h"
#include "sound/setup_menu.h"

struct SoundSettings {
    int device = -1;             // an index of audiohost::deviceNames(), or -1 for "No sound"
    audiohost::Format format;    // 44100 Hz, 16-bit stereo unless chosen otherwise
};

// The settings soundInit opens the output with; soundStartup resets them.
SoundSettings* soundSettings();

// The first device, or "No sound" when there is none, at 44100 Hz in 16-bit stereo.
SoundSettings defaultSoundSettings(int deviceCount);

// The set-up screen as soundSetupScreen shows it: answered by the host, or read from standard
// input when it is not a terminal (setup_answer.h), or the host's menu (setup_menu.h, shown by
// audiohost::showSetupMenu). 1 accepted, 0 cancelled or failed (the sound system's error says
// which).
int askForSettings();
