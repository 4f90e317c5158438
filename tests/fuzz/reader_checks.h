// SPDX-License-Identifier: MIT
// One check per reader of outside bytes. Each feeds the bytes to the reader as its file (or
// line, or command line) and aborts when the reader breaks one of its promises; the fuzz
// targets and the regression test over kept inputs call the same checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

using ReaderCheck = void (*)(const std::uint8_t* data, std::size_t size);

void checkPcx(const std::uint8_t* data, std::size_t size);
void checkBmp(const std::uint8_t* data, std::size_t size);
void checkLbm(const std::uint8_t* data, std::size_t size);
void checkFont(const std::uint8_t* data, std::size_t size);
void checkKob(const std::uint8_t* data, std::size_t size);         // loaded, then drawn
void checkCatalogue(const std::uint8_t* data, std::size_t size);   // the bytes as data.dat
void checkXmSync(const std::uint8_t* data, std::size_t size);
void checkSetupAnswer(const std::uint8_t* data, std::size_t size);
void checkRecorderOptions(const std::uint8_t* data, std::size_t size);

struct NamedCheck {
    const char* name;   // the fuzz target's name and its folders' (seeds, regressions)
    ReaderCheck check;
};

inline constexpr NamedCheck readerChecks[] = {
    {"pcx", checkPcx},
    {"bmp", checkBmp},
    {"lbm", checkLbm},
    {"font", checkFont},
    {"kob", checkKob},
    {"catalogue", checkCatalogue},
    {"xm_sync", checkXmSync},
    {"setup_answer", checkSetupAnswer},
    {"recorder_options", checkRecorderOptions},
};

}  // namespace fuzz
