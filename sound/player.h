// SPDX-License-Identifier: MIT
// The mixer behind the audio host's Fill routine: renders libxmp frame by frame into a carry
// buffer, so any request size is served exactly, and calls the sync routine at every row
// start that carries a mark.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <xmp.h>

#include "sound/audio_host.h"
#include "sound/sound.h"
#include "sound/xm_sync.h"

namespace tolvin {

struct Player {
    xmp_context context = nullptr;             // the playing module, or nullptr
    const std::vector<SyncMark>* marks = nullptr;   // sorted by sortSyncMarks
    audiohost::Format format;
    bool loop = false;
    bool ended = false;                        // the song reached its end with loop off
    std::vector<std::uint8_t> carry;           // the last rendered frame
    std::size_t carryAt = 0;                   // bytes of carry already handed out
    std::uint64_t bytesOut = 0;                // bytes handed out since playerStart
    std::atomic<SyncRoutine> sync{nullptr};
    bool marksSentElsewhere = false;          // the host sends the marks: this player sends none
    std::vector<audiohost::SongMark>* markSink = nullptr;   // when set, marks met go here
};

// Whether a libxmp call that answered code ran out of memory: libxmp reports a failed
// allocation as a damaged file or a refusal too, and only the allocator's ENOMEM (errno just
// after the call) tells them apart.
inline bool xmpRanOutOfMemory(int code, int errnoAfter) {
    return code == -XMP_ERROR_SYSTEM || errnoAfter == ENOMEM;
}

// Orders marks by pattern, row and channel, the order in which a row's marks are sent.
void sortSyncMarks(std::vector<SyncMark>* marks);

// Starts context (a loaded xmp_context) in format at volume 0..64. False with a message.
bool playerStart(Player* player, xmp_context context, const std::vector<SyncMark>* marks,
                 const audiohost::Format& format, bool loop, int volume, std::string* error);
void playerStop(Player* player);
// Mutes every channel of the started player's module, for a copy of the song that only finds
// its marks: libxmp still steps through the rows with their speeds, tempos, jumps, breaks,
// loops and delays frame by frame, at the same sample frames, but its mixer skips the voices
// of muted channels, so the silence costs a fraction of the mix. Undone by the next
// playerStart.
void playerMuteAll(Player* player);
bool playerPlaying(const Player* player);
void playerSetVolume(Player* player, int volume);

// Writes bytes of the opened format: the song, or silence when nothing plays. The marks met go
// to markSink when it is set, else to the sync routine unless they are sent elsewhere.
void playerRender(Player* player, void* out, std::size_t bytes);

// Sample frames handed out since playerStart; inside the sync routine, the first frame of
// the row that sent the mark.
std::uint64_t playerFramesOut(const Player* player);

}  // namespace tolvin
