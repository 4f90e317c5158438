// Placeholder definitions until this subsystem lands; deleted by its real sources.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <cstdlib>
#include "sound/sound.h"
#include "sound/xm_sync.h"

// Defines the sound calls so that they do nothing and answer with an empty value: 0 for the
// integers, null for the pointers, false for the scan. No argument is read, kept or written
// through, so the marks and error of scanXmSyncMarks stay as the caller left them.
void soundStartup() {  }
int soundSetupScreen() { return {}; }
int soundLastError() { return {}; }
const char* soundErrorText(int error) { return {}; }
int soundInit() { return {}; }
SoundModule* soundLoadModule(const char* fileName) { return {}; }
// Answers 0 without keeping or calling routine or either hook.
int soundSetTimer(std::int32_t rate, std::int32_t displaySync, TimerRoutine routine, TimerHook preVerticalRetrace, TimerHook postVerticalRetrace) { return {}; }
std::int32_t soundPlayModule(SoundModule* module, int loop) { return {}; }
int soundSetSyncHandler(std::int32_t playHandle, SyncRoutine routine) { return {}; }
int soundSetMusicVolume(std::int32_t playHandle, std::int32_t volume) { return {}; }
int soundStopModule(std::int32_t playHandle) { return {}; }
int soundFreeModule(SoundModule* module) { return {}; }
int soundRemoveTimer() { return {}; }
int soundClose() { return {}; }
bool scanXmSyncMarks(const std::uint8_t* data, std::size_t size, std::vector<SyncMark>* marks, std::string* error) { return {}; }
