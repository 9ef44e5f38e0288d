#include "game/gameplay/player_input.hpp"

#include <cstdint>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/controls/back_key.hpp"
#include "game/controls/player_settings.hpp"
#include "game/controls/settings_screen.hpp"
#include "game/gameplay/GameStates.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

using engine::Input;
using engine::Key;

void PlayerInput::describe(engine::TypeBuilder<PlayerInput>&) {}
ENGINE_REGISTER_COMPONENT(PlayerInput)

namespace {

bool shown(const engine::ObjectRef& o) {
    const engine::Object* p = o.get();
    return p && p->active_in_hierarchy();
}

/// A result dialog or the rate prompt: the dialogs that end the level's play.
bool result_dialog_up(const RX19_Panels_Handler& d) {
    return shown(d.successPanel) || shown(d.failedPanel) || shown(d.TimeUpPanel) ||
           shown(d.RateUsPanel);
}

/// The scene's player controllers and scopes, in creation order. Looked for again only when
/// objects or components came or went: this runs every frame, and a scan of the whole scene
/// each time was a good share of the frame.
struct Candidates {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<kit::PlayerController*> players;
    std::vector<RX19_Gun_ZoomIn*> scopes;
    std::vector<PlayerInput*> inputs;
};

const Candidates& candidates() {
    static Candidates c;
    engine::Runtime& rt = engine::runtime();
    if (c.version != rt.structure_version()) {
        c.version = rt.structure_version();
        c.players = rt.find_components<kit::PlayerController>();
        c.scopes = rt.find_components<RX19_Gun_ZoomIn>();
        c.inputs = rt.find_components<PlayerInput>();
    }
    return c;
}

kit::PlayerController* the_player() {
    for (auto* pc : candidates().players)
        if (pc->is_active_and_enabled()) return pc;
    return nullptr;
}

RX19_Gun_ZoomIn* the_scope() {
    for (auto* s : candidates().scopes)
        if (s->is_active_and_enabled()) return s;
    return nullptr;
}

bool alive(const kit::PlayerController& pc) {
    const auto* motor = pc.get_component<kit::CharacterMotor>();
    return !motor || !motor->is_dead();
}

/// Play has started the level (a scene without a gameplay controller is always in play).
bool level_in_play() {
    const RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
    return !game || game->game_started();
}

}  // namespace

bool gameplay_dialog_up() {
    const RX19_Panels_Handler* d = RX19_Panels_Handler::instance.get();
    return d && (result_dialog_up(*d) || shown(d->pausedPanel));
}

void toggle_scope(RX19_Gun_ZoomIn& scope) {
    // Through the registry, as a bound control calls it: a failure fails that call only.
    engine::runtime().call_op(scope, "Zoom_Active");
    if (kit::PlayerController* pc = the_player()) pc->set_zoom(scope.IsZoomed);
}

namespace {

/// Brings the scope down when it is up, with the aim camera in its plain state.
void leave_scope(RX19_Gun_ZoomIn& scope) {
    if (!scope.IsZoomed) return;
    toggle_scope(scope);
    kit::PlayerController* pc = the_player();
    kit::ThirdPersonCamera* cam = pc ? pc->aim_camera() : nullptr;
    if (!cam) return;
    // Time stands still under a dialog, so the view cannot ease out of the scope: it is the
    // plain one at once.
    cam->set_state(pc->normal_state);
    cam->settle();
}

}  // namespace

bool play_counts() {
    // A level page's shooting gallery is a menu: its buttons stay the keys' too.
    if (!RX19_Game_Controller::instance.get()) return false;
    for (auto* input : candidates().inputs)
        if (input->is_active_and_enabled()) return level_in_play() && !gameplay_dialog_up();
    return false;
}

namespace {

/// The unzoomed camera states take the settings' field of view; while the view is in one of
/// them it changes at once (the kit eases between states, so the scope still eases in and out).
void apply_field_of_view(kit::ThirdPersonCamera& cam, float fov) {
    for (kit::CameraState& state : cam.states) {
        if (state.zoom || state.fov == fov) continue;
        const bool in_use = cam.state() == &state;
        state.fov = fov;
        if (auto* view = cam.get_component<engine::Camera>(); view && in_use) view->fov = fov;
    }
}

}  // namespace

