// SPDX-License-Identifier: MIT
// A PCM WAV file written as the samples come; the header's sizes are set when it finishes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/audio_host.h"

namespace tolvin {

struct WavWriter {
    int fd = -1;
    audiohost::Format format;
    std::uint64_t dataBytes = 0;     // samples handed in
    std::uint64_t bytesInFile = 0;   // bytes the system took, the header's first 44 included
    std::vector<std::uint8_t> pending;   // samples not yet written
    bool failed = false;
    std::string path;
    std::string error;   // "path: why" of the first failure
};

inline bool wavIsOpen(const WavWriter& wav) {
    return wav.fd >= 0;
}

// Creates path (a FIFO is refused, not waited on) and writes a header for format. False with a
// message on failure.
bool wavOpen(WavWriter* wav, const char* path, const audiohost::Format& format, std::string* error);
// Appends interleaved samples in the file's format.
void wavWrite(WavWriter* wav, const void* samples, std::size_t bytes);
// Writes the final sizes and closes the file; false if any write failed, error then says which
// file and why. A file that filled its disk keeps the whole sample frames that reached it, under
// a header that tells their length, and the message says so; one that cannot be made whole, or
// that keeps no sample, is removed.
bool wavFinish(WavWriter* wav);

// For a signal that ends the recorder at once: the WAV file open now is cut to the whole sample
// frames that reached it and its header made to tell them (samples still held in memory are
// lost). Async-signal-safe.
void wavSealNow();

}  // namespace tolvin
