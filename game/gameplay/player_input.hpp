#pragma once
// The player's inputs in the gameplay scene, read from engine::Input each frame by the player's
// settings (game/controls): the back key or the pause binding pauses and resumes, the pointer
// looks while the game holds it (in play, unless a dialog, a panel or an ad wants a cursor) and
// the aim stick turns the view, each scaled by its sensitivity, the fire binding or the right
// trigger fires, the zoom binding or the left trigger toggles the scope (or holds it up, with
// hold-to-zoom), the move bindings and the left stick walk; aim, fire and zoom count only while
// the level is in play (Play pressed, no dialog up), and a result dialog brings the scope down.
// The aim camera's reticle shows while the player aims in play. The unzoomed view takes the
// field of view of the settings, and a shot rumbles the pad. The window, the console and the
// autopilot all write engine::Input, so they all meet the same rules here.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"
#include "game/controls/player_actions.hpp"

class RX19_Gun_ZoomIn;
namespace kit {
class Gun;
class PlayerController;
}  // namespace kit

/// True while a dialog of the gameplay scene is up (success, failure, pause, time-up, rate
/// prompt): the player can neither fire nor zoom then.
bool gameplay_dialog_up();

/// The scope toggle as the player gives it: the scope's Zoom_Active, and the player's zoom
/// input (the aim camera's zoom state) follows the scope.
void toggle_scope(RX19_Gun_ZoomIn& scope);

/// True while the player's inputs drive the play (the gameplay scene's level in play with no
/// dialog up): screens then leave the keys and the pad to the game. A scene without the
/// gameplay controller (a level page) is never in play in this sense.
bool play_counts();

/// Seconds a shot rumbles the pad, and how hard (0..1).
inline constexpr float kShotRumbleSeconds = 0.15f;
inline constexpr float kShotRumbleStrength = 0.8f;

class PlayerInput : public engine::Component {
    ENGINE_COMPONENT(PlayerInput)
  public:
    static void describe(engine::TypeBuilder<PlayerInput>& t);

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    void back_key(bool pause_released);
    void hold_pointer(bool counts);
    void zoom(const PlayerActions& actions, RX19_Gun_ZoomIn& scope);
    void look(const PlayerActions& actions, kit::PlayerController& pc, bool counts);
    void rumble_on_shot(kit::PlayerController& pc);

    PlayerActionReader actions_;
    bool press_took_pointer_ = false;  // the primary press that took the pointer is not a shot
    bool holding_ = false;             // this component holds the pointer
    bool let_go_ = false;              // the player (or the window) gave the pointer back
    bool fire_written_ = false;        // what this component last asked of the trigger
    engine::Vec2 move_written_{0.0f};  // and of the movement
    engine::Ref<kit::Gun> gun_;        // the gun whose shots rumble, and its count then
    int gun_shots_ = 0;
};
