// SPDX-License-Identifier: MIT
// The farewell and the credits that every orderly end prints, byte for byte; the console
// shows the byte 254 as U+25A0.
#pragma once

#include <string>

namespace demotest {

inline const std::string farewell =
    "eXiT tO heLL........\n\n"
    "Credits :\n"
    " \342\226\240 Code         : rUnDeL\n"
    " \342\226\240 Music        : DORNBEK\n"
    " \342\226\240 Sound System : MIDAS by Sahara Surfers\n\n";

}  // namespace demotest
