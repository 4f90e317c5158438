#include "driver/timeline.h"

#include <cstring>

#include "driver/clock.h"
#include "driver/demo.h"
#include "gfxlib/video.h"

// Until the scenes exist: a plain frame loop, cleared and shown each frame, until Esc.
void playTimeline() {
    frameTick = TickCount.load();
    for (;;) {
        playFrame(
            [] {
                std::memset(backBuffer, 0, 64000);
                waitRetrace();
                showFrame();
            },
            [] {});
    }
}
