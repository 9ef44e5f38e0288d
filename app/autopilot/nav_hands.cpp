// The autopilot's hands without the pointer on the screens: the focus goes to a button the
// shortest way the arrow keys (or the pad's d-pad) lead, found over the same moves the game's
// navigation makes, and Enter (or A) clicks it, as a keyboard or pad player does. In play the
// keyboard's hands use the mouse and keys (the window's hands); the pad's hands the sticks and
// triggers of a virtual gamepad plugged into the window.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <ostream>
#include <utility>

#include "app/autopilot/hands.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "frontend/game_window.hpp"
#include "frontend/virtual_gamepad.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/controls/player_actions.hpp"
#include "game/gameplay/player_input.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace app {
namespace {

using engine::Button;
using engine::FocusDirection;
using engine::Input;
using engine::Key;
using engine::PadButton;
using engine::Vec2;
using frontend::PadAxis;

constexpr FocusDirection kDirections[] = {FocusDirection::Up, FocusDirection::Down,
                                          FocusDirection::Left, FocusDirection::Right};

/// The first move of the shortest way from `from` to `to` over the navigation's moves, or
/// nullopt when `to` cannot be reached.
std::optional<FocusDirection> first_move(const engine::UiLayout& layout,
                                         const std::vector<Button*>& buttons, Button* from,
                                         Button* to) {
    std::map<Button*, FocusDirection> first;  // how each button reached was first reached
    std::deque<Button*> open{from};
    std::map<Button*, bool> seen{{from, true}};
    while (!open.empty()) {
        Button* b = open.front();
        open.pop_front();
        for (FocusDirection d : kDirections) {
            Button* next = engine::focus_neighbour(layout, buttons, *b, d);
            if (!next || seen[next]) continue;
            seen[next] = true;
            first[next] = b == from ? d : first[b];
            if (next == to) return first[next];
            open.push_back(next);
        }
    }
    return std::nullopt;
}

/// Hands that reach buttons through the focus; how a move and a click are sent is the
/// keyboard's or the pad's.
class FocusHands : public Hands {
  public:
    FocusHands(frontend::GameWindow& window, std::function<bool()> step)
        : window_(window), run_frame_(std::move(step)) {}

    bool click(Button& button) override {
        // A screen has a few dozen buttons at most: this bounds a walk that goes nowhere.
        for (int moves = 0; moves < 64; ++moves) {
            const auto [w, h] = window_.size();
            const engine::UiLayout layout =
                engine::UiLayout::compute(Vec2(static_cast<float>(w), static_cast<float>(h)));
            const std::vector<Button*> buttons =
                engine::focusable_buttons(layout, play_counts() ? 1 : 0);
            if (std::find(buttons.begin(), buttons.end(), &button) == buttons.end()) return false;
            engine::UiFocus& focus = engine::UiFocus::get();
            Button* at = focus.focused();
            if (!focus.active() || std::find(buttons.begin(), buttons.end(), at) == buttons.end()) {
                // The first move only shows where the focus is.
                send_move(FocusDirection::Down);
                continue;
            }
            if (at == &button) {
                send_confirm();
                return true;
            }
            const std::optional<FocusDirection> d = first_move(layout, buttons, at, &button);
            if (!d) return false;
            send_move(*d);
        }
        return false;
    }

  protected:
    virtual void send_move(FocusDirection d) = 0;
    virtual void send_confirm() = 0;

    /// One frame, with what was asked before it.
    void frame() {
        before_frame();
        run_frame_();
    }

    frontend::GameWindow& window_;

  private:
    std::function<bool()> run_frame_;
};

// --- the keyboard -----------------------------------------------------------------------------

class KeyboardHands final : public FocusHands {
  public:
    KeyboardHands(frontend::GameWindow& window, std::function<bool()> step)
        : FocusHands(window, step), play_(window_hands(window, step)) {}

    void aim_at(engine::Vec3 point) override { play_->aim_at(point); }
    void turn_to(float yaw, float pitch) override { play_->turn_to(yaw, pitch); }
    void fire() override { play_->fire(); }
    void toggle_zoom() override { play_->toggle_zoom(); }
    void move(float x, float z) override { play_->move(x, z); }
    void before_frame() override { play_->before_frame(); }

  private:
    void send_move(FocusDirection d) override {
        tap(d == FocusDirection::Up     ? Key::Up
            : d == FocusDirection::Down ? Key::Down
            : d == FocusDirection::Left ? Key::Left
                                        : Key::Right);
    }
    void send_confirm() override { tap(Key::Return); }
    void tap(Key k) {
        window_.push_key(k, true);
        frame();
        window_.push_key(k, false);
        frame();
    }

