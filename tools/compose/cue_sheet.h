// SPDX-License-Identifier: MIT
// When the music must say what to the picture: the times of the sync marks and of the moments
// that the timeline fixes by its ticks. Move a time here and the song is rebuilt around it.
#pragma once

#include <string_view>

namespace compose {

struct Cue {
    int syncValue;   // the parameter of the mark (effect W)
    double seconds;  // from the start of the song
};

// In song order; the values must rise, every one is sent exactly once. Each time is the middle
// of the 10-ms tick in which its mark has always arrived: the scenes that wait for a mark start
// on the same tick however the music around it changes.
inline constexpr Cue markCueSheet[] = {
    {1, 1.495},     // the first object stops flying in
    {2, 2.495},     // it starts to turn
    {3, 3.505},     // the particle picture assembles
    {4, 5.495},     // fade to white
    {5, 7.495},     // title
    {6, 40.305},    // the rotating picture begins
    {32, 153.395},  // the object rises out of view
    {48, 155.005},  // white flash, then the text panel
    {96, 251.095},  // the sliding object leaves
    {112, 255.195}, // the last scene: the program fades the music over 10 s
};

// Moments that run on ticks alone and carry no mark, as the recorder shows them: the tick of
// each scene's first frame, or of the first frame that shows the event. A phrase of the song
// starts on every one of them. Each names the line of the recorder's trace that the timeline
// writes for it, a scene's start ("scene N", driver/clock.h's beginScene) or a moment ("moment
// NAME", driver/announcements.h), and the trace of the whole demo is held to these times.
struct SceneCue {
    const char* what;
    double seconds;
    const char* traced;
};

inline constexpr SceneCue sceneCueSheet[] = {
    {"water", 12.01, "scene 2"},
    {"the first logo falls into the water", 14.44, "moment firstLogoFalls"},
    {"the second logo appears", 17.01, "moment secondLogoAppears"},
    {"the second logo falls into the water", 19.41, "moment secondLogoFalls"},
    {"spinning objects", 21.94, "scene 3"},
    {"the spinning objects fade to black", 33.57, "moment spinningObjectsFade"},
    {"the rotating picture fades in", 37.40, "moment rotatingPictureFadesIn"},
    {"the star enters the rotating picture", 43.54, "moment starEntersPicture"},
    {"the star turns back towards the viewer", 52.51, "moment starTurnsBack"},
    {"wobbling picture", 61.51, "scene 5"},
    {"the silhouette comes back", 69.54, "moment silhouetteReturns"},
    {"tunnel", 72.45, "scene 6"},
    {"the first tunnel object flies past", 82.37, "moment firstVisitorLeaves"},
    {"the second tunnel object flies past", 95.37, "moment secondVisitorLeaves"},
    {"radial tunnel", 102.38, "scene 7"},
    {"camera flight", 113.37, "scene 8"},
    {"sinking object", 135.80, "scene 9"},
    {"turning object", 141.57, "scene 10"},
    {"the turning object stops and comes closer", 148.00, "moment gimbalComesCloser"},
    {"rising object", 149.40, "scene 11"},
    // The text panel's lines, 400 ticks apart from the first change on.
    {"text line 2", 159.12, "moment textLine2"},
    {"text line 3", 163.12, "moment textLine3"},
    {"text line 4", 167.12, "moment textLine4"},
    {"text line 5", 171.12, "moment textLine5"},
    {"text line 6", 175.12, "moment textLine6"},
    {"text line 7", 179.12, "moment textLine7"},
    {"text line 8", 183.12, "moment textLine8"},
    {"text line 9", 187.12, "moment textLine9"},
    {"text line 10", 191.12, "moment textLine10"},
    {"text line 11", 195.12, "moment textLine11"},
    {"text line 12", 199.12, "moment textLine12"},
    {"text line 13", 203.12, "moment textLine13"},
    {"text line 14", 207.12, "moment textLine14"},
    {"text line 15", 211.12, "moment textLine15"},
    {"text line 16", 215.12, "moment textLine16"},
    {"text line 17", 219.12, "moment textLine17"},
    {"text line 18", 223.12, "moment textLine18"},
    {"text line 19", 227.12, "moment textLine19"},
    {"text line 20", 231.12, "moment textLine20"},
    {"text line 21", 235.12, "moment textLine21"},
    {"text line 22", 239.12, "moment textLine22"},
    {"the camera flies through the panel", 243.12, "moment cameraFliesThrough"},
    {"sliding object", 245.11, "scene 13"},
};

// The time the sheet gives a line of the trace ("scene 7", "moment starTurnsBack"); -1 for none.
constexpr double sceneCueSeconds(std::string_view traced) {
    for (const SceneCue& cue : sceneCueSheet) {
        if (traced == cue.traced) return cue.seconds;
    }
    return -1;
}

// How far the music may land from a cue: a phrase within a few milliseconds of tempo
// rounding, well inside one frame of the picture; a mark inside the 10-ms tick of its cue.
inline constexpr double phraseTolerance = 0.02;
inline constexpr double markTolerance = 0.005;

// The last scene ends the program 1024 ticks after it begins, while the fade that mark 112
// starts is just reaching nothing: the song's last phrase must have died away by then.
inline constexpr double programEndSeconds = 265.35;

// The song plays on at least this long past the last cue before it loops.
inline constexpr double outroLengthSeconds = 32.0;

}  // namespace compose
