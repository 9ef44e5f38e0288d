/*
 * Runs a small menu through ops registered by name. Play and Continue load the next scene, while
 * the exit ops swap the main items for a dialog and back, or quit. Each op plays the button sound
 * before it acts.
 */
#include "game/menus/GCMainMenu.hpp"

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"

void GCMainMenu::describe(engine::TypeBuilder<GCMainMenu>& t) {
    t.field("dialogexit", &GCMainMenu::dialogexit);
    t.field("play", &GCMainMenu::play);
    t.field("feedback", &GCMainMenu::feedback);
    t.field("exitbt", &GCMainMenu::exitbt);
    t.field("playerobj1", &GCMainMenu::playerobj1);
    t.field("buttonSound", &GCMainMenu::buttonSound);
    t.op("Play", &GCMainMenu::Play);
    t.op("Continue", &GCMainMenu::Continue);
    t.op("Exit", &GCMainMenu::Exit);
    t.op("ButtonYes", &GCMainMenu::ButtonYes);
    t.op("ButtonNo", &GCMainMenu::ButtonNo);
}

void GCMainMenu::play_button_sound() {
    object().require_component<engine::AudioSource>().play_one_shot(buttonSound);
}

void GCMainMenu::load_next_scene() {
    // The menu's scene needs another one after it in the build list: from index 0 this loads index
    // 1.
    engine::load_scene(engine::runtime().scene_build_index() + 1);
}

void GCMainMenu::show_main_items(bool shown) {
    // None of the four references is checked, so the scene has to set them all.
    play->set_active(shown);
    feedback->set_active(shown);
    exitbt->set_active(shown);
    playerobj1->set_active(shown);
}

void GCMainMenu::Play() {
    play_button_sound();
    load_next_scene();
}

void GCMainMenu::Continue() {
    play_button_sound();
    load_next_scene();
}

void GCMainMenu::Exit() {
    play_button_sound();
    // ButtonNo reverses these two switches, so a change here belongs there too.
    dialogexit->set_active(true);
    show_main_items(false);
}

void GCMainMenu::ButtonYes() {
    play_button_sound();
    engine::Platform::quit(0);
}

void GCMainMenu::ButtonNo() {
    play_button_sound();
    dialogexit->set_active(false);
    show_main_items(true);
}

ENGINE_REGISTER_COMPONENT(GCMainMenu)