    std::unique_ptr<Hands> play_;
};

// --- the gamepad ------------------------------------------------------------------------------

kit::PlayerController* player() {
    auto all = engine::runtime().find_components<kit::PlayerController>();
    return all.empty() ? nullptr : all.front();
}

class PadHands final : public FocusHands {
  public:
    PadHands(frontend::GameWindow& window, std::function<bool()> step,
             std::unique_ptr<frontend::VirtualGamepad> pad, std::ostream& out)
        : FocusHands(window, step), pad_(std::move(pad)), out_(out) {
        frame();  // the window sees the pad plugged in
    }
    ~PadHands() override {
        out_ << "autoplay: gamepad rumbled " << pad_->rumbles() << " times\n" << std::flush;
    }

    void aim_at(engine::Vec3 point) override {
        kit::PlayerController* pc = player();
        kit::ThirdPersonCamera* cam = pc ? pc->aim_camera() : nullptr;
        if (!cam) return;
        const engine::Vec3 d = point - cam->object().position();
        const float flat = std::hypot(d.x, d.z);
        if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
        turn_to(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(-d.y, flat)));
    }

    // The aim stick is pushed, for the next frame, as far as turns the view onto the heading
    // and pitch in that frame (or all the way, toward them).
    void turn_to(float yaw, float pitch) override {
        kit::PlayerController* pc = player();
        kit::ThirdPersonCamera* cam = pc ? pc->aim_camera() : nullptr;
        if (!cam) return;
        const float dt = std::max(1e-4f, engine::unscaled_delta_time());
        const PlayerSettings& s = player_settings();
        const engine::Vec2 scale = stick_look_scale(s, pc->zoomed()) * dt;
        const float want_pitch = engine::clamp(pitch, cam->min_pitch, cam->max_pitch);
        // The game turns by (x, y) * scale: yaw up by x, pitch down by y.
        engine::Vec2 response(std::remainder(yaw - cam->yaw, 360.0f) / scale.x,
                              -(want_pitch - cam->pitch) / scale.y);
        if (glm::length(response) > 1.0f) response = glm::normalize(response);
        aim_ = stick_deflection_for(response, static_cast<float>(s.stick_dead_zone) / 100.0f,
                                    kStickCurve);
    }

    void before_frame() override {
        pad_->set_axis(PadAxis::RightX, aim_.x);
        pad_->set_axis(PadAxis::RightY, aim_.y);
        aim_ = Vec2(0.0f);  // a stick let go springs back
    }

    void fire() override { pull(PadAxis::RightTrigger); }
    void toggle_zoom() override { pull(PadAxis::LeftTrigger); }

    void move(float x, float z) override {
        pad_->set_axis(PadAxis::LeftX, x);
        pad_->set_axis(PadAxis::LeftY, z);
    }

  private:
    void send_move(FocusDirection d) override {
        press(d == FocusDirection::Up     ? PadButton::DpadUp
              : d == FocusDirection::Down ? PadButton::DpadDown
              : d == FocusDirection::Left ? PadButton::DpadLeft
                                          : PadButton::DpadRight);
    }
    void send_confirm() override { press(PadButton::A); }
    void press(PadButton b) {
        pad_->set_button(b, true);
        frame();
        pad_->set_button(b, false);
        frame();
    }
    void pull(PadAxis trigger) {
        pad_->set_axis(trigger, 1.0f);
        frame();
        pad_->set_axis(trigger, 0.0f);
        frame();
    }

    std::unique_ptr<frontend::VirtualGamepad> pad_;
    std::ostream& out_;
    Vec2 aim_{0.0f};
};

/// Hands that do nothing: the pad could not be made (the run says why and plays no level).
class NoHands final : public Hands {
  public:
    bool click(Button&) override { return false; }
    void aim_at(engine::Vec3) override {}
    void turn_to(float, float) override {}
    void fire() override {}
    void toggle_zoom() override {}
    void move(float, float) override {}
};

}  // namespace

std::unique_ptr<Hands> keyboard_hands(frontend::GameWindow& window, std::function<bool()> step) {
    return std::make_unique<KeyboardHands>(window, std::move(step));
}

std::unique_ptr<Hands> gamepad_hands(frontend::GameWindow& window, std::function<bool()> step,
                                     std::ostream& out) {
    std::string why;
    auto pad = frontend::VirtualGamepad::attach(why);
    if (!pad) {
        out << "autoplay: no gamepad (" << why << ")\n" << std::flush;
        return std::make_unique<NoHands>();
    }
    return std::make_unique<PadHands>(window, std::move(step), std::move(pad), out);
}

}  // namespace app
