// SPDX-License-Identifier: MIT
// The song: sections placed on the cue sheet, written into a grid, cut into an XM module.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/cue_sheet.h"
#include "tools/compose/xm_writer.h"

namespace compose {

// Where a sync mark landed: its value, the time of its row, and that time's cue.
struct PlacedMark {
    int syncValue;
    double seconds;
    double cueSeconds;
};

// Where the phrase for a moment without a mark begins.
struct PlacedSceneCue {
    const char* what;
    double seconds;
    double cueSeconds;
};

struct ComposedSong {
    XmModule module;
    std::vector<PlacedMark> marks;
    std::vector<PlacedSceneCue> sceneCues;
    double loopSeconds = 0;  // playing time before the song first loops
};

// The times the song is built around; the composer takes them from cue_sheet.h.
struct CuePlan {
    std::vector<Cue> cues;            // the demo's ten marks, in song order
    std::vector<SceneCue> scenes;     // the moments without marks, in time order
    double outroSeconds = outroLengthSeconds;
};

CuePlan cueSheetPlan();

// False with a message when the plan cannot be met (values or times not rising, the wrong
// marks or the wrong number of moments, cues too close for a beat to fit, a mark or a phrase
// that would land further from its cue than its tolerance).
bool composeSong(const CuePlan& plan, ComposedSong* song, std::string* error);

}  // namespace compose
