// SPDX-License-Identifier: MIT
#include "tools/compose/score_parts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace compose {

// ---- harmony ----------------------------------------------------------------------------

std::vector<Chord> progression(std::string_view names) {
    // A chord starts at a capital A to G and other characters are skipped, so the lowercase 'b' of
    // a flat is never taken for a root. "F#m" gives root 5 + 1 = 6 with third 3; a name without
    // 'm' gets the major third, 4.
    std::vector<Chord> chords;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] < 'A' || names[i] > 'G') continue;
        int root = pitchClassOf(names[i]);
        if (i + 1 < names.size() && names[i + 1] == '#') root = (root + 1) % 12;
        if (i + 1 < names.size() && names[i + 1] == 'b') root = (root + 11) % 12;
        // Step over the accidental first, because 'm' counts only directly after the root and its
        // sharp or flat.
        std::size_t j = i + 1;
        while (j < names.size() && (names[j] == '#' || names[j] == 'b')) ++j;
        const bool minor = j < names.size() && names[j] == 'm';
        chords.push_back({root, minor ? 3 : 4});
    }
    return chords;
}

// The name must hold at least one chord: front() on an empty vector is undefined.
Chord chordNamed(std::string_view name) { return progression(name).front(); }

// C++ remainders keep the sign, so the second % 12 is what keeps the distance in 0..11. For C
// above 55: -55 % 12 = -7, plus 12 is 5, giving 60.
int pitchAtOrAbove(int pitchClass, int floor) { return floor + ((pitchClass - floor) % 12 + 12) % 12; }

// The index must not be negative. The root's pitch class is included, so index 4 of A minor is 3 +
// 12 + 9 = 24.
int chordTone(const Chord& c, int index) {
    const int degree = index % 3;
    return (degree == 0 ? 0 : degree == 1 ? c.third : 7) + 12 * (index / 3) + c.root;
}

Chord transposed(Chord c, int semitones) { return {((c.root + semitones) % 12 + 12) % 12, c.third}; }

// ---- parts ------------------------------------------------------------------------------

void pan(SongGrid* g, int row, int channel, int position) { putEffect(g, row, channel, 0x08, position); }

void padChord(SongGrid* g, int row, const Chord& c, int volume) {
    static constexpr int pans[] = {0x10, 0x58, 0xE0};
    // A third is 3 or 4, so root * 16 + third is unique per chord and never the initial -1; A
    // minor untransposed gives 147. Using the transposed root makes the same written chord sound
    // anew after a key change.
    const int key = ((c.root + g->transpose) % 12 + 12) % 12 * 16 + c.third;  // the chord as it sounds
    // The window is tested before any state changes. Otherwise putNote would drop the notes while
    // the grid recorded the chord as sounding, and its next bar would stay silent.
    if (key == g->padChord || !rowInWindow(g, row)) return;
    std::vector<int> tones;
    // Folding all tones into the octave from 55 and sorting them keeps neighbouring chords close:
    // A minor is 57 60 64 and F is 57 60 65, so only the top voice moves.
    for (int i = 0; i < 3; ++i) tones.push_back(pitchAtOrAbove(chordTone(c, i) % 12, 55));
    std::sort(tones.begin(), tones.end());
    const int released = padChannel1 + 3 * g->padBank;
    g->padBank = 1 - g->padBank;
    g->padChord = key;
    const int bank = padChannel1 + 3 * g->padBank;
    const int twinVolume = volume * 3 / 4;  // the pair is about as loud as the single voice was
    for (int i = 0; i < 3; ++i) {
        // The twin value is both the channel offset, 0 or 6, and the flag that picks the second
        // voice and the mirrored panning.
        for (int twin : {0, padTwinChannel1 - padChannel1}) {
            putKeyOff(g, row, released + twin + i);
            putNote(g, row, bank + twin + i, tones[i], twin ? g->twinVoice : Instrument::pad, twinVolume);
            pan(g, row, bank + twin + i, twin ? 255 - pans[i] : pans[i]);
        }
    }
}

int bassRoot(const Chord& c) { return pitchAtOrAbove(c.root, 31); }  // G1 up to F#2

