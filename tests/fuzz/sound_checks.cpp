// SPDX-License-Identifier: MIT
// The sound system's readers of outside bytes: the scan for sync marks in an XM file and the
// check that it is whole, and the set-up answer line read from standard input, the latter
// against the words the README lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reader_checks.h"
#include "sound/setup_answer.h"
#include "sound/xm_extent.h"
#include "sound/xm_sync.h"

using namespace tolvin;

namespace fuzz {

void checkXmSync(const std::uint8_t* data, std::size_t size) {
    // The check that a module is whole walks the same headers, every length against the end.
    std::string why;
    if (!xmIsWhole(data, size, &why)) FUZZ_PROMISE("xmIsWhole", !why.empty(), "refused a module without saying why");
    const char* reader = "scanXmSyncMarks";
    std::vector<SyncMark> marks{{1, 2, 3, 4}};
    std::string error;
    const bool read = scanXmSyncMarks(data, size, &marks, &error);
    if (!read) {
        FUZZ_PROMISE(reader, marks.empty(), "failed and still gave marks");
        FUZZ_PROMISE(reader, !error.empty(), "failed without saying why");
        std::vector<SyncMark> quiet;
        FUZZ_PROMISE(reader, !scanXmSyncMarks(data, size, &quiet, nullptr), "a second scan without a message read the file");
        return;
    }
    FUZZ_PROMISE(reader, size >= 80, "read a module shorter than its fixed header");
    const int channels = static_cast<int>(fieldLE(data, size, 68, 2));
    const int patterns = static_cast<int>(fieldLE(data, size, 70, 2));
    const std::size_t cells = static_cast<std::size_t>(channels) * static_cast<std::size_t>(patterns) * 256;
    FUZZ_PROMISE(reader, marks.size() <= cells, "more marks than cells");
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const SyncMark& mark = marks[i];
        FUZZ_PROMISE(reader, mark.pattern >= 0 && mark.pattern < patterns && mark.row >= 0 && mark.row < 256 &&
                                 mark.channel >= 0 && mark.channel < channels && mark.value >= 0 && mark.value <= 255,
                     "mark " + std::to_string(i) + " lies outside the module's patterns, rows or channels");
        if (i > 0) {
            const SyncMark& previous = marks[i - 1];
            const bool ordered = previous.pattern < mark.pattern ||
                                 (previous.pattern == mark.pattern &&
                                  (previous.row < mark.row || (previous.row == mark.row && previous.channel < mark.channel)));
            FUZZ_PROMISE(reader, ordered, "the marks are not in the order of the song's cells");
        }
    }
}

namespace {

constexpr const char* answerReader = "the set-up answer";

// What the README allows on the answer line, worked out word by word: each word is one of the
// listed ones, and two words that choose differently for one setting leave the line not
// understood. Returns false for a line that is not understood.
bool expectedSettings(std::string_view line, int deviceCount, SoundSettings* settings) {
    SoundSettings chosen = defaultSoundSettings(deviceCount);
    std::optional<int> device, rate, bits, channels;
    const auto choose = [](std::optional<int>* setting, int value) {
        if (setting->has_value() && **setting != value) return false;
        *setting = value;
        return true;
    };
    constexpr std::string_view space = " \t\n\v\f\r";
    std::size_t at = 0;
    while (at < line.size()) {
        if (space.find(line[at]) != std::string_view::npos) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && space.find(line[end]) == std::string_view::npos) ++end;
        const std::string_view word = line.substr(at, end - at);
        at = end;
        bool known = false;
        if (word == "nosound") {
            if (!choose(&device, -1)) return false;
            known = true;
        }
        for (int d = 0; d < deviceCount && !known; ++d) {
            if (word == std::to_string(d)) {
                if (!choose(&device, d)) return false;
                known = true;
            }
        }
        for (int r : setupRates) {
            if (!known && word == std::to_string(r)) {
                if (!choose(&rate, r)) return false;
                known = true;
            }
        }
        const struct { const char* word; int bits, channels; } modes[] = {{"16s", 16, 2}, {"16m", 16, 1}, {"8s", 8, 2}, {"8m", 8, 1}};
        for (const auto& mode : modes) {
            if (!known && word == mode.word) {
                if (!choose(&bits, mode.bits) || !choose(&channels, mode.channels)) return false;
                known = true;
            }
        }
        if (!known) return false;
    }
    chosen.device = device.value_or(chosen.device);
    chosen.format.rate = rate.value_or(chosen.format.rate);
    chosen.format.bits = bits.value_or(chosen.format.bits);
    chosen.format.channels = channels.value_or(chosen.format.channels);
    *settings = chosen;
    return true;
}

bool sameSettings(const SoundSettings& a, const SoundSettings& b) {
    return a.device == b.device && a.format.rate == b.format.rate && a.format.bits == b.format.bits &&
           a.format.channels == b.format.channels;
}

std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, 80)) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

}  // namespace

// The first byte chooses how many devices the host has (0 to 4); the rest is standard input.
void checkSetupAnswer(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const int deviceCount = data[0] % 5;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    // The line is what comes before the first line end, without a carriage return at its end.
    std::string_view line = input.substr(0, input.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    SoundSettings expected;
    const bool understood = expectedSettings(line, deviceCount, &expected);

    const SetupAnswer parsed = parseSetupAnswer(line, deviceCount);
    FUZZ_PROMISE(answerReader, parsed.understood == understood,
                 std::string(understood ? "refused" : "accepted") + " the line \"" + shown(line) + "\" with " +
                     std::to_string(deviceCount) + " devices");
    if (understood) {
        // Appended: GCC 12 at -O3 takes a one-letter literal + a string for an overlapping copy.
        std::string quoted(1, '"');
        quoted += shown(line);
        FUZZ_PROMISE(answerReader, sameSettings(parsed.settings, expected), quoted + "\" chose other settings than its words");
    } else {
        FUZZ_PROMISE(answerReader, !parsed.error.empty(), "refused \"" + shown(line) + "\" without saying why");
    }

    // The same bytes as standard input: nothing at all cancels, anything else is one line.
    std::FILE* in = std::fopen(asFile(data + 1, size - 1), "rb");
    if (!in) broken(answerReader, "the in-memory input cannot be opened");
    SoundSettings fromInput;
    fromInput.device = 99;
    std::string inputError;
    const int answer = readSetupAnswer(in, deviceCount, &fromInput, &inputError);
    std::fclose(in);
    // A line longer than any answer is refused whole, never cut.
    const std::size_t rawLength = std::min(input.find('\n'), input.size());
    const int wanted = input.empty() ? 0 : understood && rawLength <= maxSetupAnswerBytes ? 1 : -1;
    FUZZ_PROMISE(answerReader, answer == wanted,
                 "standard input \"" + shown(input) + "\" gave " + std::to_string(answer) + ", not " + std::to_string(wanted));
    if (answer == 1) {
        FUZZ_PROMISE(answerReader, sameSettings(fromInput, expected), "standard input chose other settings than its line");
    } else {
        FUZZ_PROMISE(answerReader, fromInput.device == 99, "changed the settings without accepting");
        FUZZ_PROMISE(answerReader, answer == 0 || !inputError.empty(), "refused standard input without saying why");
    }
}

}  // namespace fuzz
