// SPDX-License-Identifier: MIT
// Every output of the recorder that cannot be written is named on standard error with the
// reason, and the run ends with code 4: before the run when it cannot even be made, and on a
// disk that fills with the file either whole or gone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "recorder_run.h"

namespace {

// Runs the recorder against outputs that fail in three ways, and checks exit code 4 and the text
// on standard error: a device that refuses bytes, a path where no file can be made, and a small
// disk that fills partway. The fixtures first prepare a folder, then add the music, then set up
// their own obstacle. Runs name their outputs by relative paths such as disk/music.wav, and the
// tests look for the results under `folder`. The full-disk tests also read what is left there, to
// see that it is usable up to the cut.
class FailingOutputs : public demotest::RecorderFolderTest {
protected:
    void SetUp() override {
        prepareFolder("tolvin-failing-outputs");
        // A skip inside a helper only returns from that helper, so SetUp has to stop by itself.
        if (IsSkipped()) return;
        addMusic();
        // The first frame's file leads to a device that takes no bytes.
        std::filesystem::create_directory(folder / "frames");
        // The frames folder itself is fine, so the failure comes only when the first picture is
        // written through the link.
        std::filesystem::create_symlink("/dev/full", folder / "frames" / "frame-000000.png");
    }
};

TEST_F(FailingOutputs, EachSaysWhichFileAndWhy) {
    const struct {
        const char* option;
        const char* message;
    } cases[] = {
        {"--trace /dev/full", "tolvin-capture: /dev/full: cannot write the trace: No space left on device\n"},
        {"--wav /dev/full", "tolvin-capture: /dev/full: cannot write the WAV file: No space left on device\n"},
        {"--frames frames", "tolvin-capture: frames/frame-000000.png: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const demotest::RecorderRun r = run(std::string("--esc-at 10 ") + c.option);
        EXPECT_EQ(r.code, 4);
        // The frames case leaves the wording after the file name open, so the reason is searched
        // for from this position on; one printed earlier would not count.
        const std::size_t at = r.err.find(c.message);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No space left on device", at), std::string::npos) << r.err;
    }
}

TEST_F(FailingOutputs, OneThatCannotBeMadeIsToldBeforeTheRun) {
    std::filesystem::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);
    const char* const fifo = "it is a FIFO (named pipe), and the recorder writes only into files and devices";
    const struct {
        const char* option;
        // A std::string, not a pointer as in the test above, because the FIFO messages are joined
        // at run time and the table must own the result.
        std::string message;
    } cases[] = {
        {"--wav missing/a.wav", "missing/a.wav: cannot create the WAV file: No such file or directory"},
        {"--trace missing/t.txt", "missing/t.txt: cannot create the trace: No such file or directory"},
        {"--video missing/v.mp4", "missing/v.mp4: cannot create the video: No such file or directory"},
        {"--frames missing", "missing: cannot write the frames into this folder: No such file or directory"},
        {"--retraces missing", "missing: cannot write the retraces into this folder: No such file or directory"},
        {"--frames data.dat", "data.dat: cannot write the frames into this folder: Not a directory"},
        {"--wav folder", "folder: cannot create the WAV file: Is a directory"},
        {"--wav data.dat/a.wav", "data.dat/a.wav: cannot create the WAV file: Not a directory"},
        // A FIFO is refused, not opened: open() would wait for a reader for ever.
        {"--wav pipe", std::string("pipe: cannot create the WAV file: ") + fifo},
        {"--trace pipe", std::string("pipe: cannot create the trace: ") + fifo},
        {"--video pipe.mp4", std::string("pipe.mp4: cannot create the video: ") + fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const demotest::RecorderRun r = run(std::string("--esc-at 10 ") + c.option, nullptr, 20);
        EXPECT_EQ(r.code, 4);
        // The whole of standard error is compared, so a second message or a repeated one fails
        // too.
        EXPECT_EQ(r.err, "tolvin-capture: " + c.message + "\n");
        EXPECT_EQ(r.out, "") << "the demo did not start";
    }
    // Without root, a folder closed to this user is one too.
    if (geteuid() != 0) {
        // Without the write permission the folder can still be entered and listed, but no file can
        // be created in it. Root passes over such permissions, hence the check above.
        std::filesystem::permissions(folder / "folder", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const demotest::RecorderRun r = run("--esc-at 10 --trace folder/t.txt", nullptr, 20);
        EXPECT_EQ(r.code, 4);
        EXPECT_EQ(r.err, "tolvin-capture: folder/t.txt: cannot create the trace: Permission denied\n");
    }
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts down to the lowest: 24 00 01 00 in hex gives
    // 0x00010024, or 65572. The cast keeps a byte of 0x80 or more from turning negative and
    // setting all the bits above it. The caller makes sure that four bytes exist at `at`.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A disk of 1 MB that fills during the run: a tmpfs mounted for the test, which needs root.
class FullDisk : public demotest::RecorderFolderTest {
protected:
    void SetUp() override {
        prepareFolder("tolvin-full-disk");
        if (IsSkipped()) return;
        addMusic();
        disk = folder / "disk";
        std::filesystem::create_directory(disk);
        const std::string mount = "mount -t tmpfs -o size=1m tmpfs '" + disk.string() + "' 2>/dev/null";
        if (geteuid() != 0 || std::system(mount.c_str()) != 0) {
            GTEST_SKIP() << "SKIP: a full disk needs a tmpfs of its own, which only root can mount here";
        }
        // Set only after a successful mount, since TearDown also runs after a skip and must not
        // unmount then.
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            const std::string unmount = "umount '" + disk.string() + "'";
            // An expectation, not an assertion, so that the base class still tears down if this
            // fails. Unmounting goes first because a folder cannot be removed while a disk is
            // mounted on it.
            EXPECT_EQ(std::system(unmount.c_str()), 0);
        }
        RecorderFolderTest::TearDown();
    }
    std::filesystem::path disk;
    bool mounted = false;
};

TEST_F(FullDisk, TheWavFileKeepsWhatReachedItUnderAHeaderThatSaysSo) {
    const demotest::RecorderRun r = run("--esc-at 2000 --wav disk/music.wav", nullptr, 120);
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find("tolvin-capture: disk/music.wav: cannot write the WAV file: No space left on device; "
                         "the file keeps the first "),
              std::string::npos)
        << r.err;
    // The number of seconds depends on how much fitted, so only the text around it is checked.
    EXPECT_NE(r.err.find(" seconds, with a header that says so\n"), std::string::npos) << r.err;
    const std::string wav = demotest::slurp(disk / "music.wav");
    ASSERT_GT(wav.size(), 44u + 500000u) << "most of the disk holds music";
    // The RIFF size leaves out its own first 8 bytes and the data size the whole 44-byte header: a
    // file of 1000044 bytes must say 1000036 and 1000000.
    EXPECT_EQ(littleEndian32(wav, 4), wav.size() - 8);     // RIFF size
    EXPECT_EQ(littleEndian32(wav, 40), wav.size() - 44);   // data size
    EXPECT_EQ((wav.size() - 44) % 4, 0u) << "whole 16-bit stereo frames";
}

TEST_F(FullDisk, TheTraceKeepsItsWholeLines) {
    // The whole trace is some 400 kB: a filler leaves room for a part of it.
    std::ofstream(disk / "filler", std::ios::binary) << std::string(900000, '\0');
    // The reference trace goes outside the small disk, with otherwise the same options. On the
    // disk, 1048576 - 900000 leaves at most 148576 bytes, too few for the whole trace but well
    // over the 10000 asked for below.
    const demotest::RecorderRun whole = run("--trace trace.txt", nullptr, 120);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const demotest::RecorderRun r = run("--trace disk/trace.txt", nullptr, 120);
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find("tolvin-capture: disk/trace.txt: cannot write the trace: No space left on device; "
                         "the file keeps the "),
              std::string::npos)
        << r.err;
    const std::string kept = demotest::slurp(disk / "trace.txt");
    ASSERT_GT(kept.size(), 10000u);
    EXPECT_EQ(kept.back(), '\n') << "the last line is whole";
    // Compares only as many characters as were kept, so the cut trace must be an exact beginning
    // of the whole one.
    EXPECT_EQ(demotest::slurp(folder / "trace.txt").compare(0, kept.size(), kept), 0) << "the lines are the trace's";
}

TEST_F(FullDisk, APictureCutOffIsRemovedAndTheOthersStayWhole) {
    std::filesystem::create_directory(disk / "frames");
    const demotest::RecorderRun r = run("--esc-at 2000 --frames disk/frames", nullptr, 120);
    EXPECT_EQ(r.code, 4);
    // The search starts after the file name, as the frame that meets the full disk is not fixed.
    EXPECT_NE(r.err.find(": cannot write the PNG file: No space left on device; the file is removed\n"), std::string::npos)
        << r.err;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(disk / "frames")) {
        const std::string png = demotest::slurp(entry.path());
        // Also guards the subtraction below, which would wrap round for a file under 8 bytes.
        ASSERT_GT(png.size(), 20u) << entry.path();
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << entry.path();
        // A PNG ends with an empty IEND chunk of length, type and checksum, 4 bytes each, so the
        // type starts 8 bytes before the end.
        EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << entry.path() << " is cut off";
        ++pictures;
    }
    // Without this, an empty folder would pass the loop unchecked.
    EXPECT_GT(pictures, 10);
}

}  // namespace
