// SPDX-License-Identifier: MIT
#include "hosts/playback/held_marks.h"

namespace tolvin {

void holdMark(HeldMarks* marks, const HeldMark& mark) {
    marks->waiting.push_back(mark);
}

int deliverHeardMarks(HeldMarks* marks, std::uint64_t heardFrame) {
    int sent = 0;
    // The mixer reaches rows in playing order, so the frames rise and the front is due first.
    while (!marks->waiting.empty() && marks->waiting.front().frame < heardFrame) {
        const HeldMark mark = marks->waiting.front();
        marks->waiting.pop_front();
        if (mark.routine) mark.routine(mark.value, mark.position, mark.row);
        ++sent;
    }
    return sent;
}

}  // namespace tolvin
