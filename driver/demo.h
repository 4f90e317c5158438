// SPDX-License-Identifier: MIT
// The program's entry and its two ways out.
#pragma once

// Runs the start-up stages and the scene timeline; ends the process.
[[noreturn]] void runDemo();

// The one orderly way out: text mode back, music stopped, farewell and credits, exit code 0.
[[noreturn]] void exitDemo();

// Ends the program after a failed sound system operation, with exit code 255.
[[noreturn]] void fatalSoundError();
