// SPDX-License-Identifier: MIT
// Which maker draws each catalogue entry, in which palette.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "driver/catalogue.h"
#include "driver/slots.h"
#include "tools/databuild/art.h"
#include "tools/databuild/sliding_ship.h"

using namespace tolvin;

namespace databuild {

PictureArt toneArt(std::string name, const DacPalette& palette, ToneImage tones, int levels) {
    PictureArt art;
    art.name = std::move(name);
    art.palette = palette;
    art.shownWith = palette;
    art.levels = levels;
    auto shared = std::make_shared<ToneImage>(std::move(tones));
    art.render = [shared](int level) { return quantise(*shared, level + 1); };
    return art;
}

namespace {

PictureArt valueArt(std::string name, const DacPalette& palette, const DacPalette& shownWith, int levels,
                    std::function<IndexedImage(int)> render) {
    PictureArt art;
    art.name = std::move(name);
    art.palette = palette;
    art.shownWith = shownWith;
    art.levels = levels;
    art.render = std::move(render);
    return art;
}

ToneImage chrome(Ramp sky, Ramp ground, float sunX, float sunY, std::uint32_t seed, float checker, bool stripes) {
    EnvStyle style{sky, ground};
    style.sunX = sunX, style.sunY = sunY, style.seed = seed, style.checker = checker, style.stripes = stripes;
    return envMap(style);
}

// The sliding ship's gold: its hull and wings reflect the floor as much as the sky, so the
// floor is polished and even, a bronze that brightens towards the horizon, with no squares
// to break the lower half of the ship into dark patches. The stars around the ship all sample
// the top of the rim, at (128, 0): a few texels there are the sky's brightest, near white, so
// they shine apart from the gold. Two rows that no gold normal reaches hold the canopy's
// glass and the engines' flames (see sliding_ship.h).
ToneImage goldChrome() {
    EnvStyle style{slide::sky, slide::ground};
    style.sunX = 0.4f, style.sunY = -0.7f, style.seed = 9;
    style.checker = 0, style.floorTone = 0.6f;
    ToneImage image = envMap(style);
    for (int v = 0; v < 3; ++v)
        for (int u = 126; u <= 130; ++u) setTone(&image, u, v, 0, 1.0f);
    image.ramps.push_back(slide::glass);
    image.ramps.push_back(slide::flame);
    const int glassRow = envRowOf(shipGlassUpright), flameRow = envRowOf(shipFlameUpright);
    for (int u = 0; u < 256; ++u) {
        // The glass catches a window of light as the ship rolls; the flame is hottest inside.
        const float across = (u - 128) / 40.0f;
        for (int v = glassRow - 2; v <= glassRow + 2; ++v)
            setTone(&image, u, v, 2, 0.35f + 0.65f * std::exp(-(across + 0.5f) * (across + 0.5f) * 4));
        for (int v = flameRow - 2; v <= flameRow + 2; ++v)
            setTone(&image, u, v, 3, 0.55f + 0.45f * std::exp(-across * across * 2));
    }
    return image;
}

// The maker of each slot, by name: a slot without its case does not compile (-Wswitch).
PictureArt pictureArt(PictureSlot slot, const ScenePalettes& p, const FontFiles& fonts) {
    switch (slot) {
        case ::flightBackdropPicture: return toneArt("flight backdrop", p.flight, flightBackdrop());
        case ::spinningBackdropPicture: return toneArt("spinning backdrop", p.spin, nebulaBackdrop());
        case ::bumpHeightMapPicture:
            return valueArt("height map", p.bump, p.bump, 8, [fonts](int level) { return heightMap(fonts, level); });
        case ::firstLogoPicture:
            return valueArt("first logo", p.grey, p.grey, 4, [fonts](int level) { return logoMask(fonts, 0, level); });
        case ::letterSheetPicture:
            return valueArt("letter sheet", p.grey, p.grey, 24, [fonts](int level) { return fontSheet(fonts, level); });
        case ::secondLogoPicture:
            return valueArt("second logo", p.grey, p.grey, 4, [fonts](int level) { return logoMask(fonts, 1, level); });
        case ::particlePlatePicture:
            return valueArt("particle plate", p.grey, p.grey, 3, [](int level) { return particlePlate(level); });
        case ::titlePicture: return toneArt("title", p.title, titlePicture(fonts));
        case ::rotatingPicture: return toneArt("pool floor under waves", p.sunset, poolPicture());
        case ::waterBackgroundPicture: return toneArt("pool floor", p.water, waterFloor(fonts));
        case ::pictureSlotCount: break;
    }
    throw std::logic_error("no picture slot " + std::to_string(slot));
}

PictureArt textureArt(TextureSlot slot, const ScenePalettes& p) {
    switch (slot) {
        case ::sunsetChromeTexture:
            return toneArt("chrome of objects 2, 3", p.sunset,
                           chrome(sunset::chromeSky, sunset::chromeGround, -0.5f, -0.6f, 3, 3, true));
        case ::panelTexture: return toneArt("panel and backdrop", p.spin, panelTexture());
        case ::goldChromeTexture: return toneArt("gold chrome", p.slide, goldChrome());
        case ::flightChromeTexture:
            return toneArt("flight chrome", p.flight,
                           chrome(flight::chromeSky, flight::chromeGround, -0.3f, -0.4f, 12, 0.6f, false));
        case ::tunnelChromeTexture:
            return toneArt("tunnel chrome", p.tunnel, chrome(tunnel::chromeSky, tunnel::chromeGround, 0.5f, -0.5f, 13, 0, false));
        case ::plasmaTexture: return toneArt("plasma", p.radial, plasmaTexture());
        case ::openingChromeTexture:
            return toneArt("opening chrome", p.opening, chrome(opening::sky, opening::ground, -0.5f, -0.7f, 15, 0.3f, false));
        case ::stoneTexture: return toneArt("stone", p.flight, stoneTexture());
        case ::ringMetalTexture: return toneArt("ring metal", p.spin, ringTexture());
        case ::tunnelWallTexture: return toneArt("tunnel wall", p.tunnel, tunnelTexture());
        case ::groundTexture: return toneArt("ground", p.flight, groundTexture());
        case ::textureSlotCount: break;
    }
    throw std::logic_error("no texture slot " + std::to_string(slot));
}

}  // namespace

// In the catalogue's order, each entry's art from the slot the entry fills.
std::vector<PictureArt> makeAllArt(const ScenePalettes& p, const FontFiles& fonts) {
    std::vector<PictureArt> art;
    for (const PictureEntry& entry : pictureCatalogue) {
        art.push_back(entry.slotKind == SlotKind::picture ? pictureArt(static_cast<PictureSlot>(entry.slot), p, fonts)
                                                          : textureArt(static_cast<TextureSlot>(entry.slot), p));
    }
    return art;
}

}  // namespace databuild
