#include "frontend/body_poses.hpp"

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/terrain/terrain.hpp"

namespace frontend {

const std::vector<engine::Mat4>& BodyPoses::palette(const engine::Object& o, const engine::Rig& rig,
                                                    std::string_view role) {
    const long frame = engine::runtime().frame_count();
    // Now and then, forget the bodies that have not been drawn for a while.
    if (frame % 600 == 0)
        for (auto it = cache_.begin(); it != cache_.end();)
            it = frame - it->second.frame > 300 ? cache_.erase(it) : std::next(it);
    Entry& e = cache_[o.id()];
    if (e.frame == frame && e.palette.size() == rig.skeleton().size()) return e.palette;
    e.frame = frame;
    const engine::Skeleton& s = rig.skeleton();
    // A body gone limp lies as its ragdoll's bones lie.
    if (auto* ragdoll = o.get_component_in_children<engine::RagdollRig>();
        ragdoll && ragdoll->skeleton == s.name() && ragdoll->limp()) {
        ragdoll->world_bones(model_);
        const engine::Mat4 to_model = o.world_to_local();
        for (engine::Mat4& m : model_) m = to_model * m;
    } else {
        engine::PoseInput in = engine::pose_input_of(o, role);
        // Feet on the level's ground, when the body stands on it (not on a stand or a roof).
        if (terrains_frame_ != frame) {
            terrains_ = engine::Terrain::all();
            terrains_frame_ = frame;
        }
        const engine::Vec3 at = o.position();
        for (const engine::Terrain* t : terrains_)
            if (t->covers(at)) {
                if (std::abs(t->height_at(at) - at.y) < 0.25f)
                    in.ground = [t](engine::Vec3 p) -> std::optional<float> {
                        if (!t->covers(p)) return std::nullopt;
                        return t->height_at(p);
                    };
                break;
            }
        rig.pose(in, pose_);
        s.model_matrices(pose_, model_);
    }
    s.skin_matrices(model_, e.palette);
    return e.palette;
}

}  // namespace frontend
