// SPDX-License-Identifier: MIT
/// @file
/// What the sound system needs of the machine: an output device that pulls mixed samples.
/// Every host defines it: the real-time host (SDL2 audio), the recorder (virtual clock, WAV
/// file) and the web page (Web Audio). The guide's page on hosts (docs/libraries/hosts.md)
/// tells how to write one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "gfxlib/global_names.h"

namespace tolvin {

struct SetupMenu;

/// The audio functions a host defines for the sound system.
namespace audiohost {

/// A sample format.
struct Format {
    int rate = 44100;       ///< frames per second
    int channels = 2;       ///< 1 or 2
    int bits = 16;          ///< 8 (unsigned) or 16 (signed, native order)
};

/// The formats both devices take: 8000..192000 Hz, mono or stereo, 8 or 16 bits.
inline bool formatSupported(const Format& f) {
    return f.rate >= 8000 && f.rate <= 192000 && (f.channels == 1 || f.channels == 2) &&
           (f.bits == 8 || f.bits == 16);
}

/// Bytes of one sample frame in format.
inline int frameBytes(const Format& format) {
    return (format.bits == 8 ? 1 : 2) * (format.channels == 1 ? 1 : 2);
}

/// Frames in one block of a device that pulls the mix: about 10 to 20 ms at every rate (the
/// power of two from a hundredth of a second up), short enough that a row's sync mark and the
/// block that sounds it are never far apart, long enough for the audio system to keep up.
inline int blockFrames(int rate) {
    int frames = 64;
    while (frames * 100 < rate) frames *= 2;
    return frames;
}

/// Fills bytes of interleaved samples in the opened format; called from the audio side.
using Fill = void (*)(void* out, std::size_t bytes);

/// The host's playback devices, by name, for the set-up screen.
std::vector<std::string> deviceNames();

/// How the host answers the set-up screen itself: 0 ask the user on the terminal, 1 accepted
/// (with soundSettings() as the host left it: the defaults, or what the web page's panel chose),
/// -1 cancel.
int scriptedSetup();

/// Shows the set-up menu (setup_menu.h) where the host shows it, a terminal's full screen for
/// the desktop hosts, and lets the user drive it until Enter or Esc, leaving the screen as it
/// found it: 1 accepted (menu holds the choices), 0 cancelled, -1 when it cannot be shown
/// (error says why, for the sound system's message).
int showSetupMenu(SetupMenu* menu, std::string* error);

/// Opens device (an index of deviceNames, or -1 for "No sound", which still pulls samples in
/// real time so the song and its sync marks go on). False with a message when it cannot.
bool open(int device, const Format& format, Fill fill, std::string* error);
/// Closes the device; fill is not called once this returns.
void close();

/// The output's clock: how many sample frames of the stream Fill writes (counted from open)
/// have been heard by now, that is the frames handed out less those the device and the audio
/// system still hold (their latency), followed between the device's callbacks on the steady
/// clock; it never goes backwards, and while the output stalls it stops. The sound system
/// counts the timer's ticks on it while a song plays. Callable from any thread. -1 from a host
/// whose timer is itself the clock the samples are due by (the recorder), or with no output.
std::int64_t heardFrames();

/// Holds the fill routine off while the caller changes what it reads.
void lock();
/// Lets the fill routine run again.
void unlock();

/// A sync mark of the song as the player meets it: its parameter, song position and row.
struct SongMark {
    std::int32_t value = 0;      ///< the mark's parameter, 0..255
    std::int32_t position = 0;   ///< the song position of its row
    std::int32_t row = 0;        ///< its row in the pattern
};
/// Plays the next bytes of a private copy of the song into nowhere, appending the sync marks
/// met: the same marks, at the same sample frames, as the song that Fill renders.
using MarkScan = void (*)(std::size_t bytes, std::vector<SongMark>* marks);
/// Hands a mark found by a MarkScan to the program's sync routine.
using MarkSend = void (*)(const SongMark& mark);

/// Called as a song starts playing (with both routines) and as it stops (with none). A host
/// that mixes on a thread of its own, ahead of the program's clock, answers true: it finds
/// the marks with scan from its next tick on and sends them at the tick they belong to, and
/// Fill then sends none. A host that answers false (or is told of a stop) leaves the marks to
/// Fill.
bool marksAhead(MarkScan scan, MarkSend send);

/// The mixer began a row that carries a sync mark, byteOffset bytes into the block the fill
/// routine is writing. A host whose device plays a block as soon as it is mixed calls
/// routine(value, position, row) at once; a host that mixes ahead of what is heard holds the
/// mark until playback reaches that sample, so the scenes follow the music as it sounds.
void syncReached(std::size_t byteOffset, SyncRoutine routine, std::int32_t value,
                 std::int32_t position, std::int32_t row);

}  // namespace audiohost

}  // namespace tolvin
