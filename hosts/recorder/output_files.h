// SPDX-License-Identifier: MIT
// The recorder's outputs checked before a run and opened without blocking: a missing folder, a
// folder closed to us or a FIFO is found before any work is done, with the system's reason.
#pragma once

#include <string>

namespace tolvin {

// Whether path can be created (its folder exists and takes new files) or, when it exists,
// written: a regular file or a device such as /dev/null. A folder, a FIFO or a socket is
// refused, the last two because opening them could wait for ever. False with the reason in why.
bool outputFileWritable(const std::string& path, std::string* why);

// Whether folder exists and takes new files. False with the reason in why.
bool outputFolderWritable(const std::string& folder, std::string* why);

struct RecorderOptions;

// Every output of options tried before a run, so that none of them fails after minutes of work:
// the folders of the pictures must take new files, and every file must be one the recorder can
// make or write without waiting (a FIFO could hold it in open() for ever). False with "PATH:
// cannot WHAT: WHY" for the first that cannot be had.
bool recorderOutputsWritable(const RecorderOptions& options, std::string* error);

// Opens path for writing, created or emptied, in blocking mode once it is open; a FIFO or a
// socket is refused without waiting for a reader. The descriptor, or -1 with the reason in why.
int openOutputFile(const std::string& path, std::string* why);

}  // namespace tolvin
