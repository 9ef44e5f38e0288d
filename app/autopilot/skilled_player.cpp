/*
 * Turns the state of the game into one Sight per frame, has the SkillBrain decide on it, and
 * passes its Moves to the hands. Things of the current objective are sorted into ones to shoot and
 * a checkpoint; a shootable becomes a target only if it is on screen, large enough and first in
 * the line of sight. The nearest unseen shootable, or else the checkpoint, becomes the lead. The
 * brain lives from one begin_level to the next, and with it the memory carried between frames.
 */
#include "app/autopilot/skilled_player.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/autopilot/game_reading.hpp"
#include "app/autopilot/hands.hpp"
#include "app/autopilot/scene_index.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/player_input.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace app {
namespace {

using engine::Object;
using engine::Vec3;

/// The view (yaw, pitch) from `from` that looks at point.
Aim aim_from(Vec3 from, Vec3 point) {
    // Yaw 0 looks along +z and 90 along +x; y is negated because a positive pitch looks down. For
    // d = (1, -1, 0) this gives yaw 90 and pitch 45.
    const Vec3 d = point - from;
    return {glm::degrees(std::atan2(d.x, d.z)),
            glm::degrees(std::atan2(-d.y, std::hypot(d.x, d.z)))};
}

/// The largest extent of o's collider (metres): how big it looks.
float size_of(Object& o) {
    // The first collider found decides, in the order capsule, box, sphere. A capsule of height 1
    // and radius 0.6 measures 1.2, since its width is the larger extent.
    if (auto* c = o.get_component<engine::CapsuleCollider>())
        return std::max(c->height, 2.0f * c->radius);
    if (auto* b = o.get_component<engine::BoxCollider>())
        return std::max({b->size.x, b->size.y, b->size.z});
    if (auto* s = o.get_component<engine::SphereCollider>()) return 2.0f * s->radius;
    return 1.0f;
}

/// A thing of the current objective to shoot: the part a shot goes to, and the whole.
struct Shootable {
    // The part is what gets aimed at and measured for size; the whole decides whether a ray to
    // that part was blocked.
    Object* part;
    Object* whole;
};

}  // namespace

// The hands are kept by reference, so they must outlive this player.
SkilledPlayer::SkilledPlayer(Skill skill, Hands& hands) : skill_(std::move(skill)), hands_(hands) {}

void SkilledPlayer::begin_level(std::uint32_t seed) {
    // Replacing the brain drops its target, clock and memory of seen targets, so nothing carries
    // over from the previous level.
    brain_ = std::make_unique<SkillBrain>(skill_, seed);
}

