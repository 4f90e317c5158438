// SPDX-License-Identifier: MIT
// The ffmpeg program as a child process: found on PATH, fed raw frames through a pipe, waited
// for. The recorder turns its frames into a video file with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tolvin {

// The first executable file called name in the folders of path (a PATH value: folders apart by
// ':', an empty entry is the current folder); empty if there is none.
std::string findProgram(const char* name, const char* path);

// "exit status 1", "signal 9" or the like, for a status from waitpid.
std::string describeExitStatus(int status);

struct FfmpegPipe {
    pid_t pid = -1;
    int input = -1;        // our end of the child's standard input
    bool broken = false;   // the child stopped reading: nothing more is written
    std::string error;     // why it broke, said of the child: "stopped reading the frames"
};

// Starts program with arguments (without the program name), its standard input a pipe from us,
// its standard output /dev/null, its standard error ours. False with a message on failure.
bool ffmpegStart(FfmpegPipe* pipe, const std::string& program, const std::vector<std::string>& arguments,
                 std::string* error);

// Writes all of bytes, waiting while the pipe is full. Gives up and marks the pipe broken when
// the child has closed its end (EPIPE) or has read nothing for stallSeconds.
bool ffmpegWrite(FfmpegPipe* pipe, const void* bytes, std::size_t count, int stallSeconds = 60);

// Closes the input and waits for the child; true if it ended with exit status 0 and took every
// frame. Otherwise error says, of the child, how it ended: "ended with exit status 1".
bool ffmpegFinish(FfmpegPipe* pipe, std::string* error);

// Runs program with arguments to the end, standard input and output /dev/null; true on exit
// status 0, else a message with its status.
bool runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* error);

// Kills every child started here that has not been waited for, and waits for it: for a signal
// that ends the recorder at once. Async-signal-safe.
void ffmpegEndAllNow();

}  // namespace tolvin
