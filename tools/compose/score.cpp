// SPDX-License-Identifier: MIT
#include "tools/compose/score.h"

#include <algorithm>
#include <cmath>

#include "tools/compose/cue_sheet.h"
#include "tools/compose/score_parts.h"

namespace compose {

namespace {

void writeOpening(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    switch (s.mood) {
        case Mood::drift:
            padChord(g, r, chordNamed("Am"), 26);
            playLine(g, r, bellChannel, Instrument::bell, "a4", 20, 0);
            break;
        case Mood::halt:  // the object stops: a soft thump and a bell
            putNote(g, r, kickChannel, 60, Instrument::kick, 30);
            putNote(g, r, bassChannel, 33, Instrument::bass, 34);
            playLine(g, r, bellChannel, Instrument::bell, "a5", 40, 0);
            break;
        case Mood::turn:
            padChord(g, r, chordNamed("F"), 28);
            playLine(g, r, bellChannel, Instrument::bell, "e5 . . . g5", 36, 0);
            break;
        case Mood::particles:  // sparkles that climb while the picture assembles
            padChord(g, r, chordNamed("C"), 30);
            playLine(g, r, pluckChannel, Instrument::pluck, "a4 c5 e5 a5 c5 e5 a5 c6 e5 a5 c6 e6 a5 c6 e6 a6", 30, 0);
            for (int i = 0; i < 16; ++i) pan(g, r + i, pluckChannel, i % 2 ? 0x30 : 0xD0);
            for (int i = 0; i < s.rows; i += 2) putNote(g, r + i, closedHatChannel, 60, Instrument::closedHat, 10 + i);
            break;
        case Mood::whiteout:
            padChord(g, r, chordNamed("G"), 34);
            playLine(g, r, bellChannel, Instrument::bell, "b5 . . . . . . . d6", 34, 0);
            riserInto(g, s.end(), s.rows, s.rows * rowSeconds(s.unitBpm[0]), 52);
            closedHats(g, r, 1, 30);
            snareRoll(g, s.end(), 4, 1, 20, 42);
            break;
        default: break;
    }
}

void writeTitle(SongGrid* g, const Section& s) {
    downbeat(g, s.firstRow, 44);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = mainChords()[b % 4];
        padChord(g, bar, c, 30);
        bassLong(g, bar, c, 36);
        if (b % 2 == 0) playLine(g, bar, bellChannel, Instrument::bell, titleBell, 38, 0);
    });
    if (s.tailRows() > 0) playLine(g, s.end() - s.tailRows(), bellChannel, Instrument::bell, "e5 . g5 .", 26, 0);
}

// The quiet water, one chord of Am F C G for each of its four phrases (the logos arrive and
// fall in on the phrase starts, about five beats apart): a soft arpeggio, the bell, a hat that
// ticks like drops. A logo that falls in splashes: a low thump, a soft crash, the pluck falling
// through the chord; the second logo arrives on a climbing shimmer.
void writeWater(SongGrid* g, const Section& s) {
    static constexpr std::string_view bells[] = {"a5 . . . . . . . e5", "f5 . . . . . . . c5", "e5 . . . . . . . g5",
                                                 "d5 . . . . . . . b4"};
    const int phrase = g->waterPhrase++ % 4;
    const Chord& c = mainChords()[phrase];
    const int r = s.firstRow;
    padChord(g, r, c, 20);
    bassLong(g, r, c, 26);
    playLine(g, r, bellChannel, Instrument::bell, bells[phrase], 28, 0);
    switch (s.mood) {
        case Mood::water:
            downbeat(g, r, 26);
            arpeggio(g, r, s.rows, c, 2, 22);
            break;
        case Mood::splash: {
            crash(g, r, 30);
            putNote(g, r, kickChannel, 60, Instrument::kick, 40);
            const int root = pitchAtOrAbove(c.root, 67);
            for (int i = 0; i < 6; ++i) {
                putNote(g, r + i, pluckChannel, root + chordTone({0, c.third}, 5 - i), Instrument::pluck, 30 - 2 * i);
                pan(g, r + i, pluckChannel, i % 2 ? 0x30 : 0xD0);
            }
            arpeggio(g, r + 8, s.rows - 8, c, 2, 20);
            break;
        }
        default:  // the second logo
            for (int i = 0; i < 8; ++i) putNote(g, r + i, closedHatChannel, 60, Instrument::closedHat, 8 + 2 * i);
            arpeggio(g, r, s.rows, c, 1, 20);
            break;
    }
    for (int row = r + 6; row < s.end(); row += 8) putNote(g, row, closedHatChannel, 60, Instrument::closedHat, 16);
}

