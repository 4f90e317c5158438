// SPDX-License-Identifier: MIT
// The set-up screen: output device, mixing rate and output mode, chosen before the demo starts.
#pragma once

#include "sound/setup_menu.h"
#include "sound/sound_settings.h"

namespace tolvin {

// The settings soundInit opens the output with; soundStartup resets them.
SoundSettings* soundSettings();

// The set-up screen as soundSetupScreen shows it: answered by the host, or read from standard
// input when it is not a terminal (setup_answer.h), or the host's menu (setup_menu.h, shown by
// audiohost::showSetupMenu). 1 accepted, 0 cancelled or failed (the sound system's error says
// which).
int askForSettings();

}  // namespace tolvin