namespace {

// What the screen asks of the pointer beside the play itself.
enum class CursorNeed {
    None,  // the pointer looks
    Soft,  // a cursor for a panel over the play (the instruction's OK), until a press in the view
    Hard,  // a cursor: the settings screen, a panel that holds the play, a full-screen ad
};

CursorNeed cursor_need() {
    if (SettingsScreen::any_open() || engine::AdPlatform::interstitial_showing() ||
        engine::AdPlatform::rewarded_showing())
        return CursorNeed::Hard;
    const RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
    if (!game) return CursorNeed::None;
    if (shown(game->CAdd)) return CursorNeed::Hard;
    if (shown(game->Instruction_Panel)) return CursorNeed::Soft;
    return CursorNeed::None;
}

}  // namespace

void PlayerInput::on_update() {
    const PlayerSettings& settings = player_settings();
    const PlayerActions actions = actions_.read(settings);
    back_key(actions.pause);
    const bool counts = level_in_play() && !gameplay_dialog_up();
    hold_pointer(counts);

    // A shot rumbles even when it was the killing shot, after which the player's controls
    // rest through the bullet's flight.
    for (auto* any : candidates().players)
        if (any->object().active_in_hierarchy()) {
            rumble_on_shot(*any);
            break;
        }
    kit::PlayerController* pc = the_player();
    // The reticle shows where the shot goes while the player aims: in play, alive, with
    // nothing over the view that wants a cursor (in the scope, the scope's picture aims).
    const bool aiming = counts && pc && cursor_need() == CursorNeed::None && alive(*pc);
    for (auto* any : candidates().players)
        if (kit::ThirdPersonCamera* cam = any->aim_camera()) cam->crosshair_shown = aiming;
    RX19_Gun_ZoomIn* scope = the_scope();
    if (counts && scope) zoom(actions, *scope);
    // The level has ended: its result comes up over the plain view, not the scope picture.
    const RX19_Panels_Handler* dialogs = RX19_Panels_Handler::instance.get();
    if (scope && dialogs && result_dialog_up(*dialogs)) leave_scope(*scope);
    if (!pc) return;
    // The aim camera's zoom state follows the scope however it was toggled (the on-screen
    // control calls Zoom_Active alone).
    if (scope && pc->zoomed() != scope->IsZoomed) pc->set_zoom(scope->IsZoomed);
    if (kit::ThirdPersonCamera* cam = pc->aim_camera())
        apply_field_of_view(*cam, static_cast<float>(settings.field_of_view));

    look(actions, *pc, counts);

    // Fire and movement are written only when they change, so whoever else drives the player
    // (a script's `move`, the autopilot) is left alone while the devices are still. A pointer
    // button fires only where the game holds the pointer (a press on the interface is no shot).
    const bool fire =
        counts && ((Input::pointer_locked() && !press_took_pointer_ && actions.fire_by_pointer) ||
                   actions.fire_by_device);
    if (fire != fire_written_) {
        pc->set_fire(fire);
        fire_written_ = fire;
    }
    if (actions.move != move_written_) {
        pc->set_movement(actions.move.x, actions.move.y);
        move_written_ = actions.move;
    }
}

// The scope: each press of the zoom binding or pull of the left trigger toggles it; with
// hold-to-zoom the press raises it and the release lowers it.
void PlayerInput::zoom(const PlayerActions& actions, RX19_Gun_ZoomIn& scope) {
    if (!player_settings().hold_to_zoom) {
        if (actions.zoom_pressed) toggle_scope(scope);
        return;
    }
    if (actions.zoom_pressed && !scope.IsZoomed) toggle_scope(scope);
    if (actions.zoom_released && scope.IsZoomed) toggle_scope(scope);
}

