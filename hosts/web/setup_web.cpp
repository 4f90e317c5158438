// SPDX-License-Identifier: MIT
// The set-up screen on the page: the menu of sound/setup_menu.h, kept here, with the page as
// its view. The page draws what it is sent (the menu's texts and its layout widths, as JSON)
// and hands the viewer's keys and buttons back; the program sleeps until the viewer has
// answered and the data files are in place.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "hosts/web/page_bridge.h"
#include "sound/audio_host.h"
#include "sound/setup_screen.h"

namespace tolvin {

namespace {

struct PageSetup {
    bool open = false;
    SetupMenu menu;
    SetupOutcome outcome = SetupOutcome::open;
};

PageSetup setup;
char keyCode[32];

// text as a JSON string (a device name may hold quotes or backslashes).
void appendJsonString(std::string* out, std::string_view text) {
    *out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            *out += '\\';
            *out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            *out += escaped;
        } else {
            *out += c;
        }
    }
    *out += '"';
}

// The menu as the page draws it: its texts, the widths of the text panel's box, and what the
// choices stand for (the page opens the sound output in the viewer's own Enter or click, so it
// needs the rate and whether there is sound at all before the program does).
std::string menuView(const SetupMenu& menu) {
    const SetupMenuTexts texts = setupMenuTexts(menu);
    const SetupChoice choice = setupMenuChoice(menu);
    std::string json = "{\"title\":";
    appendJsonString(&json, texts.title);
    json += ",\"rows\":[";
    for (const SetupMenuRow& row : texts.rows) {
        if (&row != texts.rows) json += ',';
        json += "{\"label\":";
        appendJsonString(&json, row.label);
        json += ",\"value\":";
        appendJsonString(&json, row.value);
        json += row.selected ? ",\"selected\":true}" : ",\"selected\":false}";
    }
    json += "],\"help\":";
    appendJsonString(&json, texts.help);
    json += ",\"boxWidth\":" + std::to_string(SetupMenuTexts::boxWidth);
    json += ",\"labelWidth\":" + std::to_string(SetupMenuTexts::labelWidth);
    json += choice.device >= 0 ? ",\"sound\":true" : ",\"sound\":false";
    json += ",\"rate\":" + std::to_string(choice.format.rate) + "}";
    return json;
}

void showMenu() {
    tolvin_page_setup_show(menuView(setup.menu).c_str());
}

// The page's key names (KeyboardEvent.code) for the menu's keys.
bool menuKey(std::string_view code, SetupKey* key) {
    struct Named {
        std::string_view code;
        SetupKey key;
    };
    static constexpr Named keys[] = {
        {"ArrowUp", SetupKey::up},       {"ArrowDown", SetupKey::down}, {"ArrowLeft", SetupKey::left},
        {"ArrowRight", SetupKey::right}, {"Enter", SetupKey::enter},    {"NumpadEnter", SetupKey::enter},
        {"Escape", SetupKey::escape},
    };
    for (const Named& named : keys) {
        if (named.code == code) {
            *key = named.key;
            return true;
        }
    }
    return false;
}

int outcomeCode(SetupOutcome outcome) {
    switch (outcome) {
        case SetupOutcome::open: return 0;
        case SetupOutcome::accepted: return 1;
        case SetupOutcome::cancelled: return -1;
    }
    return 0;
}

}  // namespace

// The set-up screen is the page's text panel; the viewer answers it there.
int audiohost::scriptedSetup() {
    SoundSettings* settings = soundSettings();
    setup = PageSetup{};
    setup.menu = setupMenuFor(deviceNames(), settings->format, settings->device);
    setup.open = true;
    tolvin_page_setup_open();
    showMenu();
    // The page wakes the program once the viewer has answered (and, for Enter, once the data
    // files the program reads next are in place).
    while (setup.outcome == SetupOutcome::open) tolvin_page_setup_wait();
    setup.open = false;
    if (setup.outcome == SetupOutcome::cancelled) return -1;
    const SetupChoice choice = setupMenuChoice(setup.menu);
    settings->device = choice.device;
    settings->format = choice.format;
    return 1;
}

// --- called by the page while the set-up is up ---

extern "C" {

// The page writes a KeyboardEvent.code here before it calls tolvin_setup_key.
EMSCRIPTEN_KEEPALIVE char* tolvin_setup_key_name() {
    return keyCode;
}

// A key at the set-up: -2 when the menu has no use for it, else what it leaves the menu as
// (0 still choosing, 1 accepted, -1 cancelled). A menu still open is sent to the page again.
EMSCRIPTEN_KEEPALIVE int tolvin_setup_key() {
    keyCode[sizeof keyCode - 1] = '\0';
    SetupKey key;
    if (!setup.open || setup.outcome != SetupOutcome::open) return -2;
    if (!menuKey(keyCode, &key)) return -2;
    setup.outcome = setupMenuPress(&setup.menu, key);
    if (setup.outcome == SetupOutcome::open) showMenu();
    return outcomeCode(setup.outcome);
}

// The page's buttons select a field before they press an arrow.
EMSCRIPTEN_KEEPALIVE void tolvin_setup_select(int field) {
    if (!setup.open || setup.outcome != SetupOutcome::open || field < 0 || field > 2) return;
    setup.menu.field = field;
}

}  // extern "C"

}  // namespace tolvin
