// The sound system the demo calls: set-up screen, module playback over libxmp, the 100 Hz
// timer, sync marks from effect W, music volume. Results marked "ok" are non-zero on success.
#pragma once

#include <cstdint>

struct SoundModule;   // a loaded module; nullptr means none

using TimerRoutine = std::int32_t (*)();
using TimerHook = void (*)();
using SyncRoutine = std::int32_t (*)(std::int32_t value, std::int32_t position, std::int32_t row);

void soundStartup();
int soundSetupScreen();                    // 1 accepted, 0 cancelled or failed
int soundLastError();                      // 0 = none
const char* soundErrorText(int error);
int soundInit();
SoundModule* soundLoadModule(const char* fileName);
// rate in thousandths of a hertz; displaySync 0 = not synchronised to the display
int soundSetTimer(std::int32_t rate, std::int32_t displaySync, TimerRoutine routine,
                  TimerHook preVerticalRetrace, TimerHook postVerticalRetrace);
std::int32_t soundPlayModule(SoundModule* module, int loop);   // play handle 1..16, 0 on failure
int soundSetSyncHandler(std::int32_t playHandle, SyncRoutine routine);
int soundSetMusicVolume(std::int32_t playHandle, std::int32_t volume);   // 0..64
int soundStopModule(std::int32_t playHandle);
int soundFreeModule(SoundModule* module);
int soundRemoveTimer();
int soundClose();