// Look: the pointer's motion turns the aim while the game holds the pointer (per pixel of raw
// motion, so the same hand movement turns the same at any frame rate); the aim stick turns it
// at a rate over real time (slow motion does not slow the aim). While the bullet camera shows
// the shot, the aim is not on screen: what the hand does then is dropped, and the view comes
// back where the player left it.
void PlayerInput::look(const PlayerActions& actions, kit::PlayerController& pc, bool counts) {
    kit::ThirdPersonCamera* cam = pc.aim_camera();
    if (!cam || bullet_camera_up()) return;
    const PlayerSettings& settings = player_settings();
    engine::Vec2 turn(0.0f);
    if (Input::pointer_locked())
        turn +=
            actions.look_pointer * pointer_look_scale(settings, pc.look_sensitivity, pc.zoomed());
    if (counts)
        turn += actions.look_stick * stick_look_scale(settings, pc.zoomed()) *
                engine::unscaled_delta_time();
    if (turn.x != 0.0f || turn.y != 0.0f) pc.set_aim(cam->yaw + turn.x, cam->pitch - turn.y);
}

// A shot of the player's gun rumbles the pad, where there is one and the player wants it.
void PlayerInput::rumble_on_shot(kit::PlayerController& pc) {
    auto* motor = pc.get_component<kit::CharacterMotor>();
    kit::Gun* gun = motor ? motor->current_gun() : nullptr;
    if (!gun) return;
    const int shots = gun->shots_fired();
    if (gun == gun_.get() && shots > gun_shots_ && player_settings().vibration &&
        Input::pad_connected())
        Input::request_rumble(kShotRumbleStrength, kShotRumbleSeconds);
    gun_ = engine::Ref<kit::Gun>(gun);
    gun_shots_ = shots;
}

void PlayerInput::on_disable() {
    Input::set_pointer_locked(false);
}

// The back key (Escape, the device back key, the pad's Back or B, the console's `back`) and the
// pause binding (or the pad's Start) do what the pause control and the pause dialog's resume
// do: they pause while the pause control is shown (or the level waits for its Play control)
// and no dialog is up, and resume while the pause dialog is the one up. Over a result dialog
// they do nothing; over the settings screen the back key is the screen's.
void PlayerInput::back_key(bool pause_released) {
    if (SettingsScreen::any_open()) return;
    // Without the gameplay controller (a level page) the key is the page's to read.
    RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
    const RX19_Panels_Handler* dialogs = RX19_Panels_Handler::instance.get();
    if (!game || !dialogs) return;
    if (!take_back_key() && !pause_released) return;
    if (result_dialog_up(*dialogs)) return;
    if (shown(dialogs->pausedPanel)) {
        if (game->State == GameStates::Paused) engine::runtime().call_op(*game, "OnTapResume");
    } else if (shown(dialogs->PauseBtn) || game->waiting_for_play()) {
        engine::runtime().call_op(*game, "OnTapPause");
    }
}

// In the level the pointer looks from the moment play counts (the window captures it) and is a
// cursor again whenever a dialog, the settings screen or an ad is up; while the instruction is
// shown it stays a cursor for its OK unless the player presses in the view. Left Alt, or the
// window losing focus, gives it back to the cursor until the player presses in the view (or
// play stops counting and starts again). On a level page, a menu with a shooting gallery, only
// a press in the view takes it.
void PlayerInput::hold_pointer(bool counts) {
    // Let go by the window (it went to the background) while this held it.
    if (holding_ && !Input::pointer_locked()) let_go_ = true;
    const CursorNeed need = counts ? cursor_need() : CursorNeed::Hard;
    bool took_now = false;
    if (need == CursorNeed::Hard) {
        Input::set_pointer_locked(false);
        let_go_ = false;
    } else if (Input::get_key_down(Key::LeftAlt)) {
        Input::set_pointer_locked(false);
        let_go_ = true;
    } else if (!Input::pointer_locked()) {
        const bool press = Input::get_mouse_button_down(0);
        const bool in_level = RX19_Game_Controller::instance.get() != nullptr;
        if (press || (in_level && !let_go_ && need == CursorNeed::None)) {
            Input::set_pointer_locked(true);
            let_go_ = false;
            // The press that took the pointer is not a shot.
            press_took_pointer_ = press;
            took_now = press;
        }
    }
    holding_ = Input::pointer_locked();
    // A press that took the pointer ends with its release (seen, or missed while the game did
    // not look).
    if (press_took_pointer_ && !took_now &&
        (Input::get_mouse_button_up(0) || !Input::get_mouse_button(0)))
        press_took_pointer_ = false;
}