// The beat arrives: half-time kicks, then claps, hats opening, the hook's first notes, and a
// roll with the riser into the rotating picture.
void writeSpinning(SongGrid* g, const Section& s) {
    const int n = s.bars();
    downbeat(g, s.firstRow, 40);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = mainChords()[b % 4];
        padChord(g, bar, c, 24);
        bassOffbeats(g, bar, c, 36);
        kicks(g, bar, b < n / 2, 50);
        if (b >= n / 2) claps(g, bar, 36);
        closedHats(g, bar, b < 2 ? 2 : 1, 28);
        if (b >= n * 3 / 4) openHats(g, bar, 22);
        arpeggio(g, bar, rowsPerBar, c, 1, 24);
        if (b >= n - 4 && b < n - 1) hookBar(g, bar, b, 30, 0);
    });
    if (s.tailRows() > 0) putNote(g, s.end() - s.tailRows(), kickChannel, 60, Instrument::kick, 44);
    putNote(g, s.end() - 4, openHatChannel, 60, Instrument::openHat, 30);  // the groove lets go as the picture dims
}

// The spinning objects fade to black: the band stops and its chord dies away with the light.
void writeFade(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    // The chord that played over them is let go, and the floor with it; the bell and the keys
    // answer once in the dark.
    for (int ch : {bassChannel, padChannel1, padChannel2, padChannel3, padChannel4, padChannel5, padChannel6,
                   padTwinChannel1, padTwinChannel2, padTwinChannel3, padTwinChannel4, padTwinChannel5,
                   padTwinChannel6})
        putKeyOff(g, r, ch);
    g->padChord = -1;
    playLine(g, r, bellChannel, Instrument::bell, "c6 . . . . . a5 . . . . . e5", 20, 0);
    playLine(g, r, keysChannel, Instrument::keys, "f5 . a5 . . . . . . . c6 . . . . . . . . . a5", 14, 0);
}

// The rotating picture fades in from black: strings swell on the dominant, shaker ticks and
// a soft riser climb towards the moment it starts to turn. No roll: the picture is still.
void writeDawn(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const Chord e = chordNamed("E");
    padChord(g, r, e, 18);
    bassLong(g, r, e, 22);
    playLine(g, r, bellChannel, Instrument::bell, "b5 . . . . . . . g#5", 20, 0);
    for (int i = 0; i < s.rows; ++i)
        putNote(g, r + i, shakerChannel, 60, Instrument::shaker, 8 + 26 * i / std::max(1, s.rows - 1) - (i % 2 ? 6 : 0));
    riserInto(g, s.end(), s.rows, s.rows * rowSeconds(s.unitBpm.back()), 30);
}

// The picture turns: drums and bass alone under a held chord, waiting for the star.
void writeRotate(SongGrid* g, const Section& s) {
    downbeat(g, s.firstRow, 50);
    const Chord am = chordNamed("Am");
    padChord(g, s.firstRow, am, 22);
    eachBar(s, [&](int bar, int) {
        kicks(g, bar, false, 54);
        closedHats(g, bar, 2, 30);
        bassPushed(g, bar, am, 42);
    });
    const int tail = s.tailRows();
    for (int r = 0; r < tail; r += rowsPerBeat) putNote(g, s.end() - tail + r, kickChannel, 60, Instrument::kick, 50);
    snareRoll(g, s.end(), std::min(tail > 0 ? tail : rowsPerBar, 12), 1, 18, 50);
}

// The star: the whole band and the hook, loud; after four bars the answer over E turns the
// phrase towards the reversal.
void writeStar(SongGrid* g, const Section& s) {
    eachBar(s, [&](int bar, int b) {
        const bool turn = b >= 4;
        const Chord c = turn ? chordNamed("E") : mainChords()[b % 4];
        fullBar(g, bar, c, b % 4 == 0 && !turn, 13, turn ? bassPushed : bassOffbeats);
        arpeggio(g, bar, rowsPerBar, c, 1, 30);
        if (turn) {
            playBar(g, bar, leadChannel, Instrument::lead, "b5 . - g#5 . - e5 . d6 . - b5 . - g#5 .", 54, 0);
            snareRoll(g, bar + rowsPerBar, 8, 2, 24, 40);
        } else {
            hookBar(g, bar, b, 54, 0);
            playBar(g, bar, bellChannel, Instrument::bell, hookBars[b % 4], 22, 12);
        }
    });
    shortBarFill(g, s, 24, 48);
    snareRoll(g, s.end(), 4, 1, 26, 44);
}

// The star turns back: the hook turned round over F G Em Am, a broken beat, the bass pushed.
void writeReversal(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("F G Em Am");
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 4];
        if (b == 0) crash(g, bar, 50);
        if (b >= 4) closedHats(g, bar, 2, 30), openHats(g, bar, 26);
        brokenKicks(g, bar, 56);
        claps(g, bar, 44);
        closedHats(g, bar, 1, 32);
        bassPushed(g, bar, c, 44);
        padChord(g, bar, c, 26);
        arpeggio(g, bar, rowsPerBar, c, 2, 26);
        if (b < 4) playBar(g, bar, leadChannel, Instrument::lead, turnedBars[b % 4], 46, 0);
        else playBar(g, bar, bellChannel, Instrument::bell, "a5 . . . c6 . . . e6 . . . . . . .", 36, 0);
    });
    shortBarFill(g, s, 22, 46);
    snareRoll(g, s.end(), 8, 1, 20, 46);
}

