// SPDX-License-Identifier: MIT
/// @file
/// The one switch between the libraries' namespace and the plain names. Every public header
/// includes this one, so a program that includes any of them may write `Picture`, `videoInit`
/// or `host::quitRequested` as well as `tolvin::Picture`: the names stay in namespace tolvin,
/// and the using-directive below makes them visible from the global scope too. A program
/// whose own names or other libraries' collide with them (X11's Font, another engine's
/// Camera) defines TOLVIN_NO_GLOBAL_NAMES before its first include, or spells the colliding
/// name tolvin::Font where both are seen.
#pragma once

/// Everything the libraries declare: plexo, the effects, the 3D engine, the sound system,
/// the hosts, and the contracts a host defines (tolvin::host, tolvin::audiohost).
namespace tolvin {}

#ifndef TOLVIN_NO_GLOBAL_NAMES
using namespace tolvin;
#endif
