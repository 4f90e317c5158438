// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <vector>

#include "hosts/keys/scancodes.h"

using namespace tolvin;

namespace {

// Lets scanCodeBytes fill a buffer of maxScanBytes, then copies only the first count bytes, so the
// uninitialised rest is never read. A count of 0 gives an empty vector, which is how the tests see
// a key without bytes. The bytes are widened to int so that a failure prints numbers, not
// characters.
std::vector<int> bytesOf(int usage, bool pressed) {
    std::uint8_t out[maxScanBytes];
    const int count = scanCodeBytes(usage, pressed, out);
    return std::vector<int>(out, out + count);
}

// For a one-byte key, release is make with bit 7 set: A is 0x1E down and 0x1E | 0x80 = 0x9E up. A
// 0xE0 prefix stays unchanged, and Print Screen releases its two pairs in reverse order.
struct KeyCase {
    SDL_Scancode key;
    std::vector<int> make;
    std::vector<int> release;
};

TEST(ScanCodes, KeysGiveTheirSetOneBytes) {
    const KeyCase cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Q, {0x10}, {0x90}},
        {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        {SDL_SCANCODE_1, {0x02}, {0x82}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
        {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F11, {0x57}, {0xD7}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
        {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        {SDL_SCANCODE_NONUSBACKSLASH, {0x56}, {0xD6}},
        // Extended keys carry the 0xE0 prefix before both their make and break codes.
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_LGUI, {0xE0, 0x5B}, {0xE0, 0xDB}},
        {SDL_SCANCODE_APPLICATION, {0xE0, 0x5D}, {0xE0, 0xDD}},
        {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
        // Pause sends its whole sequence on the press and nothing on the release.
        {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    // EXPECT rather than ASSERT, so one wrong key does not hide the others.
    for (const KeyCase& c : cases) {
        EXPECT_EQ(bytesOf(c.key, true), c.make) << "key " << c.key;
        EXPECT_EQ(bytesOf(c.key, false), c.release) << "key " << c.key;
    }
}

TEST(ScanCodes, WholeMainBlockIsCovered) {
    // Every key of a 105-key keyboard produces bytes, and no two plain keys share a make code
    // (the keypad and the navigation block differ by the prefix).
    std::vector<int> seen(256, 0);
    // Walks the scancodes by number, relying on SDL numbering them without a gap from A to the
    // keypad period. Modifiers lie beyond this range.
    for (int key = SDL_SCANCODE_A; key <= SDL_SCANCODE_KP_PERIOD; ++key) {
        if (key == SDL_SCANCODE_NONUSHASH) continue;   // shares the backslash position
        const std::vector<int> make = bytesOf(key, true);
        // Must stop the test here, since make[0] is read next.
        ASSERT_FALSE(make.empty()) << "key " << key;
        // Folds the prefix into bit 8: Home {0xE0, 0x47} becomes 0x147, while keypad 7 stays 0x47.
        // Longer sequences yield just their first byte, 0xE0 or 0xE1, so those two keys leave
        // before the range check.
        const int code = make.size() == 2 ? 0x100 | make[1] : make[0];
        if (key == SDL_SCANCODE_PRINTSCREEN || key == SDL_SCANCODE_PAUSE) continue;
        // Bit 7 marks a release, so a make code has to stay below it.
        EXPECT_LT(code & 0xFF, 0x80) << "key " << key;
        // Prefixed codes are not recorded, which also keeps the index within the 256 entries.
        if (code < 0x100) {
            EXPECT_EQ(seen[code], 0) << "make code " << code << " given twice, key " << key;
            seen[code] = 1;
        }
    }
}

TEST(ScanCodes, KeysThePcLacksGiveNothing) {
    // The braces turn the enumerators into int, as the list needs a single element type. The
    // values include zero, a negative and one far past SDL's scancodes, so the lookup's bounds are
    // tried on both sides.
    for (int key : {0, -1, int{SDL_SCANCODE_KP_HEXADECIMAL}, int{SDL_SCANCODE_MODE}, 100000}) {
        EXPECT_TRUE(bytesOf(key, true).empty()) << "key " << key;
        EXPECT_TRUE(bytesOf(key, false).empty()) << "key " << key;
    }
}

}  // namespace