// The wobble: the band drops out; pad, bell and a slow bass, quiet, until the silhouette
// comes back and a riser lifts into the tunnel.
void writeWobble(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Dm Bb F C Dm Bb C E");
    const int n = s.bars();
    crash(g, s.firstRow, 24);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 8];
        padChord(g, bar, c, 13);
        bassLong(g, bar, c, 16);
        playBar(g, bar, bellChannel, Instrument::bell, themeBars[(b + 4) % 8], 20, 0);
        if (b == n - 1) closedHats(g, bar, 4, 14);
    });
    if (s.tailRows() > 0) padChord(g, s.end() - s.tailRows(), chords[n % 8], 13);
}

// The silhouette comes back and grows towards the viewer: hats, a roll and the riser lift out
// of the breakdown into the tunnel. It starts as a speck far away, so the lift starts from
// nothing: no crash, the chord changes softly and everything grows with it.
void writeReturn(SongGrid* g, const Section& s) {
    const Chord e = chordNamed("E");
    padChord(g, s.firstRow, e, 14);
    bassLong(g, s.firstRow, e, 18);
    for (int r = 0; r < s.rows; ++r) {
        putNote(g, s.firstRow + r, closedHatChannel, 60, Instrument::closedHat, 6 + 24 * r / s.rows - (r % 2 ? 4 : 0));
        putNote(g, s.firstRow + r, shakerChannel, 60, Instrument::shaker, 4 + 20 * r / s.rows);
    }
    snareRoll(g, s.end(), std::min(s.rows, 12), 1, 8, 40);
    riserInto(g, s.end(), s.rows, s.rows * rowSeconds(s.unitBpm.back()), 44);
}

// The tunnel: rolling bass, four on the floor, the riff.
void writeTunnel(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Am G F E");
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 4];
        if (b == 0) crash(g, bar, 48);
        kicks(g, bar, false, 54);
        if (b >= 1) claps(g, bar, 38);
        closedHats(g, bar, 1, 32);
        openHats(g, bar, 20);
        bassRolling(g, bar, c, 40);
        if (b % 2 == 0) padChord(g, bar, c, 22);
        playBar(g, bar, leadChannel, Instrument::lead, tunnelRiff[b % 4], 40, 0);
        playBar(g, bar, bellChannel, Instrument::bell, flightBell[(2 * b) % 8], 26, 0);
    });
    shortBarFill(g, s, 24, 50);
}

// The first object flies past: the key a whole tone up, the band at full strength over a
// rolling bass; the hook, then its turned answer on the lead while the bell plays the hook
// above it.
void writeFirstPass(SongGrid* g, const Section& s) {
    eachBar(s, [&](int bar, int b) {
        const Chord c = transposed(mainChords()[b % 4], 2);
        fullBar(g, bar, c, b % 4 == 0, 11, bassRolling);
        rides(g, bar, 34);
        arpeggio(g, bar, rowsPerBar, c, 1, 28);
        if (b < 4) {
            hookBar(g, bar, b, 54, 2);
            if (b % 2 == 1) playLine(g, bar, bellChannel, Instrument::bell, ". . . . . . . . f#6", 26, 0);
        } else {
            playBar(g, bar, leadChannel, Instrument::lead, turnedBars[b % 4], 52, 2);
            playBar(g, bar, bellChannel, Instrument::bell, hookBars[b % 4], 28, 14);
        }
    });
    shortBarFill(g, s, 24, 48);
    snareRoll(g, s.end(), 8, 1, 24, 48);
}

// The second object flies past: half time, the theme on the bell, the key home again.
void writeSecondPass(SongGrid* g, const Section& s) {
    const std::vector<Chord> theme = progression("F G Am Am");
    downbeat(g, s.firstRow, 46);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = theme[b % 4];
        kicks(g, bar, true, 50);
        putNote(g, bar + 8, snareChannel, 60, Instrument::clap, 42);
        closedHats(g, bar, 2, 28);
        bassLong(g, bar, c, 38);
        padChord(g, bar, c, 26);
        playBar(g, bar, bellChannel, Instrument::bell, themeBars[b % 4], 38, 0);
        arpeggio(g, bar, rowsPerBar, c, 2, 22);
    });
    shortBarFill(g, s, 20, 44);
}

