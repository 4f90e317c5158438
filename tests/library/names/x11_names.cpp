// SPDX-License-Identifier: MIT
// A program that includes X11 before plexo: Xlib.h declares a global Font (a server resource)
// and the libraries a tolvin::Font (a bitmap font). Both are declared without a clash; where
// the program means one of them it says which.
#include <X11/Xlib.h>

#include <type_traits>

#include "engine3d/engine.h"
#include "gfxlib/plexo.h"
#include "sound/sound.h"

static_assert(std::is_same_v<::Font, XID>, "X11's Font is its resource id");
static_assert(std::is_class_v<tolvin::Font>, "plexo's Font is the bitmap font");

// Measures a line of text in the font plexo read and asks X11 for the server font of the
// same name: each Font where it belongs.
int lineWidth(Display* display, const tolvin::Font& font, const char* text) {
    const ::Font serverFont = XLoadFont(display, "fixed");
    XUnloadFont(display, serverFont);
    tolvin::Camera camera;   // another engine's Camera would meet this one the same way
    cameraInit(&camera);
    return textWidth(&font, text);
}