void SkilledPlayer::think(std::set<engine::Id>& noticed) {
    // A think before the first begin_level still gets a brain, seeded with 0, so brain_ is never
    // null below.
    if (!brain_) begin_level(0);
    kit::PlayerController* pc = SceneIndex::player();
    kit::ThirdPersonCamera* cam = pc ? pc->aim_camera() : nullptr;
    KTOne_ObjectiveHandler* h = KTOne_ObjectiveHandler::instance.get();
    if (!pc || !cam || !h) return;

    Sight sight;
    // Real time, not game time: the reaction and turn limits are a person's and must not stretch
    // when the game slows.
    sight.dt = engine::runtime().unscaled_delta_time();
    sight.view = {cam->yaw, cam->pitch};
    const RX19_Gun_ZoomIn* scope = SceneIndex::scope();
    sight.zoomed = scope && scope->IsZoomed;
    auto* motor = pc->get_component<kit::CharacterMotor>();
    kit::Gun* gun = motor ? motor->current_gun() : nullptr;
    sight.can_fire = gun && gun->can_fire();
    sight.in_play = h->Started && !h->LevelCompleted && !h->fading && !h->SwitchPending &&
                    engine::runtime().time_scale() >= 0.2f && !gameplay_dialog_up();

    // The current objective's things: what the briefing says to shoot or reach.
    std::vector<Shootable> shootables;
    Object* checkpoint = nullptr;
    // Both indices are checked before use; a negative one cast to size_t would become a huge
    // index.
    const bool objective_known =
        h->currentLevel >= 0 && h->currentLevel < static_cast<int>(h->AllObjectives.size()) &&
        h->Progress >= 0 &&
        h->Progress <
            static_cast<int>(h->AllObjectives[static_cast<size_t>(h->currentLevel)].All.size());
    if (objective_known && sight.in_play) {
        Objective& o = h->AllObjectives[static_cast<size_t>(h->currentLevel)]
                           .All[static_cast<size_t>(h->Progress)];
        for (auto& a : o.AsociatedObjects) {
            Object* t = a.Instanced ? a.Instanced.get() : a.AObject.get();
            if (!t || !t->active_in_hierarchy()) continue;
            // Under a Kill objective a shootable part is enough. Under other types a thing that
            // also holds a checkpoint is left to the branch below, which keeps the first
            // checkpoint found.
            if (Object* part = shootable_part(*t);
                part && (o.type == ObjectiveTypes::Kill || !checkpoint_of(*t)))
                shootables.push_back({part, t});
            else if (Object* cp = checkpoint_of(*t); cp && !checkpoint)
                checkpoint = cp;
        }
        const bool kill = o.type == ObjectiveTypes::Kill;

        // Noticed: on the screen, tall enough to see, and nothing in between.
        const Vec3 eye = cam->object().position();
        auto* lens = cam->get_component<engine::Camera>();
        const engine::Vec2 screen = engine::ui_screen_size();
        const float aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
        const float fov = lens ? lens->fov : 60.0f;
        const Shootable* nearest_unseen = nullptr;
        float nearest = 1e30f;
        for (const Shootable& s : shootables) {
            const Vec3 point = centre_of(*s.part);
            const float distance = glm::length(point - eye);
            bool seen = false;
            // Without a camera component nothing counts as seen; the distance check also keeps the
            // division below away from zero.
            if (lens && distance > 0.1f) {
                const Vec3 v = lens->world_to_viewport_point(point, aspect);
                const bool on_screen =
                    v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
                // The share of the view's height the thing fills, times 720, whatever the real
                // window size. A 2 m thing at 50 m with a fov of 60 gives about 25.
                const float pixels = size_of(*s.part) /
                                     (2.0f * distance * std::tan(glm::radians(fov) * 0.5f)) *
                                     720.0f;
                if (on_screen && pixels >= skill_.notice_size) {
                    auto hit = first_hit(eye, point);
                    // A hit on any piece of the whole will do, so a target's own body in front of
                    // the aimed part does not hide it.
                    seen = hit && is_within(hit->object.get(), *s.whole);
                }
            }
            if (seen) {
                sight.targets.push_back({s.part->id(), aim_from(eye, point), distance});
                if (kill) noticed.insert(s.part->id());
            } else if (const float d = flat_distance(pc->object().position(), point); d < nearest) {
                nearest = d;
                nearest_unseen = &s;
            }
        }
        // Where the others are, as the intro and the minimap showed them; else the checkpoint.
        const Vec3 me = pc->object().position();
        if (nearest_unseen) {
            // The look is measured from the camera, the walk from the player's body, as the two
            // stand apart in third person.
            const Vec3 point = centre_of(*nearest_unseen->part);
            sight.lead = Lead{aim_from(eye, point), glm::length(point - eye),
                              clear_heading(me, point, nearest_unseen->whole), false};
        } else if (shootables.empty() && checkpoint) {
            // The checkpoint leads only when there is nothing to shoot in the objective.
            const Vec3 point = centre_of(*checkpoint);
            sight.lead = Lead{aim_from(eye, point), glm::length(point - eye),
                              clear_heading(me, point, checkpoint), true};
        }
    }

    // Called outside play as well, with no targets and no lead, so the brain's clock and view keep
    // up.
    const Moves m = brain_->think(sight);
    if (m.turn) hands_.turn_to(m.turn->yaw, m.turn->pitch);
    // The dialog is asked about again because turning may itself run frames in the window, when it
    // first has to click to take the pointer.
    if (m.toggle_zoom && !gameplay_dialog_up()) hands_.toggle_zoom();
    if (m.fire) hands_.fire();
    // Sent even when forward is 0, since that is what releases a walking key held from an earlier
    // frame.
    hands_.move(0.0f, m.forward);
}

}  // namespace app