// The radial tunnel: dark and pulsing, the theme's closing bars low on the lead, a riser into
// the flight.
void writeRadial(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Am Am Dm E");
    const int n = s.bars();
    downbeat(g, s.firstRow, 40);
    const std::vector<Chord> climb = progression("F G");
    eachBar(s, [&](int bar, int b) {
        const bool climbing = b >= 4;  // the last bars climb out of the dark towards the flight
        const Chord& c = climbing ? climb[b % 2] : chords[b % 4];
        kicks(g, bar, false, 46);
        closedHats(g, bar, 1, climbing ? 30 : 24);
        bassRolling(g, bar, c, 34);
        padChord(g, bar, c, climbing ? 26 : 22);
        arpeggio(g, bar, rowsPerBar, c, 1, climbing ? 26 : 20);
        playBar(g, bar, leadChannel, Instrument::lead, climbing ? turnedBars[b % 2] : themeBars[4 + b % 4], 34, climbing ? 0 : -12);
    });
    shortBarFill(g, s, 20, 44);
    if (n >= 2) {
        snareRoll(g, s.end(), rowsPerBar, 2, 20, 46);
        riserInto(g, s.end(), 2 * rowsPerBar, 2 * rowsPerBar * rowSeconds(s.unitBpm.back()), 50);
    }
}

// The camera flight: the travelling groove with the flight's bell, the hook in the last phrase.
void writeFlight(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Am Am G G F F E E");
    const int n = s.bars();
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 8];
        if (b % 8 == 0) crash(g, bar, 50);
        kicks(g, bar, false, 54);
        claps(g, bar, 46);
        closedHats(g, bar, 1, 38);
        if (b >= 2) openHats(g, bar, 28);
        if (b >= 4) rides(g, bar, 34);
        bassRolling(g, bar, c, 40);
        if (b % 4 == 3 && b + 1 < n) snareRoll(g, bar + rowsPerBar, 2, 1, 24, 36);
        if (b % 2 == 0) padChord(g, bar, c, 26);
        arpeggio(g, bar, rowsPerBar, c, 1, 30);
        playBar(g, bar, bellChannel, Instrument::bell, flightBell[b % 8], 44, 0);
        if (b >= n - 4) playBar(g, bar, leadChannel, Instrument::lead, themeBars[b % 8], 48, 0);
    });
    shortBarFill(g, s, 24, 46);
    snareRoll(g, s.end(), 4, 1, 24, 44);
}

// The small object sinks into view: the band thins to kick, pad and the theme on the lead.
void writeSinking(SongGrid* g, const Section& s) {
    const std::vector<Chord> theme = progression("F G Am Am");
    downbeat(g, s.firstRow, 36);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = theme[b % 4];
        kicks(g, bar, true, 44);
        closedHats(g, bar, 2, 22);
        bassLong(g, bar, c, 32);
        padChord(g, bar, c, 22);
        playBar(g, bar, leadChannel, Instrument::lead, themeBars[b % 4], 36, 0);
    });
    shortBarFill(g, s, 16, 36);
}

// It turns, then comes closer: the arpeggio climbs alone over the pad, hats join for the approach.
void writeTurning(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("Dm G C E");
    const int n = s.bars();
    downbeat(g, s.firstRow, 30);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 4];
        padChord(g, bar, c, 22);
        bassLong(g, bar, c, 28);
        arpeggio(g, bar, rowsPerBar, c, 1, 26);
        playBar(g, bar, bellChannel, Instrument::bell, themeBars[4 + b % 4], 30, 0);
        if (b == n - 1) closedHats(g, bar, 2, 20);
    });
    if (s.tailRows() > 0) {
        const int tail = s.end() - s.tailRows();
        padChord(g, tail, chords[n % 4], 22);
        arpeggio(g, tail, s.tailRows(), chords[n % 4], 1, 26);
    }
}

// It stops turning and comes closer: kicks and hats come in, a roll into the rising object.
void writeApproach(SongGrid* g, const Section& s) {
    const Chord e = chordNamed("E");
    downbeat(g, s.firstRow, 40);
    padChord(g, s.firstRow, e, 26);
    bassLong(g, s.firstRow, e, 34);
    arpeggio(g, s.firstRow, s.rows, e, 1, 28);
    for (int r = 0; r < s.rows; r += rowsPerBeat) putNote(g, s.firstRow + r, kickChannel, 60, Instrument::kick, 48);
    for (int r = 0; r < s.rows; ++r) putNote(g, s.firstRow + r, closedHatChannel, 60, Instrument::closedHat, 22 + (r % 2 ? 0 : 6));
    snareRoll(g, s.end(), std::min(s.rows, 8), 1, 20, 44);
}

// The object rises out of the ground: everything builds into the peak.
void writeRising(SongGrid* g, const Section& s) {
    eachBar(s, [&](int bar, int b) {
        const Chord& c = mainChords()[b % 4];
        fullBar(g, bar, c, b == 0, 9);
        arpeggio(g, bar, rowsPerBar, c, 1, 26);
        hookBar(g, bar, b, 44, 0);
    });
    shortBarFill(g, s, 26, 50);
    riserInto(g, s.end(), s.rows, s.rows * rowSeconds(s.unitBpm.back()), 50);
}

