// SPDX-License-Identifier: MIT
/// @file
/// The sound system: the set-up screen, XM module playback over libxmp, the 100 Hz timer, sync
/// marks from the song's effect W, and the music volume. What it needs of the machine is the
/// audio contract, audio_host.h, which the host a program links defines.
///
/// The calls in order: soundStartup, soundSetupScreen, soundInit, soundLoadModule,
/// soundSetTimer, soundPlayModule, soundSetSyncHandler; at the end soundStopModule,
/// soundFreeModule, soundRemoveTimer and soundClose. Every operation returning a SoundResult
/// gives non-zero on success, unlike plexo's ErrorCode (0 for success); on failure
/// soundLastError and soundErrorText tell what went wrong (sound_error_codes.h). Running out of
/// memory fails an operation, it never ends the program.
#pragma once

#include <cstdint>

#include "gfxlib/types.h"
#include "sound/sound_error_codes.h"
#include "gfxlib/global_names.h"

namespace tolvin {

struct SoundModule;   ///< a loaded module; nullptr means none

/// What the sound system's operations return: non-zero (1, or a play handle) for success, 0
/// for a failure that soundLastError names. It is the other way round from plexo's ErrorCode.
using SoundResult = int;

/// Whether a sound system operation succeeded: result is non-zero.
[[nodiscard]] constexpr bool soundSucceeded(SoundResult result) { return result != 0; }
/// plexo's ErrorCode is not a SoundResult (its success is 0): succeeded tests it.
bool soundSucceeded(ErrorCode code) = delete;

/// The timer's routine, called 100 times a second (or at the rate asked for) beside the main
/// thread; its result is ignored.
using TimerRoutine = std::int32_t (*)();
/// A routine around the display's retrace; not called (display-synchronised timers are not
/// offered).
using TimerHook = void (*)();
/// The sync routine: called with the parameter of every sync mark (effect W) the song
/// passes, its song position and its row, when the music reaches it; its result is ignored.
using SyncRoutine = std::int32_t (*)(std::int32_t value, std::int32_t position, std::int32_t row);

/// Resets the settings to their defaults (the first device, 44100 Hz, 16-bit stereo, full
/// volume) and clears the last error. Call it first.
void soundStartup();
/// The set-up screen on the terminal: output device ("No sound" among them), mixing rate and
/// output mode, chosen with the arrow keys, Enter to accept, Esc to cancel; without a terminal
/// it reads one answer line from standard input. A host may answer it itself
/// (audiohost::scriptedSetup).
/// @return 1 accepted (success), 0 cancelled or failed (soundLastError tells which:
///         soundErrNone for a cancel, soundErrTerminal or soundErrSetupAnswer for a failure).
[[nodiscard]] SoundResult soundSetupScreen();
/// Opens the output device the settings name, in their format.
/// @return 1 for success, or 0 with soundErrDevice.
[[nodiscard]] SoundResult soundInit();
/// Reads and loads an XM module file, and finds its sync marks (effect W) in its patterns.
/// @return the module, or nullptr with soundErrFileOpen, soundErrFileRead,
///         soundErrFileTooLarge, soundErrNotModule, soundErrBadPatterns or soundErrNoMemory.
[[nodiscard]] SoundModule* soundLoadModule(const char* fileName);
/// Starts the timer: routine is called rate / 1000 times a second (rate in thousandths of a
/// hertz, 1..1000000; the demo's tick is 100000). While a song plays through an output that
/// tells what has been heard, the calls follow the song as it sounds (call n once
/// n * 1000 / rate seconds of it have been heard), so the ticks keep with the music through a
/// slow start, a stall or a drifting sound card. displaySync must be 0; the two hooks are not
/// called.
/// @return 1 for success, or 0 with soundErrDisplaySync, soundErrBadTimerRate,
///         soundErrTimerRunning or soundErrTimerStart.
[[nodiscard]] SoundResult soundSetTimer(std::int32_t rate, std::int32_t displaySync,
                                        TimerRoutine routine, TimerHook preVerticalRetrace,
                                        TimerHook postVerticalRetrace);
/// Starts playing module (looping when loop is non-zero) through the output soundInit opened.
/// One module plays at a time.
/// @return its play handle, 1..16, for success (non-zero, as a SoundResult), or 0 with
///         soundErrBadModule, soundErrNoOutput, soundErrAlreadyPlaying, soundErrPlayerStart or
///         soundErrNoMemory.
[[nodiscard]] std::int32_t soundPlayModule(SoundModule* module, int loop);
/// Has routine called for every sync mark the playing module passes (nullptr: none).
/// @return 1 for success, or 0 with soundErrBadPlayHandle.
SoundResult soundSetSyncHandler(std::int32_t playHandle, SyncRoutine routine);
/// Sets the music volume, 0 (silent) to 64 (full); values beyond are held to that range.
/// @return 1 for success, or 0 with soundErrBadPlayHandle.
SoundResult soundSetMusicVolume(std::int32_t playHandle, std::int32_t volume);
/// Stops the module playHandle plays. @return 1 for success, or 0 with soundErrBadPlayHandle.
SoundResult soundStopModule(std::int32_t playHandle);
/// Frees a loaded module that does not play.
/// @return 1 for success, or 0 with soundErrBadModule or soundErrModuleInUse.
SoundResult soundFreeModule(SoundModule* module);
/// Stops the timer, if it runs. @return 1 (success: it cannot fail).
SoundResult soundRemoveTimer();
/// Stops the music, closes the output, stops the timer and frees every module.
/// @return 1 (success: it cannot fail).
SoundResult soundClose();

}  // namespace tolvin
