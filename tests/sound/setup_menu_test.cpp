// SPDX-License-Identifier: MIT
// The set-up menu's model: the keys, the choices they stand for, and the texts a view shows.
#include <gtest/gtest.h>

#include "sound/setup_menu.h"
#include "sound/setup_screen.h"

using namespace tolvin;

namespace {

// Drives the set-up menu without a screen: a menu is built from device names, a format and a
// device number, key presses change it in place, and the choice and the texts are read back from
// it. The last entry of the device list means no sound, which the choice reports as -1. The three
// fields form a ring, and the outcome of a press tells whether the menu stays open.
TEST(SetupMenuModel, OpensOnTheSettingsAndNoSoundIsTheLastChoice) {
    audiohost::Format format;
    format.rate = 22050;
    format.bits = 8;
    format.channels = 1;
    const SetupMenu menu = setupMenuFor({"Speakers", "Headphones"}, format, 1);
    const SetupChoice choice = setupMenuChoice(menu);
    EXPECT_EQ(choice.device, 1);
    EXPECT_EQ(choice.format.rate, 22050);
    EXPECT_EQ(choice.format.bits, 8);
    EXPECT_EQ(choice.format.channels, 1);
    // A device the host does not offer, and -1, open on "No sound".
    for (int device : {-1, 2, 7}) {
        const SetupMenu other = setupMenuFor({"Speakers", "Headphones"}, audiohost::Format{}, device);
        EXPECT_EQ(other.devices.back(), "No sound");
        // Device 2 is the edge: with two names, index 2 is where "No sound" itself stands, yet the
        // choice must read -1 and not that position.
        EXPECT_EQ(setupMenuChoice(other).device, -1) << device;
    }
}

TEST(SetupMenuModel, KeysMoveAndWrapAndOnlyEnterAndEscEndIt) {
    SetupMenu menu = setupMenuFor({"Speakers"}, audiohost::Format{}, 0);
    EXPECT_EQ(setupMenuPress(&menu, SetupKey::left), SetupOutcome::open);   // device wraps to "No sound"
    EXPECT_EQ(setupMenuChoice(menu).device, -1);
    EXPECT_EQ(setupMenuPress(&menu, SetupKey::up), SetupOutcome::open);     // field wraps to the mode
    EXPECT_EQ(menu.field, 2);
    setupMenuPress(&menu, SetupKey::right);
    EXPECT_EQ(setupMenuChoice(menu).format.channels, 1);                    // 16-bit mono
    // The first press wraps from field 2 to field 0, the device; the second reaches field 1, the
    // rate.
    setupMenuPress(&menu, SetupKey::down);
    setupMenuPress(&menu, SetupKey::down);
    for (int i = 0; i < 4; ++i) setupMenuPress(&menu, SetupKey::right);    // 44100 on to 48000
    EXPECT_EQ(setupMenuChoice(menu).format.rate, 48000);
    EXPECT_EQ(setupMenuPress(&menu, SetupKey::enter), SetupOutcome::accepted);
    // Escape still cancels after Enter was accepted: the outcome follows the key, not an ended
    // state.
    EXPECT_EQ(setupMenuPress(&menu, SetupKey::escape), SetupOutcome::cancelled);
}

TEST(SetupMenuModel, TheTextsFollowTheChoicesAndTheSelection) {
    SetupMenu menu = setupMenuFor({"Speakers"}, audiohost::Format{}, 0);
    setupMenuPress(&menu, SetupKey::down);
    setupMenuPress(&menu, SetupKey::right);
    const SetupMenuTexts texts = setupMenuTexts(menu);
    EXPECT_EQ(texts.title, "Tolvin sound set-up");
    EXPECT_EQ(texts.rows[0].value, "Speakers");
    EXPECT_EQ(texts.rows[1].value, "32000 Hz");
    EXPECT_EQ(texts.rows[2].value, "16-bit stereo");
    EXPECT_FALSE(texts.rows[0].selected);
    EXPECT_TRUE(texts.rows[1].selected);
    EXPECT_NE(texts.help.find("Esc"), std::string::npos);
}

}  // namespace
