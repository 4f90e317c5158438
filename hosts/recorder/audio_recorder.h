// SPDX-License-Identifier: MIT
// The recorder's audio device: the virtual clock pulls the samples at every timer tick.
#pragma once

#include <cstdint>
#include <string>

namespace tolvin {

// The music of the opened device is also written to path (empty: discarded).
void recorderSetWavPath(const std::string& path);
// Whether songs are mixed off the main thread with their marks found ahead (the default), or
// on the clock by the fill routine, as the real-time device does.
void recorderSetMixAhead(bool ahead);
// Renders the frames that fall into the next periodNanoseconds of virtual time.
void recorderAudioAdvance(std::uint64_t periodNanoseconds);
// Total frames pulled through the fill routine since the device opened.
std::uint64_t recorderAudioFrames();
// Finishes the WAV file; true if it was written whole (or none was asked for), else error
// says which file and why.
bool recorderAudioFinish(std::string* error = nullptr);
// Closes the device and forgets the WAV path (for tests).
void recorderAudioReset();

}  // namespace tolvin
