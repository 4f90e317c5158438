// SPDX-License-Identifier: MIT
/// @file
/// The sound system's error codes, and how a program reads the last one.
#pragma once

#include "gfxlib/global_names.h"

namespace tolvin {

/// The numbered errors of the sound system: soundLastError gives the last one set,
/// soundErrorText its message.
enum SoundError : int {
    soundErrNone = 0,              ///< no error
    soundErrNoOutput = 1,          ///< soundInit has not opened the output
    soundErrDevice = 2,            ///< the output device would not open
    soundErrFileOpen = 3,          ///< the module file cannot be opened
    soundErrFileRead = 4,          ///< reading the module file failed
    soundErrFileTooLarge = 5,      ///< the module file is larger than the player takes
    soundErrNotModule = 6,         ///< the player refuses the file
    soundErrBadPatterns = 7,       ///< the XM pattern data is damaged
    soundErrNoMemory = 8,          ///< not enough memory
    soundErrBadModule = 9,         ///< a module handle that is not loaded
    soundErrBadPlayHandle = 10,    ///< a play handle that is not playing
    soundErrAlreadyPlaying = 11,   ///< a module plays already (one at a time)
    soundErrModuleInUse = 12,      ///< freeing a module that still plays
    soundErrPlayerStart = 13,      ///< the player could not start the module
    soundErrBadTimerRate = 14,     ///< a timer rate outside 1..1000000 mHz
    soundErrTimerRunning = 15,     ///< the timer runs already
    soundErrTimerStart = 16,       ///< the host could not start the timer
    soundErrDisplaySync = 17,      ///< a timer synchronised to the display is not offered
    soundErrTerminal = 18,         ///< the set-up screen cannot drive the terminal
    soundErrSetupAnswer = 19,      ///< a set-up line that is not understood
    soundErrCount                  ///< the number of codes
};

/// The last error set: soundErrNone (0) when none.
int soundLastError();
/// The message of error: the detailed text of the last error when error is it, else the
/// table's text ("Unknown sound system error" for a number outside it).
const char* soundErrorText(int error);

}  // namespace tolvin
