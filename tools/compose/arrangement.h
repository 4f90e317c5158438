// The song: sections placed on the cue sheet, written into a grid, cut into an XM module.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/cue_sheet.h"
#include "tools/compose/xm_writer.h"

// Where a sync mark landed: its value, the time of its row, and that time's cue.
struct PlacedMark {
    int syncValue;
    double seconds;
    double cueSeconds;
};

struct ComposedSong {
    XmModule module;
    std::vector<PlacedMark> marks;
    double loopSeconds = 0;  // playing time before the song first loops
};

// The times the song is built around; the composer takes them from cue_sheet.h.
struct CuePlan {
    std::vector<Cue> cues;              // the demo's ten marks, in song order
    std::vector<SceneChange> scenes;    // the four scene changes without marks, in time order
    double outroSeconds = OutroSeconds;
};

CuePlan cueSheetPlan();

// False with a message when the plan cannot be met (values or times not rising, the wrong
// marks, cues too close for a beat to fit, a mark that would land more than 0.15 s from its cue).
bool composeSong(const CuePlan& plan, ComposedSong* song, std::string* error);
