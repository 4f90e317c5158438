// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "gfxlib/program.h"

using namespace tolvin;

namespace {

// Run first in its own program: nothing has named it yet.
TEST(ProgramIdentity, StartsAsTheNameItWasStartedByAndTakesItsOwn) {
    EXPECT_EQ(std::string(programName()), "tolvin-tests-gfxlib");
    EXPECT_EQ(std::string(programWindowTitle()), programName());
    EXPECT_EQ(programWindowWidth(), 960);
    setProgramIdentity("patterns", "Patterns", 640, 480);
    EXPECT_EQ(std::string(programName()), "patterns");
    EXPECT_EQ(std::string(programWindowTitle()), "Patterns");
    EXPECT_EQ(programWindowHeight(), 480);
    // Nothing given keeps what there is; a long name is cut, not overrun.
    setProgramIdentity(nullptr, "", 0, 0);
    EXPECT_EQ(std::string(programName()), "patterns");
    EXPECT_EQ(programWindowWidth(), 640);
    setProgramIdentity(std::string(100, 'n').c_str(), nullptr, -1, 5);
    EXPECT_EQ(std::string(programName()), std::string(63, 'n'));
    EXPECT_EQ(programWindowWidth(), 640);
}

}  // namespace
