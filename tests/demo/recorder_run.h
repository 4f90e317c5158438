// SPDX-License-Identifier: MIT
// Running the recorder as a user would: from a folder of the test's own, with standard input
// closed, its console output and exit code kept for the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs build/tolvin-capture in folder; pathValue replaces PATH when given; a run that takes
// longer than limitSeconds, when given, is killed (its code is then 137).
inline RecorderRun runRecorder(const std::filesystem::path& folder, const std::string& arguments,
                               const char* pathValue = nullptr, int limitSeconds = 0) {
    const std::filesystem::path recorder = std::filesystem::path(TOLVIN_BUILD_DIR) / "tolvin-capture";
    std::string command = "cd '" + folder.string() + "' && ";
    // timeout is looked up on this PATH, and env then sets the recorder's.
    if (limitSeconds > 0) command += "timeout -s KILL " + std::to_string(limitSeconds) + " env ";
    if (pathValue) command += std::string("PATH='") + pathValue + "' ";
    // Appended piece by piece: GCC 12 at -O3 takes a one-letter literal + a string for an
    // overlapping copy (-Wrestrict).
    command += '\'';
    command += recorder.string();
    command += "' " + arguments + " </dev/null >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return {slurp(folder / "stdout.txt"), slurp(folder / "stderr.txt"),
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A test that runs the recorder in a folder of its own holding data.dat (and, with addMusic,
// tolvin.xm) as the build made them; skipped while they are not built.
class RecorderFolderTest : public ::testing::Test {
protected:
    void prepareFolder(const std::string& prefix) {
        const std::filesystem::path build = TOLVIN_BUILD_DIR;
        if (!std::filesystem::exists(build / "data.dat") || !std::filesystem::exists(build / "tolvin.xm")) {
            GTEST_SKIP() << "build/data.dat and build/tolvin.xm are not built";
        }
        folder = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(build / "data.dat", folder / "data.dat");
    }
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    void addMusic() {
        std::filesystem::create_symlink(std::filesystem::path(TOLVIN_BUILD_DIR) / "tolvin.xm", folder / "tolvin.xm");
    }

    // Runs the recorder in the folder; pathValue replaces PATH when given.
    RecorderRun run(const std::string& arguments, const char* pathValue = nullptr, int limitSeconds = 0) {
        return runRecorder(folder, arguments, pathValue, limitSeconds);
    }

    std::filesystem::path folder;
};

}  // namespace demotest
