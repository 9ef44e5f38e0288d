#include "engine/physics/ragdoll.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/rig.hpp"

namespace engine {

namespace {

/// Where a bone's body sits: at the bone's middle (its centre of mass), bone-space axes.
Mat4 body_frame(const Bone& b, const Mat4& bone_frame) {
    return bone_frame * glm::translate(Mat4(1.0f), Vec3(0.0f, b.length * 0.5f, 0.0f));
}
/// The bone's own frame (at its head) from its body's.
Mat4 bone_frame(const Bone& b, const Mat4& body) {
    return body * glm::translate(Mat4(1.0f), Vec3(0.0f, -b.length * 0.5f, 0.0f));
}

}  // namespace

void RagdollRig::describe(TypeBuilder<RagdollRig>& t) {
    t.field("skeleton", &RagdollRig::skeleton);
    t.field("role", &RagdollRig::role);
    t.field("mass", &RagdollRig::mass);
    t.field("layer", &RagdollRig::layer);
    t.field("rest_speed", &RagdollRig::rest_speed);
    t.field("rest_seconds", &RagdollRig::rest_seconds);
    t.field("max_seconds", &RagdollRig::max_seconds);
    t.op("pose_bones", &RagdollRig::pose_bones);
}
ENGINE_REGISTER_COMPONENT(RagdollRig)

const Rig* RagdollRig::rig() const {
    return find_rig(skeleton);
}

void RagdollRig::on_create() {
    build();
}

void RagdollRig::build() {
    const Rig* r = rig();
    if (!r) {
        log_error("RagdollRig on " + object().path() + ": no skeleton named " + skeleton);
        return;
    }
    const Skeleton& s = r->skeleton();
    float total = 0.0f;
    for (const Bone& b : s.bones())
        if (b.def.ragdoll) total += std::max(b.def.mass, 0.0f);
    total = std::max(total, 1e-4f);
    // The body each skeleton bone is moved by: its own, else its parent's.
    std::vector<Object*> body_of(s.size(), nullptr);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Bone& b = s.bones()[i];
        if (!b.def.ragdoll) {
            body_of[i] = b.parent >= 0 ? body_of[static_cast<std::size_t>(b.parent)] : nullptr;
            continue;
        }
        Object& o = runtime().create_object(b.def.name, &object());
        o.set_layer(layer);
        const Mat4 at = body_frame(b, b.bind);
        o.set_local_position(Vec3(at[3]));
        o.set_local_rotation(glm::quat_cast(glm::mat3(at)));
        // Off while the body lives: its bones cost the physics nothing until they are needed.
        auto* body = o.add_component<Rigidbody>();
        body->set_enabled(false);
        body->mass = std::max(mass * std::max(b.def.mass, 0.0f) / total, 0.05f);
        body->angular_drag = 0.8f;
        body->drag = 0.05f;
        body->set_kinematic(true);
        auto* capsule = o.add_component<CapsuleCollider>();
        capsule->radius = b.def.radius;
        capsule->height = std::max(b.length, 2.0f * b.def.radius);
        capsule->direction = 1;
        capsule->center = Vec3(0.0f);
        capsule->set_trigger(true);
        capsule->set_enabled(false);
        // Held to the nearest bone above that has a body, its limits centred on the rest pose.
        int up = b.parent;
        while (up >= 0 && !s.bone(up).def.ragdoll) up = s.bone(up).parent;
        if (up >= 0 && body_of[static_cast<std::size_t>(up)]) {
            auto* joint = o.add_component<Joint>();
            joint->set_enabled(false);
            joint->connected = body_of[static_cast<std::size_t>(up)]->ref();
            joint->anchor = Vec3(0.0f, -b.length * 0.5f, 0.0f);  // the bone's head
            joint->swing_limit = b.def.swing;
            joint->twist_limit = b.def.twist;
            // Its limits are centred on the pose the body dies in (a grazing neck is far off
            // its rest, and a joint that starts outside its limits would snap).
        }
        body_of[i] = &o;
        bones_.push_back(o.ref());
        indices_.push_back(static_cast<int>(i));
    }
}

void RagdollRig::pose_bones() {
    const Rig* r = rig();
    if (!r) return;
    awake_ = true;
    settled_ = false;
    limp_for_ = still_for_ = 0.0f;
    rest_from_.clear();
    smoothed_.clear();
    const std::vector<Mat4> model = posed_bones(*r, pose_input_of(object(), role));
    for (std::size_t k = 0; k < bones_.size(); ++k) {
        Object* o = bones_[k].get();
        if (!o) continue;
        const auto i = static_cast<std::size_t>(indices_[k]);
        const Mat4 m = body_frame(r->skeleton().bones()[i], model[i]);
        o->set_local_position(Vec3(m[3]));
        o->set_local_rotation(glm::quat_cast(glm::mat3(m)));
        // The bones join the world, still kinematic: the caller turns them limp.
        if (auto* body = o->get_component<Rigidbody>()) body->set_enabled(true);
        if (auto* joint = o->get_component<Joint>()) joint->set_enabled(true);
    }
}

