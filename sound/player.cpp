// SPDX-License-Identifier: MIT
// Mixing with libxmp and the row sync.
#include "sound/player.h"

#include <xmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolvin {

namespace {

// libxmp's player volume runs 0..200 with 100 as the module's own level.
int xmpVolume(int volume) { return std::clamp(volume, 0, 64) * 100 / 64; }

std::uint8_t silenceByte(const audiohost::Format& format) { return format.bits == 8 ? 0x80 : 0; }

// byteOffset: where the row begins in the block being filled.
void sendSyncs(Player* player, std::size_t byteOffset, int position, int pattern, int row) {
    if (!player->marks) return;
    const SyncRoutine routine = player->markSink || player->marksSentElsewhere ? nullptr : player->sync.load();
    if (!routine && !player->markSink) return;
    const std::vector<SyncMark>& marks = *player->marks;
    auto first = std::lower_bound(marks.begin(), marks.end(), std::pair{pattern, row},
                                  [](const SyncMark& mark, std::pair<int, int> key) {
                                      return std::pair{mark.pattern, mark.row} < key;
                                  });
    for (auto mark = first; mark != marks.end() && mark->pattern == pattern && mark->row == row; ++mark) {
        if (player->markSink) {
            player->markSink->push_back({mark->value, position, row});
        } else {
            audiohost::syncReached(byteOffset, routine, mark->value, position, row);
        }
    }
}

// Renders the next frame into carry, which will go out byteOffset bytes into the block being
// filled. False when there is nothing more to play.
bool renderFrame(Player* player, std::size_t byteOffset) {
    xmp_context context = player->context;
    if (!context || player->ended) return false;
    if (xmp_play_frame(context) != 0) {
        player->ended = true;
        return false;
    }
    xmp_frame_info info;
    xmp_get_frame_info(context, &info);
    // The first frame after the song's end is the restart: without loop the song stops here.
    if ((info.loop_count > 0 && !player->loop) || info.buffer_size <= 0) {
        player->ended = true;
        return false;
    }
    const auto* samples = static_cast<const std::uint8_t*>(info.buffer);
    player->carry.assign(samples, samples + info.buffer_size);
    player->carryAt = 0;
    // A row starts on its frame 0; a pattern delay plays the row again every `speed` frames.
    if (info.speed > 0 && info.frame % info.speed == 0) {
        sendSyncs(player, byteOffset, info.pos, info.pattern, info.row);
    }
    return true;
}

}  // namespace

void sortSyncMarks(std::vector<SyncMark>* marks) {
    std::stable_sort(marks->begin(), marks->end(), [](const SyncMark& a, const SyncMark& b) {
        if (a.pattern != b.pattern) return a.pattern < b.pattern;
        if (a.row != b.row) return a.row < b.row;
        return a.channel < b.channel;
    });
}

bool playerStart(Player* player, xmp_context context, const std::vector<SyncMark>* marks,
                 const audiohost::Format& format, bool loop, int volume, std::string* error) {
    playerStop(player);
    int flags = 0;
    if (format.bits == 8) flags |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
    if (format.channels == 1) flags |= XMP_FORMAT_MONO;
    errno = 0;
    const int started = xmp_start_player(context, format.rate, flags);
    if (started != 0) {
        // The player's mixing buffers come from malloc.
        const bool noMemory = xmpRanOutOfMemory(started, errno);
        if (error) {
            *error = std::string(noMemory ? "Not enough memory to start the player at "
                                          : "The player could not start at ") +
                     std::to_string(format.rate) + " Hz, " + std::to_string(format.bits) + "-bit " +
                     (format.channels == 1 ? "mono" : "stereo");
        }
        return false;
    }
    xmp_set_player(context, XMP_PLAYER_VOLUME, xmpVolume(volume));
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) xmp_channel_mute(context, channel, 0);
    player->context = context;
    player->marks = marks;
    player->format = format;
    player->loop = loop;
    player->ended = false;
    // The longest frame (32 BPM) is rate * 2.5 / 32 sample frames; reserve it once.
    player->carry.clear();
    player->carry.reserve(static_cast<std::size_t>(format.rate) * audiohost::frameBytes(format) * 10 / 128 + 64);
    player->carryAt = 0;
    player->bytesOut = 0;
    return true;
}

void playerStop(Player* player) {
    if (player->context) xmp_end_player(player->context);
    player->context = nullptr;
    player->marks = nullptr;
    player->ended = false;
    player->carry.clear();
    player->carryAt = 0;
}

void playerMuteAll(Player* player) {
    if (!player->context) return;
    for (int channel = 0; channel < XMP_MAX_CHANNELS; ++channel) xmp_channel_mute(player->context, channel, 1);
}

bool playerPlaying(const Player* player) { return player->context != nullptr; }

void playerSetVolume(Player* player, int volume) {
    if (player->context) xmp_set_player(player->context, XMP_PLAYER_VOLUME, xmpVolume(volume));
}

void playerRender(Player* player, void* out, std::size_t bytes) {
    auto* const start = static_cast<std::uint8_t*>(out);
    auto* to = start;
    while (bytes > 0) {
        if (player->carryAt == player->carry.size() &&
            !renderFrame(player, static_cast<std::size_t>(to - start))) {
            std::memset(to, silenceByte(player->format), bytes);
            player->bytesOut += bytes;
            return;
        }
        const std::size_t count = std::min(bytes, player->carry.size() - player->carryAt);
        std::memcpy(to, player->carry.data() + player->carryAt, count);
        player->carryAt += count;
        player->bytesOut += count;
        to += count;
        bytes -= count;
    }
}

std::uint64_t playerFramesOut(const Player* player) {
    return player->bytesOut / static_cast<std::uint64_t>(audiohost::frameBytes(player->format));
}

}  // namespace tolvin
