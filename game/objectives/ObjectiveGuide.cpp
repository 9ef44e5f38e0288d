#include "game/objectives/ObjectiveGuide.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"

// --- where the marker goes -------------------------------------------------------------------

MarkerPlacement place_marker(const engine::Camera& camera, engine::Vec3 point, engine::Vec2 screen,
                             float margin) {
    MarkerPlacement m;
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    const engine::Vec3 v = camera.world_to_viewport_point(point, aspect);
    const engine::Vec2 centre = screen * 0.5f;
    if (v.z > camera.near_clip) {
        const engine::Vec2 px(v.x * screen.x, (1.0f - v.y) * screen.y);
        if (px.x >= margin && px.x <= screen.x - margin && px.y >= margin &&
            px.y <= screen.y - margin) {
            m.at = px;
            m.on_screen = true;
            return m;
        }
    }
    // Outside the view: the direction from the screen's centre, read in the camera's own frame.
    // A point behind the camera shows at the bottom ("turn round"), toward the side it lies on
    // the more it lies to that side.
    const engine::Mat4 view = camera.view_matrix();
    const engine::Vec4 local = view * engine::Vec4(point, 1.0f);
    engine::Vec2 dir(local.x, -local.y);
    if (local.z <= camera.near_clip) dir = {local.x, std::max(-local.z, 1e-3f)};
    if (glm::length(dir) < 1e-6f) dir = {0.0f, 1.0f};
    dir = glm::normalize(dir);
    const engine::Vec2 half = glm::max(centre - engine::Vec2(margin), engine::Vec2(0.0f));
    // The nearest crossing of the inset rect along dir.
    float t = 1e9f;
    if (std::abs(dir.x) > 1e-6f) t = std::min(t, half.x / std::abs(dir.x));
    if (std::abs(dir.y) > 1e-6f) t = std::min(t, half.y / std::abs(dir.y));
    m.at = centre + dir * t;
    m.toward = dir;
    return m;
}

// --- the guide -------------------------------------------------------------------------------

void ObjectiveGuide::describe(engine::TypeBuilder<ObjectiveGuide>& t) {
    t.static_field("instance", &ObjectiveGuide::instance);
    t.field("stepText", &ObjectiveGuide::stepText);
    t.field("plate", &ObjectiveGuide::plate);
    t.field("platePadding", &ObjectiveGuide::platePadding);
    t.field("hud", &ObjectiveGuide::hud);
    t.field("scope", &ObjectiveGuide::scope);
    t.field("doneMessage", &ObjectiveGuide::doneMessage);
    t.field("doneSeconds", &ObjectiveGuide::doneSeconds);
    t.field("stepColor", &ObjectiveGuide::stepColor);
    t.field("doneColor", &ObjectiveGuide::doneColor);
    t.field("doneSound", &ObjectiveGuide::doneSound);
    t.field("markerHeight", &ObjectiveGuide::markerHeight);
}
ENGINE_REGISTER_COMPONENT(ObjectiveGuide)

void ObjectiveGuide::on_create() {
    instance = this;
}

void ObjectiveGuide::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

namespace {

bool shows(const engine::ObjectRef& o) {
    return o && o->active_in_hierarchy();
}

/// The object of a secure or rescue objective that the player goes to: the first of its objects
/// (a copy, or the scene's own) that is in the world now.
engine::Object* place_of(const Objective& o) {
    if (o.type == ObjectiveTypes::Kill) return nullptr;
    for (const AssociatedObject& a : o.AsociatedObjects) {
        if (shows(a.Instanced)) return a.Instanced.get();
        if (!a.Template && shows(a.AObject)) return a.AObject.get();
    }
    return nullptr;
}

}  // namespace

void ObjectiveGuide::completed(const Objective& o) {
    ++completions_;
    done_text_ = o.Done.empty() ? doneMessage : o.Done;
    done_until_ = engine::runtime().real_time() + doneSeconds;
    if (o.ShownWhenDone) o.ShownWhenDone->set_active(true);
    if (doneSound)
        if (auto* source = get_component<engine::AudioSource>()) source->play_one_shot(doneSound);
}

