#include "game/menus/level_page.hpp"

#include <algorithm>
#include <string>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/controls/back_key.hpp"

namespace {
constexpr int kPageLevels = 4;
constexpr int kMenuBuildIndex = 1;       // where the device back key leads
constexpr int kSelectionBuildIndex = 2;  // where the page's back button leads
}  // namespace

void LevelPage::on_start() {
    // 1. The page's count of open levels, kept within 1..4.
    engine::Store& store = engine::store();
    engine::debug_log(names_.log_prefix + std::to_string(store.get_int(names_.log_key, 0)));
    const int stored = store.get_int(names_.key, 0);
    const int kept = std::clamp(stored, 1, kPageLevels);
    if (kept != stored) store.set_int(names_.key, kept);
    levelOpen = kept;
}

void LevelPage::on_update() {
    // 2. The open levels' buttons work and lose their locks.
    for (int i = 0; i < levelOpen; ++i) {
        engine::Object& button = *levelsContent.at(static_cast<size_t>(i));
        button.require_component<engine::Button>().interactable = true;
        button.child(0).set_active(false);
    }
    if (take_back_key()) {
        play_button_sound();
        if (engine::Platform::is_android()) engine::load_scene(kMenuBuildIndex);
        // On the desktop the key gives back a pointer that looks over the range, so that the
        // page's own controls can be clicked again.
        else
            engine::Input::set_pointer_locked(false);
    }
}

void LevelPage::play_button_sound() {
    object().require_component<engine::AudioSource>().play_one_shot(buttonSound);
}

void LevelPage::OnBtnBack() {
    play_button_sound();
    engine::load_scene(kSelectionBuildIndex);
}

void LevelPage::open_level(int button) {
    play_button_sound();
    OnLoading();
    engine::load_scene(names_.scenes.at(static_cast<size_t>(button)));
}

void LevelPage::OnBtnLevel1() {
    open_level(0);
}
void LevelPage::OnBtnLevel2() {
    open_level(1);
}
void LevelPage::OnBtnLevel3() {
    open_level(2);
}
void LevelPage::OnBtnLevel4() {
    open_level(3);
}

void LevelPage::OnLoading() {
    loading->set_active(true);
}
