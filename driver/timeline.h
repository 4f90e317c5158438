// The fixed sequence of fourteen scenes. It never returns: the last scene ends in exitDemo.
#pragma once

[[noreturn]] void playTimeline();
