#pragma once
// The poses of the rigged models a frame draws: each object's skinning palette, worked out once
// per frame from its animator (or, once its body has gone limp, from its ragdoll's bones) and
// kept for every camera that draws it in that frame. Only drawing asks for these.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/rig.hpp"

namespace engine {
class Terrain;
}

namespace frontend {

class BodyPoses {
  public:
    /// The skinning palette (one matrix per bone, model space) of o drawn with rig in role.
    const std::vector<engine::Mat4>& palette(const engine::Object& o, const engine::Rig& rig,
                                             std::string_view role);
    /// Forgets every pose (a scene change).
    void clear() { cache_.clear(); }

  private:
    struct Entry {
        long frame = -1;
        std::vector<engine::Mat4> palette;
    };
    std::unordered_map<engine::Id, Entry> cache_;
    std::vector<engine::Terrain*> terrains_;  // this frame's grounds, looked up once a frame
    long terrains_frame_ = -1;
    std::vector<engine::Mat4> model_;
    engine::Pose pose_;
};

}  // namespace frontend