// The peak: everything at once for a few beats, then the roll into the flash.
void writePeak(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const Chord am = chordNamed("Am");
    crash(g, r, 56);
    fullBar(g, r, am, false, 10);
    if (s.rows > rowsPerBar) fullBar(g, r + rowsPerBar, chordNamed("F"), false, 10);
    hookBar(g, r, 0, 52, 0);
    playBar(g, r, bellChannel, Instrument::bell, hookBars[0], 30, 12);
    if (s.rows > rowsPerBar) {
        hookBar(g, r + rowsPerBar, 1, 52, 0);
        playBar(g, r + rowsPerBar, bellChannel, Instrument::bell, hookBars[1], 30, 12);
    }
    arpeggio(g, r, s.rows, am, 1, 28);
    const int rollRows = std::min(8, s.rows / 2);
    snareRoll(g, r + s.rows, rollRows, 1, 30, 56);
    for (int row = r + s.rows - rollRows; row < r + s.rows; ++row) {
        g->at(row, kickChannel) = {};
        g->at(row, openHatChannel) = {};
    }
    putKeyOff(g, r + s.rows - 1, leadChannel);
}

// About ninety seconds under the text panel, two bars for every line: an arc in six stages
// that the lines travel through. After the flash a chord hangs in the light; the theme is
// stated softly in C major on the bell over the electric piano; a pulse comes in and the lead
// takes a darker answer in A minor; the band drives it up a fourth, into D minor; everything
// falls away to a valley in G minor, keys and bell alone; the theme returns in G major with
// the whole band, the strings and the ride; and a cadence comes home to G and rests there
// before the camera flies through the panel. `bar` counts from the flash.
enum class PanelStage { afterglow, statement, pulse, drive, valley, climax, close };

struct PanelStageSpan {
    PanelStage stage;
    int firstBar;
    const char* chords;  // one chord a bar, repeated if the stage is longer
};

constexpr PanelStageSpan panelStages[] = {
    {PanelStage::afterglow, 0, "C G"},
    {PanelStage::statement, 2, "F C Dm G F G"},
    {PanelStage::pulse, 8, "Am Em F C Dm Am Bb E"},
    {PanelStage::drive, 16, "Dm Am Bb F Gm Dm Eb A"},
    {PanelStage::valley, 24, "Gm Eb Bb F Gm Eb F D"},
    {PanelStage::climax, 32, "C G Am D C G C D"},
    {PanelStage::close, 40, "C D G G"},
};

// The theme, in C major over F C Dm G, then its turn over F G.
constexpr std::string_view statementBars[] = {
    "a5 . . . c6 . . . . . e6 . d6 . c6 .",
    "g5 . . . . . . . e5 . . . g5 . c6 .",
    "d6 . . . f6 . . . e6 . . . d6 . a5 .",
    "b5 . . . . . . . . . . . d6 . . -",
    "a5 . . . c6 . . . f6 . e6 . d6 . c6 .",
    "d6 . . . . . b5 . . . g5 . . . . -",
};
// The answer in A minor, over Am Em F C Dm Am Bb E; the drive plays it a fourth up.
constexpr std::string_view pulseBars[] = {
    "e5 . . . a5 . . . . . c6 . b5 . a5 .",
    "g5 . . . . . . . e5 . . . g5 . b5 .",
    "c6 . . . a5 . . . f5 . . . a5 . c6 .",
    "e6 . . . . . . . d6 . c6 . . . g5 .",
    "f5 . . . a5 . . . d6 . . . c6 . a5 .",
    "c6 . . . . . b5 . a5 . . . e5 . . .",
    "d5 . . . f5 . . . a#5 . . . a5 . f5 .",
    "g#5 . . . . . . . b5 . . . e6 . . -",
};
// The valley: two long bell notes a bar, over Gm Eb Bb F Gm Eb F D.
constexpr std::string_view valleyBars[] = {
    "d6 . . . . . . . a#5 . . . . . . .", "g5 . . . . . . . d#6 . . . . . . .",
    "f5 . . . . . . . d6 . . . . . . .",  "c6 . . . . . . . a5 . . . . . . .",
    "d6 . . . . . . . g5 . . . a#5 . . .", "d#6 . . . . . . . c6 . . . g5 . . .",
    "a5 . . . . . . . c6 . . . f5 . . .", "f#5 . . . . . . . a5 . . . d6 . . .",
};
// The climax plays the theme in G major: bars of StatementBars, a fourth down.
constexpr int climaxTheme[] = {0, 1, 2, 3, 0, 1, 4, 5};