void RagdollRig::push(Vec3 point, Vec3 impulse) {
    const Rig* r = rig();
    if (!r || bones_.empty()) return;
    float total = 0.0f, nearest_d = 1e30f;
    std::size_t nearest = 0;
    for (std::size_t k = 0; k < bones_.size(); ++k) {
        Object* o = bones_[k].get();
        if (!o) continue;
        const float d = glm::length(o->position() - point);
        if (d < nearest_d) nearest_d = d, nearest = k;
        if (auto* body = o->get_component<Rigidbody>()) total += body->mass;
    }
    total = std::max(total, 1e-4f);
    for (std::size_t k = 0; k < bones_.size(); ++k) {
        Object* o = bones_[k].get();
        auto* body = o ? o->get_component<Rigidbody>() : nullptr;
        if (!body) continue;
        const float share = 0.5f * body->mass / total + (k == nearest ? 0.5f : 0.0f);
        body->add_force(impulse * share, ForceMode::Impulse);
    }
}

bool RagdollRig::limp() const {
    if (settled_) return true;
    if (!awake_) return false;
    for (const ObjectRef& bone : bones_)
        if (Object* o = bone.get())
            if (auto* body = o->get_component<Rigidbody>();
                body && body->enabled() && !body->is_kinematic)
                return true;
    return false;
}

void RagdollRig::on_fixed_update() {
    if (!awake_) return;
    bool dynamic = false;
    for (const ObjectRef& bone : bones_)
        if (Object* o = bone.get())
            if (auto* body = o->get_component<Rigidbody>();
                body && body->enabled() && !body->is_kinematic) {
                dynamic = true;
                break;
            }
    if (!dynamic) return;
    if (settled_) {
        // Limp again (the death reaction ran once more): it settles anew.
        settled_ = false;
        limp_for_ = still_for_ = 0.0f;
        rest_from_.clear();
        smoothed_.clear();
    }
    const float dt = delta_time();
    limp_for_ += dt;
    // At rest is going nowhere: every bone, its trembling smoothed away, stays within
    // rest_speed * rest_seconds of where it was when the still time began. A limb shaking in
    // place on the ground (fast, but back and forth) is at rest; a body sliding down a slope, or
    // an arm swinging down, at rest_speed or more is not.
    constexpr float kSmoothSeconds = 0.1f;
    const float follow = dt / (kSmoothSeconds + dt);
    const bool fresh = smoothed_.size() != bones_.size();
    if (fresh) smoothed_.assign(bones_.size(), Vec3(0.0f));
    for (std::size_t k = 0; k < bones_.size(); ++k)
        if (const Object* o = bones_[k].get())
            smoothed_[k] = fresh ? o->position() : glm::mix(smoothed_[k], o->position(), follow);
    const float reach = rest_speed * rest_seconds;
    bool still = !fresh && rest_from_.size() == bones_.size();
    for (std::size_t k = 0; still && k < bones_.size(); ++k)
        still = glm::length(smoothed_[k] - rest_from_[k]) <= reach;
    if (still) {
        still_for_ += dt;
    } else {
        still_for_ = 0.0f;
        rest_from_ = smoothed_;
    }
    // A body takes a moment to start falling; it is not at rest before it has.
    constexpr float kLeastSeconds = 1.0f;
    if ((limp_for_ >= kLeastSeconds && still_for_ >= rest_seconds) || limp_for_ >= max_seconds)
        settle();
}

void RagdollRig::settle() {
    for (const ObjectRef& bone : bones_) {
        Object* o = bone.get();
        if (!o) continue;
        // Kept as it lies, out of the physics.
        if (auto* body = o->get_component<Rigidbody>()) {
            body->set_kinematic(true);
            body->set_enabled(false);
        }
        if (auto* joint = o->get_component<Joint>()) joint->set_enabled(false);
        if (auto* capsule = o->get_component<CapsuleCollider>()) capsule->set_enabled(false);
    }
    settled_ = true;
    awake_ = false;
}

void RagdollRig::world_bones(std::vector<Mat4>& out) const {
    out.clear();
    const Rig* r = rig();
    if (!r) return;
    const Skeleton& s = r->skeleton();
    out.assign(s.size(), Mat4(1.0f));
    std::vector<bool> have(s.size(), false);
    for (std::size_t k = 0; k < bones_.size(); ++k)
        if (const Object* o = bones_[k].get()) {
            const auto i = static_cast<std::size_t>(indices_[k]);
            out[i] = bone_frame(s.bones()[i], o->local_to_world());
            have[i] = true;
        }
    const Mat4 frame = object().local_to_world();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (have[i]) continue;
        const Bone& b = s.bones()[i];
        const Mat4 local = glm::translate(Mat4(1.0f), b.offset) * glm::mat4_cast(b.rest);
        out[i] = (b.parent >= 0 ? out[static_cast<std::size_t>(b.parent)] : frame) * local;
    }
}

}  // namespace engine
