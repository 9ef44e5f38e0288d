#include "game/gameplay/player_input.hpp"

#include <cstdint>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/GameStates.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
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
};

const Candidates& candidates() {
    static Candidates c;
    engine::Runtime& rt = engine::runtime();
    if (c.version != rt.structure_version()) {
        c.version = rt.structure_version();
        c.players = rt.find_components<kit::PlayerController>();
        c.scopes = rt.find_components<RX19_Gun_ZoomIn>();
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

void PlayerInput::on_update() {
    back_key();
    const bool counts = level_in_play() && !gameplay_dialog_up();
    hold_pointer(counts);

    kit::PlayerController* pc = the_player();
    RX19_Gun_ZoomIn* scope = the_scope();
    if (counts && scope &&
        (Input::get_mouse_button_down(1) || Input::get_key_down(Key::Z)))
        toggle_scope(*scope);
    if (!pc) return;
    // The aim camera's zoom state follows the scope however it was toggled (the on-screen
    // control calls Zoom_Active alone).
    if (scope && pc->zoomed() != scope->IsZoomed) pc->set_zoom(scope->IsZoomed);

    // Look: the pointer's motion turns the aim while the game holds the pointer.
    if (Input::pointer_locked()) {
        const float dx = Input::get_axis("Mouse X"), dy = Input::get_axis("Mouse Y");
        if (kit::ThirdPersonCamera* cam = pc->aim_camera(); cam && (dx != 0.0f || dy != 0.0f))
            pc->set_aim(cam->yaw + dx * pc->look_sensitivity, cam->pitch - dy * pc->look_sensitivity);
    }

    // Fire and movement are written only when they change, so whoever else drives the player
    // (a script's `move`, the autopilot) is left alone while the devices are still.
    const bool fire = counts && Input::pointer_locked() && !press_took_pointer_ &&
                      (Input::get_mouse_button(0) || Input::get_mouse_button_down(0));
    if (fire != fire_written_) {
        pc->set_fire(fire);
        fire_written_ = fire;
    }
    const engine::Vec2 move{Input::get_axis("Horizontal"), Input::get_axis("Vertical")};
    if (move != move_written_) {
        pc->set_movement(move.x, move.y);
        move_written_ = move;
    }
}

void PlayerInput::on_disable() {
    Input::set_pointer_locked(false);
}

// The back key (Escape, the device back key, the console's `back`) does what the pause control
// and the pause dialog's resume do: it pauses while the pause control is shown and no dialog is
// up, and resumes while the pause dialog is the one up. Over a result dialog it does nothing.
void PlayerInput::back_key() {
    if (!Input::get_key_up(Key::Escape)) return;
    RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
    const RX19_Panels_Handler* dialogs = RX19_Panels_Handler::instance.get();
    if (!game || !dialogs || result_dialog_up(*dialogs)) return;
    if (shown(dialogs->pausedPanel)) {
        if (game->State == GameStates::Paused) engine::runtime().call_op(*game, "OnTapResume");
    } else if (shown(dialogs->PauseBtn)) {
        engine::runtime().call_op(*game, "OnTapPause");
    }
}

// The pointer is a cursor over the interface until the player presses in the view while play
// counts; then it looks, until Left Alt lets it go or play stops counting (a dialog opens).
void PlayerInput::hold_pointer(bool counts) {
    if (!counts || Input::get_key_down(Key::LeftAlt)) {
        Input::set_pointer_locked(false);
    } else if (!Input::pointer_locked() && Input::get_mouse_button_down(0)) {
        Input::set_pointer_locked(true);
        press_took_pointer_ = true;
        return;
    }
    // That press ends with its release (seen, or missed while the game did not look).
    if (press_took_pointer_ && (Input::get_mouse_button_up(0) || !Input::get_mouse_button(0)))
        press_took_pointer_ = false;
}