const PanelStageSpan& panelStage(int bar) {
    const PanelStageSpan* found = &panelStages[0];
    for (const PanelStageSpan& span : panelStages)
        if (bar >= span.firstBar) found = &span;
    return *found;
}

void panelBar(SongGrid* g, int bar, int panelBarIndex, int tempoBpm) {
    const PanelStageSpan& span = panelStage(panelBarIndex);
    const int within = panelBarIndex - span.firstBar;
    const std::vector<Chord> chords = progression(span.chords);
    const Chord c = chords[within % chords.size()];
    const bool last = &span == &panelStages[std::size(panelStages) - 1] ||
                      panelBarIndex + 1 == (&span + 1)->firstBar;
    g->transpose = 0;
    switch (span.stage) {
        case PanelStage::afterglow:  // the white light fades: strings and the bell
            g->twinVoice = Instrument::strings;
            if (within == 0) crash(g, bar, 30);
            padChord(g, bar, c, 22);
            bassLong(g, bar, c, 24);
            playBar(g, bar, bellChannel, Instrument::bell,
                    within == 0 ? "g5 . . . . . . . c6 . . . . . . ." : "d6 . . . . . . . b5 . . . . . . .", 30, 0);
            break;
        case PanelStage::statement:  // the theme, softly: bell over broken chords on the keys
            g->twinVoice = Instrument::widePad;
            g->arpeggioVoice = Instrument::keys;
            padChord(g, bar, c, 20);
            bassLong(g, bar, c, 26);
            arpeggio(g, bar, rowsPerBar, c, 2, 24);
            playBar(g, bar, bellChannel, Instrument::bell, statementBars[within], 38, 0);
            for (int r = 2; r < rowsPerBar; r += 4) putNote(g, bar + r, shakerChannel, 60, Instrument::shaker, 14 + 2 * within);
            if (last) closedHats(g, bar, 2, 18);
            break;
        case PanelStage::pulse:  // a half-time pulse, the lead's answer in A minor
            g->twinVoice = Instrument::widePad;
            g->arpeggioVoice = Instrument::pluck;
            if (within == 0) crash(g, bar, 36);
            kicks(g, bar, true, 48);
            putNote(g, bar + 8, snareChannel, 60, Instrument::clap, 38);
            closedHats(g, bar, 2, 26);
            shakers(g, bar, 18);
            bassOffbeats(g, bar, c, 36);
            padChord(g, bar, c, 22);
            arpeggio(g, bar, rowsPerBar, c, 2, 22);
            playBar(g, bar, leadChannel, Instrument::lead, pulseBars[within], 40, 0);
            if (last) snareRoll(g, bar + rowsPerBar, 4, 1, 20, 38);
            break;
        case PanelStage::drive:  // the band, the answer a fourth up
            g->twinVoice = Instrument::strings;
            g->arpeggioVoice = Instrument::pluck;
            fullBar(g, bar, c, within % 4 == 0, 10, bassPushed);
            rides(g, bar, 30);
            arpeggio(g, bar, rowsPerBar, c, 1, 24);
            playBar(g, bar, leadChannel, Instrument::lead, pulseBars[within], 46, 5);
            if (within >= 4) playBar(g, bar, bellChannel, Instrument::bell, pulseBars[within], 22, 17);
            if (last) snareRoll(g, bar + rowsPerBar, 6, 1, 24, 44);
            break;
        case PanelStage::valley:  // everything falls away: keys, bell, a low note
            g->twinVoice = Instrument::widePad;
            g->arpeggioVoice = Instrument::keys;
            if (within == 0) crash(g, bar, 26);
            padChord(g, bar, c, 18);
            bassLong(g, bar, c, 26);
            arpeggio(g, bar, rowsPerBar, c, 2, 22);
            playBar(g, bar, bellChannel, Instrument::bell, valleyBars[within], 32, 0);
            if (within >= 6) {
                for (int r = 0; r < rowsPerBar; ++r)
                    putNote(g, bar + r, shakerChannel, 60, Instrument::shaker, 10 + (within - 6) * 10 + r / 2);
            }
            if (last) {
                closedHats(g, bar, 1, 22);
                snareRoll(g, bar + rowsPerBar, rowsPerBar, 1, 12, 44);
                riserInto(g, bar + rowsPerBar, 2 * rowsPerBar, 2 * rowsPerBar * rowSeconds(tempoBpm), 40);
            }
            break;
        case PanelStage::climax:  // the theme comes back in G major with everything
            g->twinVoice = Instrument::strings;
            g->arpeggioVoice = Instrument::pluck;
            fullBar(g, bar, c, within % 4 == 0, 12, bassRolling);
            rides(g, bar, 34);
            arpeggio(g, bar, rowsPerBar, c, 1, 26);
            playBar(g, bar, leadChannel, Instrument::lead, statementBars[climaxTheme[within]], 50, -5);
            playBar(g, bar, bellChannel, Instrument::bell, statementBars[climaxTheme[within]], 24, 7);
            break;
        case PanelStage::close:  // a cadence home to G, then rest
            g->twinVoice = Instrument::strings;
            if (within < 2) {
                g->arpeggioVoice = Instrument::pluck;
                fullBar(g, bar, c, false, 7, bassOffbeats);
                arpeggio(g, bar, rowsPerBar, c, 2, 24);
                playBar(g, bar, leadChannel, Instrument::lead, statementBars[4 + within], 44, -5);
                if (within == 1) snareRoll(g, bar + rowsPerBar, 4, 1, 18, 34);
            } else {
                g->arpeggioVoice = Instrument::keys;
                if (within == 2) crash(g, bar, 34), putNote(g, bar, kickChannel, 60, Instrument::kick, 40);
                padChord(g, bar, c, 22);
                bassLong(g, bar, c, 28);
                arpeggio(g, bar, rowsPerBar, c, within == 2 ? 2 : 4, 22);
                playBar(g, bar, bellChannel, Instrument::bell,
                        within == 2 ? "g5 . . . . . . . b5 . . . d6 . . ." : "g6 . . . . . . . d6 . . . . . . .", 34, 0);
                for (int r = 2; r < rowsPerBar; r += 4) putNote(g, bar + r, shakerChannel, 60, Instrument::shaker, 16);
            }
            break;
    }
}

