// SPDX-License-Identifier: MIT
// The whole song as one long grid of rows, written by the arrangement and cut into patterns.
#pragma once

#include <string_view>
#include <vector>

#include "tools/compose/instruments.h"
#include "tools/compose/xm_writer.h"

// Channel roles. The two control channels never carry a note.
enum Channel : int {
    SyncChannel = 0,   // effect W marks, nothing else
    TempoChannel,      // BPM changes
    KickChannel,
    SnareChannel,
    OpenHatChannel,
    ClosedHatChannel,
    CrashChannel,
    RiserChannel,
    BassChannel,
    PadChannel1,       // two banks of three: a new chord swells on one while the last
    PadChannel2,       // fades out on the other
    PadChannel3,
    PadChannel4,
    PadChannel5,
    PadChannel6,
    PadTwinChannel1,   // every pad voice again, on the other side
    PadTwinChannel2,
    PadTwinChannel3,
    PadTwinChannel4,
    PadTwinChannel5,
    PadTwinChannel6,
    LeadChannel,
    EchoChannel,       // the lead again, later, softer and on the other side
    PluckChannel,
    PluckEchoChannel,  // and the arpeggio's echo
    BellChannel,
    BellEchoChannel,   // the bell answered from the left
    ShakerChannel,
    RideChannel,
    KeysChannel,       // the electric piano's own lines; its broken chords take the arpeggio's channel
    KeysEchoChannel,
    ChannelCount
};

struct SongGrid {
    int rows = 0;
    std::vector<XmCell> cells;  // rows x ChannelCount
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
    Instrument arpeggioVoice = Pluck;
    Instrument twinVoice = WidePad;

    void grow(int more) {
        rows += more;
        windowEnd = rows;
        cells.resize(static_cast<std::size_t>(rows) * ChannelCount);
    }
    XmCell& at(int row, int channel) { return cells[static_cast<std::size_t>(row) * ChannelCount + channel]; }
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
