// SPDX-License-Identifier: MIT
#include "tools/compose/song_grid.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace compose {

bool rowInWindow(const SongGrid* grid, int row) {
    return row >= std::max(0, grid->windowBegin) && row < std::min(grid->rows, grid->windowEnd);
}

int pitchClassOf(char letter) {
    static constexpr int pitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return lower >= 'a' && lower <= 'g' ? pitchClass[lower - 'a'] : -1;
}

namespace {

int parseNote(std::string_view token) {
    const char letter = token.empty() ? '?' : token[0];
    if (letter < 'a' || letter > 'g') throw std::invalid_argument("bad note token: " + std::string(token));
    std::size_t at = 1;
    int pitch = pitchClassOf(letter);
    if (at < token.size() && token[at] == '#') {
        ++pitch;
        ++at;
    }
    if (at + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[at])))
        throw std::invalid_argument("bad note token: " + std::string(token));
    return (token[at] - '0' + 1) * 12 + pitch;
}

}  // namespace

// The mix: each instrument's level against the volumes the parts are written at, in percent.
// Kick and bass sit lower so that the low end leaves room; hats, shaker, ride and claps carry
// the top; the voices that share the midrange (pads, lead, bell, keys, strings) are held back
// so that each is heard rather than all of them as one box.
int mixLevel(Instrument instrument) {
    switch (instrument) {
        case Instrument::kick: return 80;
        case Instrument::bass: return 80;
        case Instrument::clap: return 110;
        case Instrument::closedHat: case Instrument::openHat: return 150;
        case Instrument::shaker: return 150;
        case Instrument::ride: return 120;
        case Instrument::pad: case Instrument::widePad: return 62;
        case Instrument::pluck: return 96;
        case Instrument::lead: return 82;
        case Instrument::bell: case Instrument::keys: return 88;
        case Instrument::strings: return 80;
        default: return 100;
    }
}

namespace {

// Drums, cymbals and the riser sound at their own pitch in every key (the drums and the riser
// come first in the instrument list).
bool keepsItsPitch(Instrument instrument) { return instrument <= Instrument::riser || instrument == Instrument::shaker || instrument == Instrument::ride; }

}  // namespace

void putNote(SongGrid* grid, int row, int channel, int midi, Instrument instrument, int volume) {
    if (!rowInWindow(grid, row)) return;
    XmCell& cell = grid->at(row, channel);
    if (!keepsItsPitch(instrument)) midi += grid->transpose;
    cell.note = static_cast<std::uint8_t>(std::clamp(xmNoteFromMidi(midi), 1, 96));
    cell.instrument = static_cast<std::uint8_t>(instrument);
    cell.volume = static_cast<std::uint8_t>(0x10 + std::clamp(volume * mixLevel(instrument) / 100, 0, 64));
}

void putKeyOff(SongGrid* grid, int row, int channel) {
    if (!rowInWindow(grid, row)) return;
    XmCell& cell = grid->at(row, channel);
    if (cell.note == 0) cell.note = xmKeyOff;
}

void putEffect(SongGrid* grid, int row, int channel, int effect, int param) {
    if (!rowInWindow(grid, row)) return;
    XmCell& cell = grid->at(row, channel);
    cell.effect = static_cast<std::uint8_t>(effect);
    cell.param = static_cast<std::uint8_t>(param);
}

int playLine(SongGrid* grid, int row, int channel, Instrument instrument, std::string_view line,
             int volume, int transpose) {
    int covered = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '|')) ++at;
        if (at >= line.size()) break;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '|') ++end;
        const std::string_view token = line.substr(at, end - at);
        at = end;
        if (token == "-") {
            putKeyOff(grid, row + covered, channel);
        } else if (token != ".") {
            putNote(grid, row + covered, channel, parseNote(token) + transpose, instrument, volume);
        }
        ++covered;
    }
    return covered;
}

}  // namespace compose
