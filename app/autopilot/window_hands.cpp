// The autopilot's hands in the window: the events a person's mouse and keyboard send, pushed
// into the window's event queue. A click goes to a pixel of the button's drawn rect where that
// button is the one on top; the aim turns by pointer motion, once the view holds the pointer.
#include <cmath>
#include <utility>

#include "app/autopilot/hands.hpp"
#include "app/autopilot/scene_index.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "frontend/game_window.hpp"
#include "frontend/input_mapper.hpp"
#include "game/controls/player_actions.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace app {
namespace {

using engine::Input;
using engine::Key;
using engine::Vec2;
using engine::Vec4;

kit::PlayerController* player() {
    return SceneIndex::player();
}

/// Degrees to the range -180..180.
float wrap(float degrees) {
    return std::remainder(degrees, 360.0f);
}

class WindowHands final : public Hands {
  public:
    WindowHands(frontend::GameWindow& window, std::function<bool()> step)
        : window_(window), run_frame_(std::move(step)) {}

    bool click(engine::Button& button) override {
        if (close_full_screen_ad()) return false;
        if (Input::pointer_locked()) {
            // Left Alt gives the pointer back to the interface.
            tap(Key::LeftAlt);
            if (Input::pointer_locked()) return false;
        }
        const auto point = point_on(button);
        if (!point) return false;
        click_at(*point);
        return true;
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

    void turn_to(float yaw, float pitch) override {
        kit::PlayerController* pc = player();
        kit::ThirdPersonCamera* cam = pc ? pc->aim_camera() : nullptr;
        if (!cam) return;
        if (!Input::pointer_locked()) {
            take_pointer();
            return;
        }
        // The game turns the aim by its look scale per unit of pointer axis (the settings'
        // sensitivity, and the sign of the vertical look); a pixel down looks down.
        const engine::Vec2 per_pixel =
            frontend::kPointerAxisPerPixel *
            pointer_look_scale(player_settings(), pc->look_sensitivity, pc->zoomed());
        if (per_pixel.x == 0.0f || per_pixel.y == 0.0f) return;
        const float want_pitch = engine::clamp(pitch, cam->min_pitch, cam->max_pitch);
        turn_ = {static_cast<int>(std::lround(wrap(yaw - cam->yaw) / per_pixel.x)),
                 static_cast<int>(std::lround((want_pitch - cam->pitch) / per_pixel.y))};
    }

    void before_frame() override {
        if (turn_.first != 0 || turn_.second != 0)
            window_.push_pointer_motion(turn_.first, turn_.second);
        turn_ = {0, 0};
    }

    void fire() override {
        if (!Input::pointer_locked()) {
            take_pointer();
            return;
        }
        // A click: the release is read before the next shot's press.
        window_.push_pointer_button(0, true, pointer_);
        frame();
        window_.push_pointer_button(0, false, pointer_);
        frame();
    }

    void toggle_zoom() override {
        // Z: the press is seen by the frame after the one that reads it.
        tap(Key::Z);
        frame();
    }

    void move(float x, float z) override {
        hold(Key::D, x > 0.0f);
        hold(Key::A, x < 0.0f);
        hold(Key::W, z > 0.0f);
        hold(Key::S, z < 0.0f);
    }

  private:
    /// The screen as the window lays it out now.
    engine::UiLayout layout() const {
        const auto [w, h] = window_.size();
        return engine::UiLayout::compute(Vec2(static_cast<float>(w), static_cast<float>(h)));
    }

    /// A pixel of the button's drawn rect where a click reaches that button, if any.
    std::optional<Vec2> point_on(engine::Button& button) const {
        const engine::UiLayout l = layout();
        const std::optional<Vec4> r = l.rect_of(button.object());
        if (!r) return std::nullopt;
        const Vec4 window(0.0f, 0.0f, l.screen().x, l.screen().y);
        // The middle first, then a grid over the rect: part of it may lie under another.
        for (int i = 0; i < 26; ++i) {
            const float fx = i == 0 ? 0.5f : 0.1f + 0.2f * static_cast<float>((i - 1) % 5);
            const float fy = i == 0 ? 0.5f : 0.1f + 0.2f * static_cast<float>((i - 1) / 5);
            const Vec2 p(r->x + r->z * fx, r->y + r->w * fy);
            if (engine::rect_contains(window, p) && l.button_at(p) == &button) return p;
        }
        return std::nullopt;
    }

    /// A full-screen ad is closed through its close control first.
    bool close_full_screen_ad() {
        const std::optional<engine::LayoutFullScreenAd> ad = layout().full_screen_ad();
        if (!ad) return false;
        click_at(Vec2(ad->close_rect.x + ad->close_rect.z * 0.5f,
                      ad->close_rect.y + ad->close_rect.w * 0.5f));
        return true;
    }

    /// A press in the view, where no control is, gives the pointer to the view.
    void take_pointer() {
        const engine::UiLayout l = layout();
        for (Vec2 f : {Vec2(0.5f, 0.5f), Vec2(0.5f, 0.35f), Vec2(0.5f, 0.65f), Vec2(0.3f, 0.5f),
                       Vec2(0.7f, 0.5f)}) {
            const Vec2 p = f * l.screen();
            if (l.button_at(p)) continue;
            click_at(p);
            return;
        }
    }

    void click_at(Vec2 p) {
        pointer_ = p;
        window_.push_pointer_to(p);
        window_.push_pointer_button(0, true, p);
        frame();
        window_.push_pointer_button(0, false, p);
        frame();
    }

    void tap(Key k) {
        window_.push_key(k, true);
        frame();
        window_.push_key(k, false);
        frame();
    }

    void hold(Key k, bool down) {
        bool& held = held_[static_cast<int>(k)];
        if (held == down) return;
        held = down;
        window_.push_key(k, down);
    }

    frontend::GameWindow& window_;
    /// One frame, with what was asked before it.
    void frame() {
        before_frame();
        run_frame_();
    }

    std::function<bool()> run_frame_;
    std::pair<int, int> turn_{0, 0};  // pointer motion for the next frame
    Vec2 pointer_{0.0f};
    bool held_[static_cast<int>(Key::Count)] = {};
};

}  // namespace

std::unique_ptr<Hands> window_hands(frontend::GameWindow& window, std::function<bool()> step) {
    return std::make_unique<WindowHands>(window, std::move(step));
}

}  // namespace app
