// SPDX-License-Identifier: MIT
// Error numbers and the texts a user sees after "error: ".
#include "sound/sound_errors.h"

namespace tolvin {

namespace {

// The code and its detail form one pair, replaced together by setSoundError, and soundErrorText
// relies on the detail belonging to this code.
int lastError = soundErrNone;
std::string lastDetail;

// Indexed by SoundError value, so the order must match the enum; a text left out would shift those
// after it and leave a null pointer at the end.
const char* const messages[soundErrCount] = {
    "No error",
    "Sound output is not running (soundInit was not called or failed)",
    "Cannot open the sound output device",
    "Cannot open the module file",
    "Cannot read the module file",
    "The module file is too large",
    "The module file is not a module the player can play",
    "The module's pattern data is damaged",
    "Not enough memory for the module",
    "Invalid module handle (not loaded or already freed)",
    "Invalid play handle (not playing or already stopped)",
    "A module is already playing; stop it first",
    "The module is still playing; stop it before freeing it",
    "The player could not start at the chosen mixing rate and mode",
    "Timer rate out of range (0.001 to 1000 Hz)",
    "A timer is already running; remove it first",
    "Cannot start the timer",
    "A timer synchronised to the display is not available",
    "The set-up screen cannot drive this terminal",
    "Set-up answer not understood (an empty line accepts the defaults)",
};

}  // namespace

// An omitted detail arrives empty and wipes the previous one, so old text cannot attach to a new
// code.
void setSoundError(int error, std::string detail) {
    lastError = error;
    lastDetail = std::move(detail);
}

void clearSoundError() { setSoundError(soundErrNone); }

int soundLastError() { return lastError; }

const char* soundErrorText(int error) {
    // The pointer returned here points into lastDetail and holds only until the next
    // setSoundError.
    if (error == lastError && !lastDetail.empty()) return lastDetail.c_str();
    // soundErrCount is 20, so 0 to 19 reach the table.
    if (error < 0 || error >= soundErrCount) return "Unknown sound system error";
    return messages[error];
}

}  // namespace tolvin
