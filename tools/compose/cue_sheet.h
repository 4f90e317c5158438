// When the music must say what to the picture: the times of the sync marks and of the scene
// changes that the arrangement follows. Move a time here and the song is rebuilt around it.
#pragma once

struct Cue {
    int syncValue;   // the parameter of the mark (effect W)
    double seconds;  // from the start of the song
};

// In song order; the values must rise, every one is sent exactly once.
inline constexpr Cue CueSheet[] = {
    {1, 1.5},     // the first object stops flying in
    {2, 2.5},     // it starts to turn
    {3, 3.5},     // the particle picture assembles
    {4, 5.5},     // fade to white
    {5, 7.5},     // title
    {6, 40.3},    // the rotating picture begins
    {32, 153.4},  // the object rises out of view
    {48, 155.0},  // white flash, then the text panel
    {96, 251.1},  // the sliding object leaves
    {112, 255.2}, // the last scene: the program fades the music over 10 s
};

// Scene changes that run on ticks alone and carry no mark; the music changes character there,
// on the bar nearest to each time.
struct SceneChange {
    const char* scene;
    double seconds;
};

inline constexpr SceneChange SceneChanges[] = {
    {"water", 12.0},
    {"spinning objects", 21.9},
    {"camera flight", 113.3},
    {"sinking and turning objects", 135.8},
};

// The song plays on at least this long past the last cue before it loops.
inline constexpr double OutroSeconds = 32.0;
