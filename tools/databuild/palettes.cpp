// SPDX-License-Identifier: MIT
#include "tools/databuild/palettes.h"

#include <vector>

namespace databuild {
namespace {

// A clear sky from deep blue at the zenith to white at the horizon, for the chrome of the
// opening, the tunnel and the flight.
const std::vector<ColourStop> coolSky = {
    {0, 0.02f, 0.03f, 0.15f}, {0.45f, 0.15f, 0.35f, 0.75f}, {0.8f, 0.65f, 0.85f, 1}, {1, 1, 1, 1}};

}  // namespace

ScenePalettes makeScenePalettes() {
    ScenePalettes s;

    paintRamp(&s.opening, opening::sky, coolSky);
    // Polished steel: a cold dark floor that brightens to a white horizon, no tint of its own.
    paintRamp(&s.opening, opening::ground, {{0, 0.01f, 0.012f, 0.02f}, {0.4f, 0.1f, 0.12f, 0.16f}, {0.75f, 0.45f, 0.5f, 0.58f}, {1, 0.96f, 0.97f, 1}});
    setColour(&s.opening, 0, 0, 0, 0);
    setColour(&s.opening, opening::particle, 1, 1, 1);

    paintRamp(&s.title, title::night, {{0, 0, 0, 0.02f}, {0.6f, 0.06f, 0.02f, 0.2f}, {1, 0.25f, 0.05f, 0.4f}});
    paintRamp(&s.title, title::chrome, {{0, 0.05f, 0.05f, 0.25f}, {0.35f, 0.35f, 0.55f, 0.95f}, {0.5f, 1, 1, 1},
                                        {0.52f, 0.25f, 0.1f, 0.05f}, {0.75f, 0.85f, 0.45f, 0.15f}, {1, 1, 0.95f, 0.7f}});
    paintRamp(&s.title, title::glow, {{0, 0.12f, 0.02f, 0.25f}, {0.6f, 0.8f, 0.2f, 0.7f}, {1, 1, 0.8f, 1}});
    setColour(&s.title, 0, 0, 0, 0);
    setColour(&s.title, 255, 1, 1, 1);

    paintRamp(&s.water, water::all, {{0, 0, 0, 0}, {0.25f, 0.0f, 0.08f, 0.3f}, {0.5f, 0.0f, 0.35f, 0.6f},
                                     {0.75f, 0.3f, 0.75f, 0.85f}, {1, 1, 1, 1}});

    paintRamp(&s.spin, spin::nebula, {{0, 0, 0, 0.03f}, {0.35f, 0.2f, 0.03f, 0.35f}, {0.7f, 0.75f, 0.15f, 0.45f}, {1, 1, 0.75f, 0.45f}});
    paintRamp(&s.spin, spin::metal, {{0, 0.0f, 0.06f, 0.1f}, {0.5f, 0.1f, 0.45f, 0.55f}, {0.85f, 0.6f, 0.95f, 0.95f}, {1, 1, 1, 1}});
    // The text panel's lens: deep blue glass up to a white rim; the star behind it: a cool
    // steel, apart from the violet sky around it, its lit faces dimmer than the lettering.
    paintRamp(&s.spin, spin::sky, {{0, 0.01f, 0.02f, 0.1f}, {0.3f, 0.04f, 0.09f, 0.32f}, {0.6f, 0.2f, 0.38f, 0.75f}, {1, 0.92f, 0.96f, 1}});
    paintRamp(&s.spin, spin::ground, {{0, 0.05f, 0.07f, 0.09f}, {0.5f, 0.22f, 0.31f, 0.34f}, {1, 0.56f, 0.66f, 0.68f}});
    // The silhouette of the spinning-objects scene, over a dark violet nebula, and the screen
    // that the white flash clears before the text panel: white, so that the flash stays white
    // until the panel's first frame.
    setColour(&s.spin, 0, 1, 1, 1);
    setColour(&s.spin, spin::text, 1, 0.95f, 0.35f);
    setColour(&s.spin, 255, 1, 1, 1);

    // The pool floor: aqua tiles that darken into the violet of colour 0 in the wall's shade,
    // lavender grout, deep indigo lane stripes.
    paintRamp(&s.sunset, sunset::tile, {{0, 0.13f, 0.03f, 0.27f}, {0.4f, 0.1f, 0.35f, 0.55f}, {0.75f, 0.25f, 0.8f, 0.85f}, {1, 0.8f, 1, 0.95f}});
    paintRamp(&s.sunset, sunset::grout, {{0, 0.13f, 0.03f, 0.27f}, {0.6f, 0.45f, 0.4f, 0.75f}, {1, 0.8f, 0.75f, 1}});
    paintRamp(&s.sunset, sunset::lane, {{0, 0.1f, 0.02f, 0.25f}, {1, 0.3f, 0.1f, 0.6f}});
    // Objects 2 and 3 turn over this picture: polished steel, without its violet, pink and
    // cyan, from gunmetal to white, so that they stand out of it.
    paintRamp(&s.sunset, sunset::chromeSky, {{0, 0.1f, 0.1f, 0.11f}, {0.45f, 0.5f, 0.52f, 0.54f}, {0.8f, 0.86f, 0.87f, 0.88f}, {1, 1, 1, 1}});
    paintRamp(&s.sunset, sunset::chromeGround, {{0, 0.01f, 0.01f, 0.01f}, {0.45f, 0.17f, 0.17f, 0.18f}, {0.8f, 0.55f, 0.55f, 0.56f}, {1, 0.92f, 0.92f, 0.93f}});
    // Outside the picture: the deep violet its rim and the wall's shade fade into.
    setColour(&s.sunset, 0, 0.13f, 0.03f, 0.27f);

    paintRamp(&s.tunnel, tunnel::wall, {{0, 0.02f, 0.03f, 0.06f}, {0.45f, 0.2f, 0.3f, 0.42f}, {0.8f, 0.55f, 0.7f, 0.8f}, {1, 0.9f, 0.95f, 1}});
    // The tunnel's lamps and the glow behind its grille: amber to white, apart from the
    // cool steel of the walls.
    paintRamp(&s.tunnel, tunnel::light, {{0, 0.12f, 0.04f, 0.02f}, {0.45f, 0.75f, 0.35f, 0.08f}, {0.8f, 1, 0.8f, 0.4f}, {1, 1, 1, 0.9f}});
    paintRamp(&s.tunnel, tunnel::chromeSky, coolSky);
    // The visitors' chrome reflects a floor of warm copper under the blue sky, so that they
    // stand out from the cool walls.
    paintRamp(&s.tunnel, tunnel::chromeGround, {{0, 0.04f, 0.01f, 0.0f}, {0.45f, 0.45f, 0.16f, 0.04f}, {0.8f, 0.95f, 0.6f, 0.25f}, {1, 1, 0.95f, 0.8f}});

    // The plasma dimmer than full, so that the streaks over it are the brightest.
    paintRamp(&s.radial, radial::plasma, {{0, 0.03f, 0, 0.13f}, {0.17f, 0.4f, 0.03f, 0.36f}, {0.33f, 0.7f, 0.38f, 0.12f},
                                          {0.5f, 0.7f, 0.66f, 0.55f}, {0.67f, 0.12f, 0.48f, 0.62f}, {0.83f, 0.03f, 0.1f, 0.33f},
                                          {1, 0.03f, 0, 0.13f}});
    paintRamp(&s.radial, radial::streak, {{0, 0.35f, 0.3f, 0.6f}, {0.4f, 0.7f, 0.8f, 1}, {1, 1, 1, 1}});
    // The star: a dark outline, then jade metal up to a pale green highlight.
    paintRamp(&s.radial, radial::star, {{0, 0.0f, 0.03f, 0.01f}, {0.2f, 0.02f, 0.2f, 0.08f}, {0.5f, 0.15f, 0.62f, 0.25f},
                                        {0.8f, 0.45f, 0.95f, 0.45f}, {1, 0.85f, 1, 0.75f}});
    // The scene opens on a cleared screen for two retraces: colour 0, no entry of the
    // plasma, is the tunnel's own mean colour, so the cut reads as the tunnel arriving.
    setColour(&s.radial, 0, 0.53f, 0.47f, 0.44f);

    paintRamp(&s.flight, flight::sky, {{0, 0.01f, 0.01f, 0.08f}, {0.45f, 0.12f, 0.08f, 0.35f}, {0.8f, 0.75f, 0.3f, 0.45f}, {1, 1, 0.75f, 0.45f}});
    paintRamp(&s.flight, flight::ground, {{0, 0.02f, 0.03f, 0.03f}, {0.5f, 0.12f, 0.25f, 0.2f}, {0.85f, 0.4f, 0.75f, 0.55f}, {1, 0.85f, 1, 0.9f}});
    // Polished brass for the gimbal and the band, which turn over the green plain and the
    // violet dusk: no hue of the backdrop comes near it, and its darkest tones are lighter
    // than the plain.
    paintRamp(&s.flight, flight::chromeSky, {{0, 0.3f, 0.16f, 0.06f}, {0.45f, 0.8f, 0.55f, 0.2f}, {0.8f, 1, 0.88f, 0.55f}, {1, 1, 1, 0.92f}});
    paintRamp(&s.flight, flight::chromeGround, {{0, 0.16f, 0.07f, 0.03f}, {0.45f, 0.5f, 0.26f, 0.08f}, {0.8f, 0.9f, 0.6f, 0.25f}, {1, 1, 0.92f, 0.7f}});
    paintRamp(&s.flight, flight::stone, {{0, 0.05f, 0.03f, 0.04f}, {0.5f, 0.38f, 0.3f, 0.32f}, {0.85f, 0.8f, 0.72f, 0.65f}, {1, 1, 0.95f, 0.85f}});

    // Gold chrome: a warm sky to white, a floor to a warm glow at the horizon.
    paintRamp(&s.slide, slide::sky, {{0, 0.05f, 0.02f, 0.0f}, {0.5f, 0.55f, 0.3f, 0.05f}, {0.85f, 1, 0.85f, 0.45f}, {1, 1, 1, 0.95f}});
    // The floor it reflects: polished bronze, never darker than a deep gold.
    paintRamp(&s.slide, slide::ground, {{0, 0.22f, 0.1f, 0.02f}, {0.45f, 0.55f, 0.3f, 0.06f}, {0.8f, 0.95f, 0.72f, 0.25f}, {1, 1, 0.95f, 0.7f}});
    paintRamp(&s.slide, slide::glass, {{0, 0.02f, 0.05f, 0.15f}, {0.6f, 0.1f, 0.3f, 0.6f}, {1, 0.7f, 0.9f, 1}});
    paintRamp(&s.slide, slide::flame, {{0, 0.7f, 0.12f, 0.02f}, {0.5f, 1, 0.55f, 0.1f}, {1, 1, 1, 0.85f}});
    // The sliding scene clears to colour 0: a deep night blue, against which the gold reads.
    setColour(&s.slide, 0, 0.03f, 0.05f, 0.16f);

    // The last scene's own ramp: black through magenta to white.
    for (int i = 0; i < 192; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 63 / 192);
        s.bump.rgb[i * 3] = v, s.bump.rgb[i * 3 + 1] = 0, s.bump.rgb[i * 3 + 2] = v;
    }
    for (int i = 192; i < 256; ++i) {
        s.bump.rgb[i * 3] = 63, s.bump.rgb[i * 3 + 1] = static_cast<std::uint8_t>(i - 192), s.bump.rgb[i * 3 + 2] = 63;
    }
    for (int i = 1; i < 256; ++i) setColour(&s.grey, i, 1, 1, 1);
    return s;
}

}  // namespace databuild