void bassOffbeats(SongGrid* g, int bar, const Chord& c, int volume) {
    for (int beat = 0; beat < 4; ++beat) {
        // The last offbeat jumps an octave to lead into the next bar.
        putNote(g, bar + beat * 4 + 2, bassChannel, bassRoot(c) + (beat == 3 ? 12 : 0), Instrument::bass, volume);
        putKeyOff(g, bar + beat * 4 + 3, bassChannel);
    }
}

// The first row of every beat stays empty, which leaves it to a kick on the beat.
void bassRolling(SongGrid* g, int bar, const Chord& c, int volume) {
    for (int beat = 0; beat < 4; ++beat)
        for (int step = 1; step < 4; ++step)
            putNote(g, bar + beat * 4 + step, bassChannel, bassRoot(c) + (step == 3 ? 12 : 0), Instrument::bass,
                    volume - (step == 2 ? 8 : 0));
}

void bassPushed(SongGrid* g, int bar, const Chord& c, int volume) {
    static constexpr int pushedRows[] = {0, 3, 6, 10, 14};
    static constexpr int octave[] = {0, 12, 0, 12, 7};
    for (int i = 0; i < 5; ++i) {
        putNote(g, bar + pushedRows[i], bassChannel, bassRoot(c) + octave[i], Instrument::bass, volume - (i % 2 ? 6 : 0));
        // The last key off falls on row 16, the first of the next bar. A note already there
        // survives, since putKeyOff fills only empty cells, and one written later replaces it.
        putKeyOff(g, bar + pushedRows[i] + 2, bassChannel);
    }
}

void bassLong(SongGrid* g, int bar, const Chord& c, int volume) { putNote(g, bar, bassChannel, bassRoot(c), Instrument::bass, volume); }

void kicks(SongGrid* g, int bar, bool halfTime, int volume) {
    // Pitch 60 is a fixed pitch here: putNote does not transpose drums.
    for (int beat = 0; beat < 4; beat += halfTime ? 2 : 1) putNote(g, bar + beat * 4, kickChannel, 60, Instrument::kick, volume);
}

void brokenKicks(SongGrid* g, int bar, int volume) {
    for (int r : {0, 6, 8, 11}) putNote(g, bar + r, kickChannel, 60, Instrument::kick, volume - (r % 4 ? 8 : 0));
}

void claps(SongGrid* g, int bar, int volume) {
    putNote(g, bar + 4, snareChannel, 60, Instrument::clap, volume);
    putNote(g, bar + 12, snareChannel, 60, Instrument::clap, volume);
}

void closedHats(SongGrid* g, int bar, int step, int volume) {
    // The step must be positive or the loop never ends. Offbeat rows are loudest, odd rows 4
    // softer and beats 8 softer.
    for (int r = 0; r < rowsPerBar; r += step)
        putNote(g, bar + r, closedHatChannel, 60, Instrument::closedHat, volume - (r % 4 == 0 ? 8 : r % 2 ? 4 : 0));
}

void openHats(SongGrid* g, int bar, int volume) {
    for (int beat = 0; beat < 4; ++beat) putNote(g, bar + beat * 4 + 2, openHatChannel, 60, Instrument::openHat, volume);
}

void shakers(SongGrid* g, int bar, int volume) {
    for (int r = 0; r < rowsPerBar; ++r)
        putNote(g, bar + r, shakerChannel, 60, Instrument::shaker, volume - (r % 4 == 2 ? 0 : r % 2 ? 6 : 10));
}

void rides(SongGrid* g, int bar, int volume) {
    for (int beat = 0; beat < 4; ++beat) putNote(g, bar + beat * 4, rideChannel, 60, Instrument::ride, volume - (beat % 2 ? 0 : 4));
}

void crash(SongGrid* g, int row, int volume) { putNote(g, row, crashChannel, 60, Instrument::crash, volume); }

void snareRoll(SongGrid* g, int end, int rows, int step, int from, int to) {
    for (int r = 0; r < rows; r += step) {
        // The swell is measured to the last row, so `to` is reached only if a hit lands there: 8
        // rows at step 2 from 20 to 48 end at 20 + 28 * 6 / 7 = 44. The max avoids dividing by
        // zero for a single row.
        const int volume = from + (to - from) * r / std::max(1, rows - 1);
        putNote(g, end - rows + r, snareChannel, 60, Instrument::snare, volume);
    }
}

