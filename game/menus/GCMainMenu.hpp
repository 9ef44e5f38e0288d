#pragma once
// The older, simpler menu: play, continue and an exit confirmation.
#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class GCMainMenu : public engine::Component {
    ENGINE_COMPONENT(GCMainMenu)
  public:
    engine::ObjectRef dialogexit;
    engine::ObjectRef play;
    engine::ObjectRef feedback;
    engine::ObjectRef exitbt;
    engine::ObjectRef playerobj1;
    engine::AudioClipRef buttonSound;

    static void describe(engine::TypeBuilder<GCMainMenu>& t);

    /// Loads the scene after this one in the build list.
    void Play();
    /// Loads the scene after this one in the build list.
    void Continue();
    /// Opens the exit confirmation.
    void Exit();
    /// Quits the game.
    void ButtonYes();
    /// Closes the exit confirmation.
    void ButtonNo();

  private:
    void play_button_sound();
    void load_next_scene();
    void show_main_items(bool shown);
};
