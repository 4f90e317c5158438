// SPDX-License-Identifier: MIT
// A terminal switched to raw input (keys one by one, no echo) for as long as this lives, and
// put back as it was on every way out: the end of the scope, exit(), and the signals that end
// a program (Ctrl+C, SIGTERM, the terminal hanging up, a crash), which are then raised again.
#pragma once

#include <string>

namespace tolvin {

struct RawTerminal {
    bool active = false;   // raw now; false when it could not be switched (error says why)

    // inputFd is the terminal's keyboard; outputFd, where enterSequence was written, receives
    // leaveSequence on the way out (the alternate screen left, the cursor shown).
    RawTerminal(int inputFd, int outputFd, std::string enterSequence, std::string leaveSequence,
                std::string* error);
    ~RawTerminal();

    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
};

}  // namespace tolvin
