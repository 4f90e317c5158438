// SPDX-License-Identifier: MIT
// The set-up screen: the host's menu on a terminal, one answer line otherwise.
#include "sound/setup_screen.h"

#include <cstdio>

#include "gfxlib/console.h"
#include "sound/setup_answer.h"
#include "sound/setup_menu.h"
#include "sound/sound_errors.h"

namespace tolvin {


int askForSettings() {
    clearSoundError();
    const std::vector<std::string> devices = audiohost::deviceNames();
    const int deviceCount = static_cast<int>(devices.size());
    SoundSettings* settings = soundSettings();
    *settings = defaultSoundSettings(deviceCount);

    const int scripted = audiohost::scriptedSetup();
    if (scripted == 1) return 1;
    if (scripted == -1) return 0;

    std::string error;
    if (!consoleIsTerminal(0)) {
        const int answer = readSetupAnswer(stdin, deviceCount, settings, &error);
        if (answer < 0) setSoundError(soundErrSetupAnswer, error);
        return answer == 1 ? 1 : 0;
    }
    SetupMenu menu = setupMenuFor(devices, settings->format, settings->device);
    std::fflush(stdout);
    const int answer = audiohost::showSetupMenu(&menu, &error);
    if (answer < 0) {
        setSoundError(soundErrTerminal, error);
        return 0;
    }
    if (answer == 1) {
        const SetupChoice choice = setupMenuChoice(menu);
        settings->device = choice.device;
        settings->format = choice.format;
    }
    return answer == 1 ? 1 : 0;
}

SoundSettings* soundSettings() {
    // The settings belong to the set-up screen that chooses them; playback reads them.
    static SoundSettings settings;
    // Each call returns the address of the same object, so a change made through one pointer is
    // seen by all its users.
    return &settings;
}

}  // namespace tolvin
