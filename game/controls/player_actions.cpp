/*
 * Gathers keys, pointer and pad into one PlayerActions per call, and works out how far the view
 * turns for each unit of look input. The reader asks both binding slots of an action, passes the
 * triggers through two remembered flags and the sticks through the dead zone. Trigger edges are
 * found by comparing with the previous call, so a second read in the same frame would miss a pull
 * or a release the first one reported.
 */
#include "game/controls/player_actions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/input.hpp"

using engine::Input;
using engine::PadButton;
using engine::Vec2;

// With a dead zone of 0.2 and a curve of 2, a push of 0.6 is (0.6 - 0.2) / 0.8 = 0.5 beyond the
// zone and comes out 0.25 long.
engine::Vec2 stick_response(Vec2 raw, float dead_zone, float curve) {
    const float length = glm::length(raw);
    if (length <= dead_zone || length <= 0.0f) return Vec2(0.0f);
    // The upper limit catches stick corners longer than 1; the lower one keeps a dead zone of 1
    // from dividing by zero.
    const float beyond = std::min(1.0f, (length - dead_zone) / std::max(1e-6f, 1.0f - dead_zone));
    return raw / length * std::pow(beyond, curve);
}

// Undoes the example above: 0.25 gives 0.5 beyond the zone, then 0.2 + 0.5 * 0.8 = 0.6. A zero
// response returns zero, not the zone's edge, as it has no direction.
engine::Vec2 stick_deflection_for(Vec2 response, float dead_zone, float curve) {
    const float length = std::min(1.0f, glm::length(response));
    if (length <= 0.0f) return Vec2(0.0f);
    const float beyond = std::pow(length, 1.0f / curve);
    return glm::normalize(response) * (dead_zone + beyond * (1.0f - dead_zone));
}

PlayerActions PlayerActionReader::read(const PlayerSettings& s) {
    PlayerActions a;
    auto any = [&](Action action, bool (Binding::*test)() const) {
        for (int slot = 0; slot < kBindingSlots; ++slot)
            if ((s.binding(action, slot).*test)()) return true;
        return false;
    };
    auto by_pointer = [&](Action action, bool (Binding::*test)() const) {
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            const Binding& b = s.binding(action, slot);
            if (b.kind == Binding::Kind::Mouse && (b.*test)()) return true;
        }
        return false;
    };
    auto by_key = [&](Action action, bool (Binding::*test)() const) {
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            const Binding& b = s.binding(action, slot);
            if (b.kind == Binding::Kind::Key && (b.*test)()) return true;
        }
        return false;
    };

    // The triggers, with a little give between pulled and let go.
    auto trigger = [](bool& pulled, float value) {
        const bool was = pulled;
        // Readings of 0.6, 0.4 and 0.3 give a pull, no change, then a release, so a trigger
        // resting near one threshold does not chatter.
        pulled = pulled ? value > 0.33f : value > 0.5f;
        return std::pair<bool, bool>{pulled && !was, !pulled && was};
    };
    const auto [fire_pull, fire_let_go] =
        trigger(fire_trigger_, Input::get_axis("Pad Right Trigger"));
    const auto [zoom_pull, zoom_let_go] =
        trigger(zoom_trigger_, Input::get_axis("Pad Left Trigger"));
    (void)fire_let_go;

    // The press is tested besides the hold so that a tap already over by the time of the read can
    // still count.
    a.fire_by_pointer =
        by_pointer(Action::Fire, &Binding::held) || by_pointer(Action::Fire, &Binding::pressed);
    a.fire_by_device = by_key(Action::Fire, &Binding::held) ||
                       by_key(Action::Fire, &Binding::pressed) || fire_trigger_ || fire_pull;
    a.zoom_pressed = any(Action::Zoom, &Binding::pressed) || zoom_pull;
    a.zoom_released = any(Action::Zoom, &Binding::released) || zoom_let_go;
    // Escape is the back key whatever it is bound to: the back key's own rule reads it
    // (game/controls/back_key.hpp), so a screen that takes the back key takes it whole.
    for (int slot = 0; slot < kBindingSlots; ++slot) {
        const Binding& b = s.binding(Action::Pause, slot);
        if (b.released() && !(b.kind == Binding::Kind::Key && b.key == engine::Key::Escape))
            a.pause = true;
    }
    a.pause = a.pause || Input::get_pad_button_up(PadButton::Start);

    const float dz = static_cast<float>(s.stick_dead_zone) / 100.0f;
    // Opposite keys cancel each other out, leaving that axis to the stick.
    Vec2 keys{0.0f};
    if (any(Action::Right, &Binding::held)) keys.x += 1.0f;
    if (any(Action::Left, &Binding::held)) keys.x -= 1.0f;
    if (any(Action::Forward, &Binding::held)) keys.y += 1.0f;
    if (any(Action::Back, &Binding::held)) keys.y -= 1.0f;
    // Walking takes the stick as it is past the dead zone (no curve: half a push, half a pace).
    const Vec2 walk =
        stick_response({Input::get_axis("Pad Left X"), Input::get_axis("Pad Left Y")}, dz, 1.0f);
    // Each axis is limited on its own, so a key and the stick together stay within 1, but a
    // diagonal can be about 1.41 long.
    a.move = glm::clamp(keys + walk, Vec2(-1.0f), Vec2(1.0f));

    a.look_pointer = {Input::get_axis("Mouse X"), Input::get_axis("Mouse Y")};
    a.look_stick = stick_response({Input::get_axis("Pad Right X"), Input::get_axis("Pad Right Y")},
                                  dz, kStickCurve);
    return a;
}

namespace {
// A base of 150 at 80 percent gives 120. Inverting changes the sign of y alone.
Vec2 look_scale(const PlayerSettings& s, float base, bool zoomed) {
    const float percent = static_cast<float>(zoomed ? s.scoped_sensitivity : s.look_sensitivity);
    const float k = base * percent / 100.0f;
    return {k, s.invert_look ? -k : k};
}
}  // namespace

engine::Vec2 pointer_look_scale(const PlayerSettings& s, float base, bool zoomed) {
    return look_scale(s, base, zoomed);
}

engine::Vec2 stick_look_scale(const PlayerSettings& s, bool zoomed) {
    return look_scale(s, kStickTurnRate, zoomed);
}
