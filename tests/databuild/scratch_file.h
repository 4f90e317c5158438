// SPDX-License-Identifier: MIT
// A file of a test's own, written from bytes (after some leading filler, to stand at an offset)
// and removed on every path.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/databuild/picture_files.h"

namespace databuild {

struct ScratchFile {
    std::string path;
    explicit ScratchFile(const Bytes& bytes, std::size_t leading = 0) {
        path = (std::filesystem::temp_directory_path() / ("databuild-" + std::to_string(getpid()) + "-" +
                                                          std::to_string(counter++)))
                   .string();
        std::ofstream out(path, std::ios::binary);
        const std::string lead(leading, 'x');
        out.write(lead.data(), static_cast<std::streamsize>(lead.size()));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    static inline int counter = 0;
};

}  // namespace databuild
