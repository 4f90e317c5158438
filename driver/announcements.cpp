// SPDX-License-Identifier: MIT
#include "driver/announcements.h"

#include <cstdio>

// Passes scene numbers and moment names to whichever observers are installed, and does nothing
// while an observer is null. Enumerated moments take their name from momentName, text lines have
// theirs formatted on the spot, and both reach the same momentObserver.
void (*sceneObserver)(int scene) = nullptr;
void (*momentObserver)(const char* name) = nullptr;

void announceScene(int scene) {
    if (sceneObserver) sceneObserver(scene);
}

const char* momentName(Moment moment) {
    switch (moment) {
        case Moment::firstLogoFalls: return "firstLogoFalls";
        case Moment::secondLogoAppears: return "secondLogoAppears";
        case Moment::secondLogoFalls: return "secondLogoFalls";
        case Moment::spinningObjectsFade: return "spinningObjectsFade";
        case Moment::rotatingPictureFadesIn: return "rotatingPictureFadesIn";
        case Moment::starEntersPicture: return "starEntersPicture";
        case Moment::starTurnsBack: return "starTurnsBack";
        case Moment::silhouetteReturns: return "silhouetteReturns";
        case Moment::firstVisitorLeaves: return "firstVisitorLeaves";
        case Moment::secondVisitorLeaves: return "secondVisitorLeaves";
        case Moment::gimbalComesCloser: return "gimbalComesCloser";
        case Moment::cameraFliesThrough: return "cameraFliesThrough";
    }
    // Reached only by a value outside the enumerators, since each of them has its case above.
    return "unnamedMoment";
}

void announceMoment(Moment moment) {
    if (momentObserver) momentObserver(momentName(moment));
}

void announceTextLine(int line) {
    if (!momentObserver) return;
    // Eight letters, up to 11 characters of a 32-bit int and the terminator need 20 bytes. The
    // buffer ends with this call, so an observer that keeps the name must copy it.
    char name[24];
    std::snprintf(name, sizeof name, "textLine%d", line);
    momentObserver(name);
}
