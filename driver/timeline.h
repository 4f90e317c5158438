// SPDX-License-Identifier: MIT
// The fixed sequence of fourteen scenes. The timeline never returns: the last scene ends in
// exitDemo.
#pragma once

[[noreturn]] void playTimeline();
