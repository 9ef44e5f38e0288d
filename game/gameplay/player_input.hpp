#pragma once
// The player's inputs in the gameplay scene, read from engine::Input each frame: the back key
// pauses and resumes, the pointer looks (once the game holds it), the primary button fires, the
// secondary button or Z toggles the scope, W A S D move; aim, fire and zoom count only while the
// level is in play (Play pressed, no dialog up). The window, the console and the autopilot all
// write engine::Input, so they all meet the same rules here.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

class RX19_Gun_ZoomIn;

/// True while a dialog of the gameplay scene is up (success, failure, pause, time-up, rate
/// prompt): the player can neither fire nor zoom then.
bool gameplay_dialog_up();

/// The scope toggle as the player gives it: the scope's Zoom_Active, and the player's zoom
/// input (the aim camera's zoom state) follows the scope.
void toggle_scope(RX19_Gun_ZoomIn& scope);

class PlayerInput : public engine::Component {
    ENGINE_COMPONENT(PlayerInput)
  public:
    static void describe(engine::TypeBuilder<PlayerInput>& t);

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    void back_key();
    void hold_pointer(bool counts);

    bool press_took_pointer_ = false;   // the primary press that took the pointer is not a shot
    bool fire_written_ = false;         // what this component last asked of the trigger
    engine::Vec2 move_written_{0.0f};  // and of the movement
};
