// SPDX-License-Identifier: MIT
// How the sound system's operations set their numbered errors (sound_error_codes.h): the last
// one set, with an optional detailed text.
#pragma once

#include <new>
#include <string>

#include "sound/sound_error_codes.h"

namespace tolvin {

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

}  // namespace tolvin
