// SPDX-License-Identifier: MIT
// A PCM WAV file written as the samples come; the header's sizes are set when it finishes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "sound/audio_host.h"

struct WavWriter {
    std::FILE* file = nullptr;
    audiohost::Format format;
    std::uint64_t dataBytes = 0;
    bool failed = false;
    std::string path;
    std::string error;   // "path: why" of the first failure
};

// Creates path and writes a header for format. False with a message on failure.
bool wavOpen(WavWriter* wav, const char* path, const audiohost::Format& format, std::string* error);
// Appends interleaved samples in the file's format.
void wavWrite(WavWriter* wav, const void* samples, std::size_t bytes);
// Writes the final sizes and closes the file; false if any write failed, error then says which
// file and why.
bool wavFinish(WavWriter* wav);