void ObjectiveGuide::show_carried(const std::vector<Objective>& all, int progress) {
    // What the player carries: the Carried of the latest secure objective done, while the
    // player's animator is in the carry stance.
    const engine::Object* carried = nullptr;
    auto* handler = KTOne_ObjectiveHandler::instance.get();
    bool carrying = false;
    if (handler && handler->Player)
        if (auto* animator = handler->Player->get_component_in_children<engine::Animator>())
            carrying = animator->get_bool("Carry");
    if (carrying)
        for (int i = std::min(progress, static_cast<int>(all.size())) - 1; i >= 0; --i)
            if (all[static_cast<size_t>(i)].type == ObjectiveTypes::Secure) {
                carried = all[static_cast<size_t>(i)].Carried.get();
                break;
            }
    for (const Objective& o : all)
        if (engine::Object* c = o.Carried.get()) c->set_active(c == carried);
}

void ObjectiveGuide::on_update() {
    line_.clear();
    marker_.reset();
    distance_ = 0.0f;
    KTOne_ObjectiveHandler* h = KTOne_ObjectiveHandler::instance.get();
    if (h && h->Started && h->currentLevel >= 0 &&
        h->currentLevel < static_cast<int>(h->AllObjectives.size())) {
        const std::vector<Objective>& all =
            h->AllObjectives[static_cast<size_t>(h->currentLevel)].All;
        const int count = static_cast<int>(all.size());
        const int progress = std::clamp(h->Progress, 0, count);
        // Objectives done since the last frame: each one's line, sound and what it leaves.
        for (; seen_progress_ < progress; ++seen_progress_)
            completed(all[static_cast<size_t>(seen_progress_)]);
        show_carried(all, progress);

        const bool done_showing = engine::runtime().real_time() < done_until_;
        // Between an objective's completion and the switch to the next one (the fade), and
        // for a moment after, the line says what was done; then what comes next. Through the
        // scope the view is the shot's alone: no line, no marker.
        if (shows(scope)) {
        } else if (done_showing || (h->SwitchPending && progress > 0)) {
            line_ = done_text_.empty() ? doneMessage : done_text_;
            if (stepText) stepText->color = doneColor;
        } else if (progress < count && !h->LevelCompleted) {
            const Objective& now = all[static_cast<size_t>(progress)];
            line_ = now.Step;
            const int total = static_cast<int>(now.AsociatedObjects.size());
            if (!line_.empty() && now.type == ObjectiveTypes::Kill && total > 1)
                line_ += "  " + std::to_string(std::clamp(total - h->Enemies, 0, total)) + "/" +
                         std::to_string(total);
            if (stepText) stepText->color = stepColor;
            // The place to go to, while the HUD is up.
            const bool hud_up = !hud || (hud->enabled() && hud->object().active_in_hierarchy());
            if (hud_up)
                if (engine::Object* place = place_of(now)) {
                    marker_ = place->position() + engine::Vec3(0.0f, markerHeight, 0.0f);
                    if (h->Player) distance_ = glm::length(*marker_ - h->Player->position());
                }
        }
    }
    if (stepText) stepText->set_text(line_);
    // Nor the mission statement: its plate would lie over the top of the scope's circle, where a
    // far target shows. It is back as the scope goes down.
    if (RX19_Mission_Handler* mission = RX19_Mission_Handler::instance.get())
        if (engine::Text* statement = mission->missionstatement.get()) {
            const bool clear = !shows(scope);
            statement->set_enabled(clear);
            if (auto* plate = statement->get_component<engine::Image>()) plate->set_enabled(clear);
        }
    // The plate only under words, as wide as they are.
    if (engine::Object* p = plate.get()) {
        p->set_active(!line_.empty());
        if (auto* r = p->get_component<engine::Rect>(); r && stepText && !line_.empty())
            r->size.x =
                engine::layout_text(line_, static_cast<float>(stepText->font_size), 1e6f).extent.x +
                platePadding;
    }
}
