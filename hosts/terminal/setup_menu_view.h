// SPDX-License-Identifier: MIT
// The sound set-up menu on a terminal's full screen, drawn with the capabilities the terminal
// database gives for its TERM: the host's view of sound/setup_menu.h.
#pragma once

#include <string>

#include "sound/setup_menu.h"

namespace tolvin {

// Shows menu on the terminal of inputFd (its keys) and outputFd (its screen) until Enter or
// Esc, redrawn whenever the terminal changes size, and leaves the terminal as it found it on
// every way out: 1 accepted, 0 cancelled, -1 when this terminal cannot show it (error says why).
int runTerminalMenu(int inputFd, int outputFd, SetupMenu* menu, std::string* error);

}  // namespace tolvin
