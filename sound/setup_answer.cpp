// SPDX-License-Identifier: MIT
// The set-up screen's answer line, read when standard input is not a terminal.
#include "sound/setup_answer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace tolvin {

namespace {

constexpr const auto& modes = setupModes;

// Cuts a UTF-8 text to at most width bytes without splitting a character.
std::string fit(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text;
    std::size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// One of the three choices of an answer line, and the word that made it.
struct Choice {
    bool made = false;
    int value = 0;
    std::string_view word;
};

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A device number as the README writes it: decimal, without a sign or leading zeros.
int deviceNumber(std::string_view word) {
    if (word.empty() || word.size() > 6 || (word.size() > 1 && word[0] == '0')) return -1;
    int number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string quotedPiece(std::string_view text, std::size_t width) {
    std::string quoted(1, '"');
    quoted += fit(std::string(text.substr(0, width + 4)), width);
    quoted += '"';
    return quoted;
}

std::string notUnderstood(std::string_view line, const std::string& why) {
    return "Set-up answer " + quotedPiece(line, 60) + " not understood: " + why;
}

}  // namespace

SetupAnswer parseSetupAnswer(std::string_view line, int deviceCount) {
    SetupAnswer answer;
    Choice device, rate, mode;
    std::size_t at = 0;
    while (at < line.size()) {
        if (isSeparator(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        const std::string_view word = line.substr(at, end - at);
        at = end;

        Choice* choice = nullptr;
        int value = 0;
        const auto modeWord = std::find_if(std::begin(modes), std::end(modes),
                                           [&](const SetupMode& m) { return word == m.word; });
        const auto rateWord = std::find_if(std::begin(setupRates), std::end(setupRates),
                                           [&](int r) { return word == std::to_string(r); });
        const int number = deviceNumber(word);
        if (word == "nosound") {
            choice = &device;
            value = -1;
        } else if (modeWord != std::end(modes)) {
            choice = &mode;
            value = static_cast<int>(modeWord - std::begin(modes));
        } else if (rateWord != std::end(setupRates)) {
            choice = &rate;
            value = *rateWord;
        } else if (number >= 0 && number < deviceCount) {
            choice = &device;
            value = number;
        } else {
            const std::string devicesPart = deviceCount == 0
                ? "there is no sound device; give nosound, "
                : "give nosound or a device 0.." + std::to_string(deviceCount - 1) + ", ";
            answer.error = notUnderstood(line, "at " + quotedPiece(word, 20) + ": " + devicesPart +
                                                   "a rate (48000 44100 32000 22050 11025), a mode "
                                                   "(16s 16m 8s 8m), or an empty line for the defaults");
            return answer;
        }
        // The same word twice says the same thing; two different ones for a choice contradict.
        if (choice->made && choice->value != value) {
            answer.error = notUnderstood(line, quotedPiece(choice->word, 20) + " and " + quotedPiece(word, 20) +
                                                   " contradict each other");
            return answer;
        }
        *choice = {true, value, word};
    }

    answer.settings = defaultSoundSettings(deviceCount);
    if (device.made) answer.settings.device = device.value;
    if (rate.made) answer.settings.format.rate = rate.value;
    if (mode.made) {
        answer.settings.format.bits = modes[mode.value].bits;
        answer.settings.format.channels = modes[mode.value].channels;
    }
    answer.understood = true;
    return answer;
}

int readSetupAnswer(std::FILE* in, int deviceCount, SoundSettings* settings, std::string* error) {
    std::string line;
    bool any = false;
    for (;;) {
        errno = 0;
        const int c = std::fgetc(in);
        if (c == EOF) {
            if (!std::ferror(in)) break;   // the end of the input
            if (errno == EINTR) {          // a signal came; the line is still to be read
                std::clearerr(in);
                continue;
            }
            *error = std::string("Cannot read the set-up answer: ") + std::strerror(errno);
            return -1;
        }
        any = true;
        if (c == '\n') break;
        // Every word counts, so a line is never cut; one too long for any answer is refused.
        if (line.size() == maxSetupAnswerBytes) {
            *error = "Set-up answer longer than " + std::to_string(maxSetupAnswerBytes) + " bytes";
            return -1;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!any) return 0;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SetupAnswer answer = parseSetupAnswer(line, deviceCount);
    if (!answer.understood) {
        *error = std::move(answer.error);
        return -1;
    }
    *settings = answer.settings;
    return 1;
}

}  // namespace tolvin
