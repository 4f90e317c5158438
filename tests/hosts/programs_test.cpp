// SPDX-License-Identifier: MIT
// The two programs run as the user runs them, in a folder of their own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built programs through the shell and checks their exit code, standard output and
// standard error. The fixture makes an empty folder for each test; run starts a program inside it
// with its streams redirected, then reads the captured files back into a ProgramRun. As the folder
// holds no data files, a run that gets past the set-up stops at its first load.
struct ProgramRun {
    std::string out;
    std::string err;
    int code = -1;
};

// A file that can't be opened gives an empty string, not an error, so a test that expects empty
// output would also pass if the file were absent.
std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folders.
        folder = fs::temp_directory_path() /
                 ("tolvin-programs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run could bear the same name;
        // its old output must not be read as new.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs a program of the build folder with its standard input from input (closed off unless
    // told otherwise).
    // Standard output goes to output, read back when it is the folder's stdout.txt.
    ProgramRun run(const std::string& program, const std::string& arguments,
                   const std::string& input = "/dev/null", const std::string& output = "stdout.txt") {
        // The paths stand in single quotes so that spaces in them survive, but arguments is left
        // bare for the shell to split: "--setup cancel" arrives as two words. The cd comes first
        // because stdout.txt and stderr.txt are relative names. The dummy driver lets SDL run
        // without a sound device.
        const std::string command = "cd '" + folder.string() + "' && SDL_AUDIODRIVER=dummy '" +
                                    std::string(TOLVIN_BUILD_DIR) + "/" + program + "' " + arguments +
                                    " <'" + input + "' >'" + output + "' 2>stderr.txt";
        const int status = std::system(command.c_str());
        ProgramRun result;
        // system returns a wait status, not the exit code itself, and WEXITSTATUS has meaning only
        // after a normal exit; otherwise code is -1, which no test expects.
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(folder / "stdout.txt");
        result.err = slurp(folder / "stderr.txt");
        return result;
    }

    fs::path folder;
};

TEST_F(Programs, CancelledSetupSaysByeOnly) {
    const ProgramRun r = run("tolvin-capture", "--setup cancel");
    EXPECT_EQ(r.out, "Bye !\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST_F(Programs, MissingDataFileStopsAtTheFirstPicture) {
    const ProgramRun r = run("tolvin-capture", "--setup accept");
    EXPECT_EQ(r.out,
              "Tolvin --> mAnDRiL's oPeNiNg\n"
              " \342\226\240 Loading textures..................."
              " error : File not exist.\n");
    EXPECT_EQ(r.code, 22);
}

// A missing --frames folder is no bad option but an output that cannot be made: exit code 4
// (tests/demo/failing_outputs_test.cpp).
TEST_F(Programs, RecorderRefusesBadOptions) {
    const char* cases[] = {
        "--bogus",
        "--setup maybe",
        "--setup",
        "--esc-at soon",
        "--esc-at -4",
        "--every 0",
        "--max-ticks 99999999999",
        "--threads 0",
        "--threads 17",
        "--data no-such-folder",
        "--data",
        "extra",
    };
    for (const char* arguments : cases) {
        const ProgramRun r = run("tolvin-capture", arguments);
        EXPECT_EQ(r.code, 2) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_EQ(r.err.rfind("tolvin-capture: ", 0), 0u) << arguments << ": " << r.err;
        EXPECT_NE(r.err.find("usage: tolvin-capture"), std::string::npos) << arguments;
    }
}

TEST_F(Programs, RecorderHelpGoesToStandardOutput) {
    const ProgramRun r = run("tolvin-capture", "--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("usage: tolvin-capture", 0), 0u);
    EXPECT_NE(r.out.find("--max-ticks N"), std::string::npos);
}

TEST_F(Programs, RealProgramWithoutInputSaysBye) {
    // End of input on the set-up screen cancels; no display is needed for that.
    const ProgramRun r = run("tolvin", "");
    EXPECT_EQ(r.out, "Bye !\n");
    EXPECT_EQ(r.code, 0);
}

// The shell can open a folder for reading, but each read from it then fails, which the program can
// tell apart from end of input.
TEST_F(Programs, RealProgramWithAFolderForInputHasAConfigError) {
    // A read error is a failed set-up, not a cancelled one.
    const ProgramRun r = run("tolvin", "", folder.string());
    EXPECT_EQ(r.out, "Config error.\n");
    EXPECT_EQ(r.code, 0);
}

TEST_F(Programs, AConsoleThatRefusesOutputIsSaidOnceAndKeepsTheExitCode) {
    const struct {
        const char* program;
        const char* arguments;
        int code;
    } cases[] = {
        {"tolvin", "", 0},                          // "Bye !" on a full disk
        {"tolvin-capture", "--setup cancel", 0},
        {"tolvin-capture", "--setup accept", 22},   // the first picture is missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + std::string(" ") + c.arguments);
        // Every write to /dev/full fails with "No space left on device". No stdout.txt is made in
        // this run, so only the exit code and standard error are checked.
        const ProgramRun r = run(c.program, c.arguments, "/dev/null", "/dev/full");
        EXPECT_EQ(r.code, c.code);
        const std::string message = "the console output could not be written: No space left on device\n";
        const std::size_t first = r.err.find(message);
        EXPECT_NE(first, std::string::npos) << r.err;
        // Searching again from first + 1 finds a second copy of the message. If there was no first
        // one, npos + 1 wraps to 0 and the search finds nothing again, so only the check above
        // fails.
        EXPECT_EQ(r.err.find(message, first + 1), std::string::npos) << r.err;
    }
}

}  // namespace
