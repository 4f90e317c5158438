// SPDX-License-Identifier: MIT
/// @file
/// What a program calls itself: the name the libraries' and hosts' messages begin with ("name:
/// cannot open a display"), and its window's title and first size. A program sets it first;
/// without it the name is the one the program was started by, the title that name, and the
/// window 960 x 720.
#pragma once

#include "gfxlib/global_names.h"

namespace tolvin {

/// Sets the program's name, its window's title and its window's first size in pixels (values
/// of 0 or less keep 960 x 720). Null or empty texts keep what was there. The texts are copied;
/// a name or title longer than 63 bytes is cut there.
void setProgramIdentity(const char* name, const char* windowTitle, int windowWidth, int windowHeight);

/// The name messages begin with.
const char* programName();
/// The window's title.
const char* programWindowTitle();
/// The window's width when it first opens.
int programWindowWidth();
/// The window's height when it first opens.
int programWindowHeight();

}  // namespace tolvin
