// Running the recorder as a user would: from a folder of the test's own, with standard input
// closed, its console output and exit code kept for the test.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace demotest {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct RecorderRun {
    std::string out;
    std::string err;
    int code = -1;
};

// Runs build/tolvin-capture in folder; pathValue replaces PATH when given.
inline RecorderRun runRecorder(const std::filesystem::path& folder, const std::string& arguments,
                               const char* pathValue = nullptr) {
    const std::filesystem::path recorder = std::filesystem::path(TOLVIN_BUILD_DIR) / "tolvin-capture";
    std::string command = "cd '" + folder.string() + "' && ";
    if (pathValue) command += std::string("PATH='") + pathValue + "' ";
    command += "'" + recorder.string() + "' " + arguments + " </dev/null >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return {slurp(folder / "stdout.txt"), slurp(folder / "stderr.txt"),
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace demotest
