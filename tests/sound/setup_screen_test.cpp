// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "hosts/recorder/recorder.h"
#include "sound/setup_answer.h"
#include "sound/setup_screen.h"
#include "sound/sound.h"
#include "sound/sound_errors.h"
#include "tests/support/interrupted_read.h"

using namespace tolvin;

namespace {

// The answer text as a readable stream, through a pipe as a shell would give it.
struct PipeInput {
    std::FILE* read = nullptr;

    explicit PipeInput(const std::string& text) {
        int fds[2];
        if (pipe(fds) != 0) return;
        if (!text.empty()) {
            [[maybe_unused]] ssize_t wrote = write(fds[1], text.data(), text.size());
        }
        close(fds[1]);
        read = fdopen(fds[0], "r");
    }
    ~PipeInput() {
        if (read) std::fclose(read);
    }
};

TEST(SetupAnswer, LinesFromAPipe) {
    struct Case {
        const char* input;
        int deviceCount;
        int result;
        int device, rate, bits, channels;
    } cases[] = {
        {"\n", 2, 1, 0, 44100, 16, 2},
        {"\n", 0, 1, -1, 44100, 16, 2},          // no device: "No sound" is the default
        {"\r\n", 1, 1, 0, 44100, 16, 2},
        {"", 2, 0, 0, 44100, 16, 2},             // end of input cancels
        {"nosound\n", 2, 1, -1, 44100, 16, 2},
        {"1 22050 8m\n", 2, 1, 1, 22050, 8, 1},
        {"  16m   48000 \n", 1, 1, 0, 48000, 16, 1},
        {"8s nosound 11025", 3, 1, -1, 11025, 8, 2},   // a last line without its line end
        {"2\n", 2, -1, 0, 44100, 16, 2},         // no device 2
        {"0\n", 0, -1, 0, 44100, 16, 2},
        {"44101\n", 2, -1, 0, 44100, 16, 2},     // not a rate of the menu
        {"sound blaster\n", 2, -1, 0, 44100, 16, 2},
        {"-1\n", 2, -1, 0, 44100, 16, 2},
        {"99999999999999999999\n", 2, -1, 0, 44100, 16, 2},
        // Every word of the line counts, however far along it stands.
        {"                                                                                "
         "                                                                                "
         "                                                                                "
         "                                                            junk\n", 2, -1, 0, 44100, 16, 2},
        {"nosound                                                                         "
         "                                                                                "
         "                                                                                "
         "          junk\n", 2, -1, 0, 44100, 16, 2},
        // Numbers are the words of the list, not any spelling of their value.
        {"044100\n", 2, -1, 0, 44100, 16, 2},
        {"000000\n", 2, -1, 0, 44100, 16, 2},
        {"01\n", 2, -1, 0, 44100, 16, 2},
        {"+1\n", 2, -1, 0, 44100, 16, 2},
        // Two words that choose differently for one setting contradict, in either order.
        {"nosound 0\n", 2, -1, 0, 44100, 16, 2},
        {"0 nosound\n", 2, -1, 0, 44100, 16, 2},
        {"44100 22050\n", 2, -1, 0, 44100, 16, 2},
        {"16s 8m\n", 2, -1, 0, 44100, 16, 2},
        {"0 1\n", 2, -1, 0, 44100, 16, 2},
        // Saying the same thing twice is no contradiction.
        {"22050 nosound 22050\n", 2, 1, -1, 22050, 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.input + "\"");
        PipeInput input(c.input);
        ASSERT_NE(input.read, nullptr);
        SoundSettings settings = defaultSoundSettings(c.deviceCount);
        std::string error;
        EXPECT_EQ(readSetupAnswer(input.read, c.deviceCount, &settings, &error), c.result);
        if (c.result == -1) {
            EXPECT_NE(error.find("not understood"), std::string::npos) << error;
            EXPECT_FALSE(parseSetupAnswer(std::string_view(c.input).substr(0, std::strlen(c.input) - 1),
                                          c.deviceCount).understood);
            continue;
        }
        EXPECT_EQ(settings.device, c.device);
        EXPECT_EQ(settings.format.rate, c.rate);
        EXPECT_EQ(settings.format.bits, c.bits);
        EXPECT_EQ(settings.format.channels, c.channels);
    }
}

TEST(SetupAnswer, ALineLongerThanAnyAnswerIsRefusedNotCut) {
    PipeInput input("nosound" + std::string(maxSetupAnswerBytes, ' ') + "\n");
    SoundSettings settings;
    std::string error;
    EXPECT_EQ(readSetupAnswer(input.read, 2, &settings, &error), -1);
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

TEST(SetupAnswer, AnInputThatCannotBeReadIsAFailureNotACancel) {
    // Reading a folder fails (EISDIR): that is no end of input.
    std::FILE* folder = std::fopen(".", "r");
    ASSERT_NE(folder, nullptr);
    SoundSettings settings;
    std::string error;
    EXPECT_EQ(readSetupAnswer(folder, 2, &settings, &error), -1);
    EXPECT_NE(error.find("Cannot read"), std::string::npos) << error;
    std::fclose(folder);
}

TEST(SetupAnswer, ASignalDuringTheReadIsNoEndOfInput) {
    SoundSettings settings = defaultSoundSettings(2);
    std::string error;
    int result = -2;
    testsupport::readInterruptedBySignal("nosound\n", [&](std::FILE* in) {
        result = readSetupAnswer(in, 2, &settings, &error);
    });
    EXPECT_EQ(result, 1) << error;
    EXPECT_EQ(settings.device, -1);
}

// Runs soundSetupScreen with standard input coming from a pipe.
int setupScreenWithInput(const std::string& text) {
    PipeInput input(text);
    std::fflush(stdin);
    const int saved = dup(STDIN_FILENO);
    dup2(fileno(input.read), STDIN_FILENO);
    std::clearerr(stdin);
    const int result = soundSetupScreen();
    dup2(saved, STDIN_FILENO);
    close(saved);
    std::clearerr(stdin);
    return result;
}

TEST(SetupScreen, WithoutATerminalOneLineDecides) {
    // The recorder answers the set-up screen itself unless told to ask.
    RecorderOptions ask;
    ask.setup = 0;
    std::string startError;
    ASSERT_TRUE(recorderStart(ask, &startError)) << startError;
    ASSERT_EQ(audiohost::scriptedSetup(), 0);
    soundStartup();
    EXPECT_EQ(setupScreenWithInput("\n"), 1);
    EXPECT_EQ(soundLastError(), 0);
    EXPECT_EQ(soundSettings()->format.rate, 44100);

    EXPECT_EQ(setupScreenWithInput("nosound 8m\n"), 1);
    EXPECT_EQ(soundSettings()->device, -1);
    EXPECT_EQ(soundSettings()->format.bits, 8);

    // End of input is a cancel ("Bye !"), a wrong answer a failure ("Config error.").
    EXPECT_EQ(setupScreenWithInput(""), 0);
    EXPECT_EQ(soundLastError(), 0);
    EXPECT_EQ(setupScreenWithInput("what\n"), 0);
    EXPECT_EQ(soundLastError(), soundErrSetupAnswer);
    EXPECT_NE(std::string(soundErrorText(soundLastError())).find("\"what\""), std::string::npos);
    recorderReset();
}

}  // namespace
