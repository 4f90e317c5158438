// SPDX-License-Identifier: MIT
#include "hosts/keys/key_feed.h"

#include "gfxlib/keyboard.h"

namespace tolvin {

namespace {

// Passes key bytes to keyboardInterrupt and turns a window close into a single Esc press.
// Switching on and closing both end in deliverClose, so the Esc goes out whichever of them comes
// first.
void deliverClose(KeyFeed* feed) {
    if (!feed->on || !feed->closing || feed->closeDelivered) return;
    keyboardInterrupt(scanEsc);
    feed->closeDelivered = true;
}

}  // namespace

void keyFeedSwitch(KeyFeed* feed, bool on) {
    feed->on = on;
    deliverClose(feed);
}

void keyFeedBytes(KeyFeed* feed, const std::uint8_t* bytes, int count) {
    if (!feed->on || feed->closing) return;
    for (int i = 0; i < count; ++i) keyboardInterrupt(bytes[i]);
}

void keyFeedClose(KeyFeed* feed) {
    feed->closing = true;
    deliverClose(feed);
}

}  // namespace tolvin