constexpr int panelBars = 2 * (1 + textLineChanges);  // the flash's two bars and two for every line after it

void writePanel(SongGrid* g, const Section& s) {
    eachBar(s, [&](int bar, int b) { panelBar(g, bar, std::min(s.stretchBar + b, panelBars - 1), s.unitBpm[b * 4]); });
    if (s.tailRows() > 0) shortBarFill(g, s, 20, 40);
}

// The camera flies through the panel: one bar of drums and roll, rising.
void writeFlyThrough(SongGrid* g, const Section& s) {
    const Chord home = chordNamed("G");  // the panel's last key
    crash(g, s.firstRow, 44);
    eachBar(s, [&](int bar, int) {
        kicks(g, bar, false, 50);
        shakers(g, bar, 28);
        bassRolling(g, bar, home, 38);
        padChord(g, bar, home, 24);
        arpeggio(g, bar, rowsPerBar, home, 1, 26);
    });
    snareRoll(g, s.end(), s.rows, 1, 20, 48);
}

// The sliding object: the band gone, a soft pad, the bell and a slow arpeggio.
void writeSlide(SongGrid* g, const Section& s) {
    const std::vector<Chord> chords = progression("F G Am");
    crash(g, s.firstRow, 28);
    eachBar(s, [&](int bar, int b) {
        const Chord& c = chords[b % 3];
        padChord(g, bar, c, 20);
        bassLong(g, bar, c, 24);
        arpeggio(g, bar, rowsPerBar, c, 2, 20);
        playBar(g, bar, bellChannel, Instrument::bell, themeBars[b % 4], 28, 0);
    });
    shortBarFill(g, s, 10, 24);
}

void writeDeparture(SongGrid* g, const Section& s) {
    const int r = s.firstRow;
    const Chord e = chordNamed("E");
    downbeat(g, r, 46);
    padChord(g, r, e, 30);
    bassLong(g, r, e, 38);
    playLine(g, r, bellChannel, Instrument::bell, "b5 . . . . . . . g#5 . . . . . . . e5", 38, 0);
    arpeggio(g, r, s.rows, e, 2, 22);
    riserInto(g, s.end(), s.rows, s.rows * rowSeconds(s.unitBpm[0]), 44);
}

// The last scene fades the music out over ten seconds: the theme's opening once more on the
// bell, over F and D minor, the dominant, and the tonic in A major, struck while the fade is
// still under way and let go so that it has died away just as the volume reaches nothing and
// the program ends. After that the song is silent: nothing is cut off by the end. The bars
// are counted back from the program's end, so the tonic keeps its place if the mark moves.
constexpr int outroPhraseBars = 4;
constexpr double lastChordSeconds = 4.0;  // the tonic rings at least this long before the end
constexpr double releaseSeconds = 2.4;    // the strings' release, the longest, with room to spare

