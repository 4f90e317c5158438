// SPDX-License-Identifier: MIT
// The palettes the scenes show, and the ramps inside each that the pictures are drawn in.
// A scene shows one palette, so every picture and texture of a scene uses that palette's
// entries, wherever it is stored.
#pragma once

#include "tools/databuild/indexed_image.h"

namespace databuild {

// The first scene (entry 15): a chrome object on black, particles in 255.
namespace opening {
constexpr Ramp sky{1, 127};
constexpr Ramp ground{128, 127};
constexpr int particle = 255;
}

// The title (entry 11).
namespace title {
constexpr Ramp night{1, 63};
constexpr Ramp chrome{64, 128};
constexpr Ramp glow{192, 63};
}

// The water (entry 21): one ramp, dark to bright, the logos in 255.
namespace water {
constexpr Ramp all{0, 256};
}

// Spinning objects and the text panel (entry 18); silhouette 0, panel text 191.
namespace spin {
constexpr Ramp nebula{1, 95};
constexpr Ramp metal{96, 64};
constexpr Ramp sky{160, 31};
constexpr int text = 191;
constexpr Ramp ground{192, 64};
}

// Rotating and wobbling picture (entry 16), a pool floor, with the chrome of objects 2 and 3.
namespace sunset {
constexpr Ramp tile{1, 63};
constexpr Ramp grout{64, 32};
constexpr Ramp lane{96, 32};
constexpr Ramp chromeSky{128, 64};
constexpr Ramp chromeGround{192, 64};
}

// First tunnel (entry 13).
namespace tunnel {
constexpr Ramp wall{0, 64};
constexpr Ramp light{64, 64};
constexpr Ramp chromeSky{128, 64};
constexpr Ramp chromeGround{192, 64};
}

// Radial tunnel (entry 14): a cyclic plasma, streaks of light from deep violet to white, and
// the star's metal, a green of its own that neither of them comes near.
namespace radial {
constexpr Ramp plasma{0, 176};
constexpr Ramp streak{176, 56};
constexpr Ramp star{232, 24};
}

// Camera flight (entry 17).
namespace flight {
constexpr Ramp sky{0, 64};
constexpr Ramp ground{64, 64};
constexpr Ramp chromeSky{128, 32};
constexpr Ramp chromeGround{160, 32};
constexpr Ramp stone{192, 64};
}

// Sliding object (entry 9): gold chrome on a night blue, the ship's canopy glass and its
// engines' flames.
namespace slide {
constexpr Ramp sky{1, 127};
constexpr Ramp ground{128, 104};
constexpr Ramp glass{232, 12};
constexpr Ramp flame{244, 12};
}

struct ScenePalettes {
    DacPalette opening, title, water, spin, sunset, tunnel, radial, flight, slide;
    DacPalette bump;    // the ramp the last scene computes
    DacPalette grey;    // masks and sheets: only zero or not matters
};

ScenePalettes makeScenePalettes();

}  // namespace databuild
