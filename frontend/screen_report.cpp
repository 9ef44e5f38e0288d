#include "frontend/screen_report.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/layout.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "kit/character_motor.hpp"
#include "kit/third_person_camera.hpp"

namespace frontend {
namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c == '\n' ? ' ' : c;
    }
    return q + "\"";
}

std::string pixels(std::initializer_list<float> values) {
    std::string s;
    for (float v : values) s += " " + std::to_string(static_cast<long>(std::lround(v)));
    return s;
}

bool part_of(const engine::Object* o, const engine::Object& whole) {
    for (; o; o = o->parent())
        if (o == &whole) return true;
    return false;
}

/// The camera whose picture is on top: the enabled one with the highest depth.
engine::Camera* view_camera() {
    const auto cams = engine::Camera::all_enabled();
    return cams.empty() ? nullptr : cams.back();
}

bool crosshair_on_enemy() {
    for (auto* cam : engine::runtime().find_components<kit::ThirdPersonCamera>(false))
        if (cam->is_active_and_enabled() && cam->GotEnemy) return true;
    return false;
}

/// The first thing on the line from eye to point, apart from the player the view looks over,
/// is part of target (or nothing is).
bool in_sight(Vec3 eye, Vec3 point, const engine::Object& target) {
    const Vec3 d = point - eye;
    const float len = glm::length(d);
    if (len < 1e-4f) return true;
    for (const auto& hit : engine::Physics::raycast_all(eye, d / len, len)) {
        const engine::Object* h = hit.object.get();
        bool player = false;
        for (const engine::Object* p = h; p && !player; p = p->parent())
            player = p->compare_tag("Player");
        if (player) continue;
        return part_of(h, target);
    }
    return true;
}

/// The scope's picture is up.
bool scope_shown() {
    for (auto* scope : engine::runtime().find_components<RX19_Gun_ZoomIn>(false))
        if (scope->is_active_and_enabled() && scope->IsZoomed) return true;
    return false;
}

}  // namespace

std::vector<std::string> describe_screen(Vec2 screen, int frame) {
    std::vector<std::string> lines;
    lines.push_back(
        "screen: frame " + std::to_string(frame) + " scene " + engine::runtime().scene_name() +
        " pointer " + (engine::Input::pointer_locked() ? "held" : "free") + " crosshair " +
        (crosshair_on_enemy() ? "enemy" : "clear") + " scope " + (scope_shown() ? "on" : "off") +
        " view " + (bullet_camera_up() ? "bullet" : "main"));

    const engine::UiLayout layout = engine::UiLayout::compute(screen);
    for (const engine::LayoutItem& item : layout.items()) {
        const Vec4 r = item.rect;
        if (auto* b = dynamic_cast<engine::Button*>(item.element)) {
            if (layout.button_at(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f)) == b)
                lines.push_back("screen: button " + item.object->path() +
                                pixels({r.x, r.y, r.z, r.w}));
        } else if (auto* t = dynamic_cast<engine::Text*>(item.element); t && !t->text.empty()) {
            lines.push_back("screen: text " + item.object->path() + " " + quoted(t->text));
        }
    }

    // Enemies a person would see: alive, in front of the view, inside the window, and the
    // first thing along the line to their middle.
    engine::Camera* cam = view_camera();
    if (!cam) return lines;
    const float aspect = screen.x / std::max(screen.y, 1.0f);
    const Vec3 eye = cam->object().position();
    for (engine::Object* o : engine::runtime().find_all_with_tag("Enemy")) {
        // Dead by its health, or fallen to the killing shot (its motor says so).
        if (auto* h = o->get_component<RUVKane_CharacterHealth>();
            h && (h->IsDeath || h->Health <= 0))
            continue;
        if (auto* m = o->get_component<kit::CharacterMotor>(); m && m->is_dead()) continue;
        Vec3 middle = o->position();
        if (auto* c = o->get_component<engine::Collider>()) middle = o->transform_point(c->center);
        const Vec3 v = cam->world_to_viewport_point(middle, aspect);
        if (v.z <= cam->near_clip || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) continue;
        if (!in_sight(eye, middle, *o)) continue;
        lines.push_back("screen: enemy " + o->path() +
                        pixels({v.x * screen.x, (1.0f - v.y) * screen.y}));
    }
    return lines;
}

}  // namespace frontend
