// SPDX-License-Identifier: MIT
// Which maker draws each catalogue entry, in which palette.
#include <memory>

#include "tools/databuild/art.h"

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
// floor is a light one of few, broad squares, lest the lower half of the ship break into
// dark specks. The stars around the ship all sample the top of the rim, at (128, 0): a few
// texels there are the sky's brightest, near white, so they shine apart from the gold.
ToneImage goldChrome() {
    EnvStyle style{slide::sky, slide::ground};
    style.sunX = 0.4f, style.sunY = -0.7f, style.seed = 9;
    style.checker = 1.2f, style.floorTone = 0.75f;
    ToneImage image = envMap(style);
    for (int v = 0; v < 3; ++v)
        for (int u = 126; u <= 130; ++u) setTone(&image, u, v, 0, 1.0f);
    return image;
}

}  // namespace

std::vector<PictureArt> makeAllArt(const ScenePalettes& p, const FontFiles& fonts) {
    std::vector<PictureArt> art;
    art.push_back(toneArt("flight backdrop", p.flight, flightBackdrop()));
    art.push_back(toneArt("spinning backdrop", p.spin, nebulaBackdrop()));
    art.push_back(valueArt("height map", p.bump, p.bump, 8, [fonts](int level) { return heightMap(fonts, level); }));
    art.push_back(valueArt("first logo", p.grey, p.grey, 3, [fonts](int level) { return logoMask(fonts, 0, level); }));
    art.push_back(toneArt("chrome of objects 2, 3", p.sunset, chrome(sunset::chromeSky, sunset::chromeGround, -0.5f, -0.6f, 3, 3, true)));
    art.push_back(valueArt("letter sheet", p.grey, p.grey, 24, [fonts](int level) { return fontSheet(fonts, level); }));
    art.push_back(valueArt("second logo", p.grey, p.grey, 3, [fonts](int level) { return logoMask(fonts, 1, level); }));
    art.push_back(toneArt("panel and backdrop", p.spin, panelTexture()));
    art.push_back(toneArt("gold chrome", p.slide, goldChrome()));
    art.push_back(valueArt("particle lettering", p.grey, p.grey, 3, [fonts](int level) { return particleLettering(fonts, level); }));
    art.push_back(toneArt("title", p.title, titlePicture(fonts)));
    art.push_back(toneArt("flight chrome", p.flight, chrome(flight::chromeSky, flight::chromeGround, -0.3f, -0.4f, 12, 0.6f, false)));
    art.push_back(toneArt("tunnel chrome", p.tunnel, chrome(tunnel::chromeSky, tunnel::chromeGround, 0.5f, -0.5f, 13, 0, false)));
    art.push_back(toneArt("plasma", p.radial, plasmaTexture()));
    art.push_back(toneArt("opening chrome", p.opening, chrome(opening::sky, opening::ground, -0.5f, -0.7f, 15, 0.3f, false)));
    art.push_back(toneArt("sunset", p.sunset, sunsetPicture()));
    art.push_back(toneArt("stone", p.flight, stoneTexture()));
    art.push_back(toneArt("ring metal", p.spin, ringTexture()));
    art.push_back(toneArt("tunnel wall", p.tunnel, tunnelTexture()));
    art.push_back(toneArt("ground", p.flight, groundTexture()));
    art.push_back(toneArt("pool floor", p.water, waterFloor(fonts)));
    return art;
}

}  // namespace databuild
