// SPDX-License-Identifier: MIT
// The keyboard source of a windowed host: set-1 bytes pass to keyboardInterrupt while the
// handler is installed, and closing the window holds Esc down.
#pragma once

#include <cstdint>

namespace tolvin {

struct KeyFeed {
    bool on = false;               // installKeyboard has switched the source on
    bool closing = false;          // the window was closed
    bool closeDelivered = false;   // its Esc has gone out
};

void keyFeedSwitch(KeyFeed* feed, bool on);
// Bytes of one key event; dropped while the source is off or once the window is closing.
void keyFeedBytes(KeyFeed* feed, const std::uint8_t* bytes, int count);
// The window was closed: Esc goes down (now, or when the source comes on) and no later byte,
// not even its own break code, may replace it before a frame has seen it.
void keyFeedClose(KeyFeed* feed);

}  // namespace tolvin
