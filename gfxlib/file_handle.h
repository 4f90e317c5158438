// SPDX-License-Identifier: MIT
// A C file handle that closes when it goes out of scope, on every path, and the two ways every
// reader of outside files opens and reads them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace tolvin {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens fileName for reading bytes unchanged ("rb"), but only when it is a regular file: a
// named pipe, a device or a socket in its place could block the program for ever, and a folder
// has no bytes. The open itself never blocks. On failure returns nullptr with errno set: the
// open's own error, EISDIR for a folder, ESPIPE for any other kind of file (they cannot seek,
// which every reader here does); kind, when given, then names what was found ("a folder").
std::FILE* openRegularFile(const char* fileName, const char** kind = nullptr);

// fread of count bytes that carries on after a signal interrupts the read (a signal handler
// without SA_RESTART makes the read fail with EINTR): returns the bytes read, fewer only at the
// end of the file or on a real error, which the file's error indicator and errno then tell.
std::size_t readRetrying(std::FILE* file, void* destination, std::size_t count);

}  // namespace tolvin