void riserInto(SongGrid* g, int end, int rows, double seconds, int volume) {
    const int start = end - rows;
    putNote(g, start, riserChannel, 60, Instrument::riser, volume);
    const double skip = std::max(0.0, riserSeconds - seconds);
    // Effect 9 counts in blocks of 256 samples and has one byte, so at most 255 blocks can be
    // skipped. With enough time for the whole riser the offset is 0 and no effect is written.
    const int offset = std::clamp(static_cast<int>(skip * synthRate / 256.0), 0, 255);
    if (offset > 0) putEffect(g, start, riserChannel, 0x09, offset);
}

void arpeggio(SongGrid* g, int row, int rows, const Chord& c, int step, int volume) {
    const int base = pitchAtOrAbove(c.root, 60);  // C4 up to B6 at the top of the climb
    static constexpr int broken[] = {0, 2, 4, 1, 3, 2, 4, 1};  // indices into root, third, fifth...
    const bool keys = g->arpeggioVoice == Instrument::keys;
    for (int r = 0, i = 0; r < rows; r += step, ++i) {
        const int index = i % 8;
        // The chord is passed with root 0 because the starting pitch already contains the root.
        // For A minor the pluck plays 69 72 76 81, then the same an octave higher; the keys play
        // 57 64 72 60 69 64 72 60.
        const int tone = keys ? pitchAtOrAbove(c.root, 55) + chordTone({0, c.third}, broken[index])
                              : base + chordTone({0, c.third}, index % 4 == 3 ? 3 : index % 4) + (index >= 4 ? 12 : 0);
        putNote(g, row + r, pluckChannel, tone, g->arpeggioVoice, volume - (i % 4 == 0 ? 0 : 6) + (keys ? 4 : 0));
        pan(g, row + r, pluckChannel, i % 2 ? 0x30 : 0xD0);
    }
}

// ---- the tunes --------------------------------------------------------------------------

void playBar(SongGrid* g, int row, int channel, Instrument instrument, std::string_view line, int volume, int transpose) {
    // Rows outside the window still count as covered, so a bar cut short by its section's end
    // passes this check.
    if (playLine(g, row, channel, instrument, line, volume, transpose) != rowsPerBar)
        throw std::logic_error("a bar line does not fill 16 rows: " + std::string(line));
}

void hookBar(SongGrid* g, int row, int bar, int volume, int transpose) {
    // Every eighth bar takes the answer in place of the fourth hook bar.
    const bool answer = bar % 8 == 7;
    playBar(g, row, leadChannel, Instrument::lead, answer ? hookAnswer : hookBars[bar % 4], volume, transpose);
}

const std::vector<Chord>& mainChords() {
    static const std::vector<Chord> chords = progression("Am F C G");
    return chords;
}

// ---- building blocks of the sections ----------------------------------------------------

void fullBar(SongGrid* g, int bar, const Chord& c, bool withCrash, int level, BassLine bass) {
    if (withCrash) crash(g, bar, 40 + level);
    kicks(g, bar, false, 44 + level);
    claps(g, bar, 36 + level);
    closedHats(g, bar, 1, 26 + level);
    openHats(g, bar, 18 + level);
    shakers(g, bar, 20 + level);
    bass(g, bar, c, 36 + level);
    // Calling this in every bar is harmless, as padChord ignores a chord that is already sounding.
    padChord(g, bar, c, 18 + level);
}

void shortBarFill(SongGrid* g, const Section& s, int from, int to) {
    const int tail = s.tailRows();
    if (tail == 0) return;
    const int row = s.end() - tail;
    putNote(g, row, kickChannel, 60, Instrument::kick, to);
    // A tail of up to 4 rows gets a hit every second row, a longer one a hit on every row.
    snareRoll(g, s.end(), tail, tail > 4 ? 1 : 2, from, to);
}

void downbeat(SongGrid* g, int row, int volume) {
    crash(g, row, volume);
    // A cell holds one note, so a kick written later on this row replaces this one and its volume.
    putNote(g, row, kickChannel, 60, Instrument::kick, volume + 6);
}

}  // namespace compose
