// SPDX-License-Identifier: MIT
/// @file
/// The version of plexo, as its start-up banner prints it.
#pragma once

#include "gfxlib/global_names.h"

namespace tolvin {

/// The library's version number (0.51), printed by videoInit's banner when asked to be verbose.
extern const float libraryVersion;

}  // namespace tolvin