void writeOutro(SongGrid* g, const Section& s) {
    static constexpr std::string_view bells[outroPhraseBars] = {
        "a5 . . . c6 . . . . . e6 . d6 . c6 .",
        "d6 . . . f6 . . . e6 . . . d6 . a5 .",
        "g#5 . . . . . . . b5 . . . d6 . . .",
        "c#6 . . . . . . . e6 . . . . . . .",
    };
    const std::vector<Chord> chords = progression("F Dm E A");
    const double row = rowSeconds(s.unitBpm.front());
    const double left = programEndSeconds - s.cueStart;
    const int home = std::clamp(static_cast<int>(std::floor((left - lastChordSeconds) / (rowsPerBar * row))), 0,
                                std::min(outroPhraseBars, s.bars()) - 1);
    g->twinVoice = Instrument::strings;
    g->arpeggioVoice = Instrument::keys;
    for (int b = 0; b <= home; ++b) {
        const int bar = s.firstRow + b * rowsPerBar;
        const int line = outroPhraseBars - 1 - home + b;  // the phrase's last bar is always the tonic
        const Chord& c = chords[line];
        const bool tonic = b == home;
        if (b == 0 || tonic) crash(g, bar, tonic ? 30 : 26);
        padChord(g, bar, c, tonic ? 30 : 24);
        bassLong(g, bar, c, tonic ? 34 : 28);
        playBar(g, bar, bellChannel, Instrument::bell, bells[line], tonic ? 42 : 36, 0);
        arpeggio(g, bar, tonic ? 8 : rowsPerBar, c, 2, tonic ? 28 : 24);
        if (!tonic)
            for (int r = 2; r < rowsPerBar; r += 4) putNote(g, bar + r, shakerChannel, 60, Instrument::shaker, 16);
    }
    const int release = s.firstRow + std::max(home * rowsPerBar + 8, static_cast<int>(std::floor((left - releaseSeconds) / row)));
    for (int ch = kickChannel; ch < channelCount; ++ch) putKeyOff(g, release, ch);
    g->padChord = -1;
}

}  // namespace

void writeSection(SongGrid* g, const Section& s) {
    switch (s.mood) {
        case Mood::drift: case Mood::halt: case Mood::turn: case Mood::particles: case Mood::whiteout:
            writeOpening(g, s); break;
        case Mood::title: writeTitle(g, s); break;
        case Mood::water: case Mood::splash: case Mood::secondLogo: writeWater(g, s); break;
        case Mood::spinning: writeSpinning(g, s); break;
        case Mood::fade: writeFade(g, s); break;
        case Mood::dawn: writeDawn(g, s); break;
        case Mood::rotate: writeRotate(g, s); break;
        case Mood::star: writeStar(g, s); break;
        case Mood::reversal: writeReversal(g, s); break;
        case Mood::wobble: writeWobble(g, s); break;
        case Mood::returning: writeReturn(g, s); break;
        case Mood::tunnel: writeTunnel(g, s); break;
        case Mood::firstPass: writeFirstPass(g, s); break;
        case Mood::secondPass: writeSecondPass(g, s); break;
        case Mood::radial: writeRadial(g, s); break;
        case Mood::flight: writeFlight(g, s); break;
        case Mood::sinking: writeSinking(g, s); break;
        case Mood::turning: writeTurning(g, s); break;
        case Mood::approach: writeApproach(g, s); break;
        case Mood::rising: writeRising(g, s); break;
        case Mood::peak: writePeak(g, s); break;
        case Mood::panel: case Mood::line: writePanel(g, s); break;
        case Mood::flyThrough: writeFlyThrough(g, s); break;
        case Mood::slide: writeSlide(g, s); break;
        case Mood::departure: writeDeparture(g, s); break;
        case Mood::outro: writeOutro(g, s); break;
    }
}

SectionSound soundOf(Mood mood) {
    switch (mood) {
        case Mood::dawn: return {0, Instrument::pluck, Instrument::strings};
        case Mood::star: return {0, Instrument::pluck, Instrument::strings};
        case Mood::reversal: return {0, Instrument::keys, Instrument::widePad};
        case Mood::wobble: case Mood::returning: return {0, Instrument::keys, Instrument::widePad};
        case Mood::tunnel: return {2, Instrument::pluck, Instrument::widePad};
        case Mood::firstPass: return {2, Instrument::pluck, Instrument::strings};
        case Mood::secondPass: return {2, Instrument::keys, Instrument::widePad};
        case Mood::flight: return {-2, Instrument::keys, Instrument::strings};
        case Mood::turning: case Mood::approach: return {0, Instrument::keys, Instrument::widePad};
        case Mood::rising: case Mood::peak: return {0, Instrument::pluck, Instrument::strings};
        case Mood::slide: return {-5, Instrument::keys, Instrument::widePad};
        default: return {};
    }
}

void writeEcho(SongGrid* g, int source, int echoTo, int delay, int percent, int panning) {
    for (int row = g->rows - 1; row >= delay; --row) {
        const XmCell& original = g->at(row - delay, source);
        if (original.note == 0) continue;
        XmCell& echo = g->at(row, echoTo);
        echo = original;
        if (original.note != xmKeyOff) {
            echo.volume = static_cast<std::uint8_t>(0x10 + (original.volume - 0x10) * percent / 100);
            echo.effect = 0x08;
            echo.param = static_cast<std::uint8_t>(panning >= 0 ? panning : original.effect == 0x08 ? 255 - original.param : 0x80);
        }
    }
}

}  // namespace compose
