// plexo, the demo's graphics library: video modes, palette, readers, errors, keyboard.
#pragma once

#include "gfxlib/console.h"
#include "gfxlib/errors.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "gfxlib/readers.h"
#include "gfxlib/types.h"
#include "gfxlib/vesa.h"
#include "gfxlib/video.h"
