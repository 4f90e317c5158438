// SPDX-License-Identifier: MIT
// What the scenes tell as they play: each scene as it begins, and the named moments within them
// that the music follows. Apart from the timeline, which plays the scenes, so that the scenes
// announcing themselves do not lean on what calls them.
#pragma once

// Told the number (1 to 14) of each scene as it begins, after its set-up and before its first
// frame. Null in the program; the recorder sets it to mark the scenes in its trace.
extern void (*sceneObserver)(int scene);

void announceScene(int scene);

// The events inside the scenes that a phrase of the song starts on, each announced once, as
// the scene shows it (or sets it going, for a palette fade). The song is composed on the times
// of tools/compose/cue_sheet.h, which the recorder's trace of these announcements is held to.
enum class Moment {
    firstLogoFalls,           // scene 2: the first logo is stamped into the water
    secondLogoAppears,        // scene 2: the second pass begins
    secondLogoFalls,
    spinningObjectsFade,      // scene 3: the first step of the fade to black
    rotatingPictureFadesIn,   // the fade from black before scene 4
    starEntersPicture,        // scene 4: the tumbling star is drawn over the picture
    starTurnsBack,            // scene 4: the picture turns the other way, the star comes closer
    silhouetteReturns,        // scene 5
    firstVisitorLeaves,       // scene 6: the tunnel's first object sets off past the viewer
    secondVisitorLeaves,
    gimbalComesCloser,        // scene 10: the gimbal stops turning and drifts closer
    cameraFliesThrough,       // scene 12: the last line has had its time
};

// The name the trace gives a moment: one word.
const char* momentName(Moment moment);

// Told the name of each moment as it is announced: a Moment's, or textLineN (N from 2 to 22)
// as the text panel shows its next line. Null in the program; the recorder sets it.
extern void (*momentObserver)(const char* name);

void announceMoment(Moment moment);
// The text panel's line (numbered from 1) is shown for the first time; line 1 comes with the
// scene.
void announceTextLine(int line);
