// The sound system's numbered errors: the last one set, with an optional detailed text.
#pragma once

#include <new>
#include <string>

enum SoundError : int {
    soundErrNone = 0,
    soundErrNoOutput = 1,          // soundInit has not opened the output
    soundErrDevice = 2,            // the output device would not open
    soundErrFileOpen = 3,          // the module file cannot be opened
    soundErrFileRead = 4,          // reading the module file failed
    soundErrFileTooLarge = 5,
    soundErrNotModule = 6,         // the player refuses the file
    soundErrBadPatterns = 7,       // the XM pattern data is damaged
    soundErrNoMemory = 8,
    soundErrBadModule = 9,         // a module handle that is not loaded
    soundErrBadPlayHandle = 10,
    soundErrAlreadyPlaying = 11,
    soundErrModuleInUse = 12,      // freeing a module that still plays
    soundErrPlayerStart = 13,
    soundErrBadTimerRate = 14,
    soundErrTimerRunning = 15,
    soundErrTimerStart = 16,
    soundErrDisplaySync = 17,      // a timer synchronised to the display is not offered
    soundErrTerminal = 18,         // the set-up screen cannot drive the terminal
    soundErrSetupAnswer = 19,      // a set-up line that is not understood
    soundErrCount
};

// Sets the error returned by soundLastError; detail, when given, replaces the table's text.
void setSoundError(int error, std::string detail = {});
void clearSoundError();

// Runs one operation of the sound system so that running out of memory fails it with the
// table's text (which needs no memory) instead of ending the program.
template <class Result, class Body>
Result failingWithoutMemory(Result failed, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        setSoundError(soundErrNoMemory);
        return failed;
    }
}
