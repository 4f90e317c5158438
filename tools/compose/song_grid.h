// SPDX-License-Identifier: MIT
// The whole song as one long grid of rows, written by the arrangement and cut into patterns.
#pragma once

#include <string_view>
#include <vector>

#include "tools/compose/instruments.h"
#include "tools/compose/xm_writer.h"

namespace compose {

// Channel roles. The two control channels never carry a note.
enum Channel : int {
    syncChannel = 0,   // effect W marks, nothing else
    tempoChannel,      // BPM changes
    kickChannel,
    snareChannel,
    openHatChannel,
    closedHatChannel,
    crashChannel,
    riserChannel,
    bassChannel,
    padChannel1,       // two banks of three: a new chord swells on one while the last
    padChannel2,       // fades out on the other
    padChannel3,
    padChannel4,
    padChannel5,
    padChannel6,
    padTwinChannel1,   // every pad voice again, on the other side
    padTwinChannel2,
    padTwinChannel3,
    padTwinChannel4,
    padTwinChannel5,
    padTwinChannel6,
    leadChannel,
    echoChannel,       // the lead again, later, softer and on the other side
    pluckChannel,
    pluckEchoChannel,  // and the arpeggio's echo
    bellChannel,
    bellEchoChannel,   // the bell answered from the left
    shakerChannel,
    rideChannel,
    keysChannel,       // the electric piano's own lines; its broken chords take the arpeggio's channel
    keysEchoChannel,
    channelCount
};

struct SongGrid {
    int rows = 0;
    std::vector<XmCell> cells;  // rows x channelCount
    // The rows that the section being written owns; notes outside them are dropped, so a
    // phrase longer than its section cannot spill into the next.
    int windowBegin = 0;
    int windowEnd = 0;
    // The pad chord that is sounding, and on which bank.
    int padChord = -1;
    int padBank = 0;
    int waterPhrase = 0;  // the water's phrases so far: each takes the next chord
    // The sound of the section being written: its key (semitones from A minor, added to every
    // pitched note), the voice that plays its arpeggios, and the voice of its pad's twin.
    int transpose = 0;
    Instrument arpeggioVoice = Instrument::pluck;
    Instrument twinVoice = Instrument::widePad;

    void grow(int more) {
        rows += more;
        windowEnd = rows;
        cells.resize(static_cast<std::size_t>(rows) * channelCount);
    }
    XmCell& at(int row, int channel) { return cells[static_cast<std::size_t>(row) * channelCount + channel]; }
};

// Pitches are MIDI note numbers in the arrangement (60 = middle C); the grid stores XM notes.
constexpr int xmNoteFromMidi(int midi) { return midi - 11; }

bool rowInWindow(const SongGrid* grid, int row);

// The pitch class (0 = C) of a note letter, either case; -1 for any other character.
int pitchClassOf(char letter);

// A note with its volume (0..64, before the instrument's level in the mix); rows outside the
// window are ignored.
void putNote(SongGrid* grid, int row, int channel, int midi, Instrument instrument, int volume);
void putKeyOff(SongGrid* grid, int row, int channel);
void putEffect(SongGrid* grid, int row, int channel, int effect, int param);

// Plays a written line, one token per row: a note such as "a4" or "c#5", "." to hold,
// "-" for key off; "|" between bars is only for the reader. Returns the rows it covered.
int playLine(SongGrid* grid, int row, int channel, Instrument instrument, std::string_view line,
             int volume, int transpose);

}  // namespace compose
