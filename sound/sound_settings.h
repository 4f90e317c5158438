// SPDX-License-Identifier: MIT
// The settings the sound output opens with: what the set-up screen or its answer line chooses.
#pragma once

#include "sound/audio_host.h"

namespace tolvin {

struct SoundSettings {
    int device = -1;             // an index of audiohost::deviceNames(), or -1 for "No sound"
    audiohost::Format format;    // 44100 Hz, 16-bit stereo unless chosen otherwise
};

// The first device, or "No sound" when there is none, at 44100 Hz in 16-bit stereo.
inline SoundSettings defaultSoundSettings(int deviceCount) {
    SoundSettings settings;
    settings.device = deviceCount > 0 ? 0 : -1;
    settings.format = audiohost::Format{};
    return settings;
}

}  // namespace tolvin
