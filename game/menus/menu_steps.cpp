/*
 * Looks the click sound up by name at each click, and reads an ad unit at the last moment.
 */
#include "game/menus/menu_steps.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "game/ads/AdPlacements.hpp"

void menu_click() {
    engine::Object* sound = engine::find_object("ButtonClickSound");
    if (!sound) throw engine::MissingReference("no active object named ButtonClickSound");
    sound->require_component<engine::AudioSource>().play();
}

void show_ad_unit(const std::string* unit) {
    // The unit comes as a pointer so its text is read only after this call.
    AdPlacements::ensure_snapshot();
    AdPlacements::showAd(*unit);
}
