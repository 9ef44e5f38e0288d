// Rigs: the pose builder, the foot cycle, ground following, and the registry of rigs.
#include "engine/render/rig.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/rigs_internal.hpp"

namespace engine {

// --- the pose builder --------------------------------------------------------------------------

Quat turn_between(Vec3 from, Vec3 to) {
    const float c = glm::dot(from, to);
    // Near half a turn both 1 + c and the cross product below shrink to nothing, which leaves no
    // axis to normalise.
    if (c < -0.99999f) {
        // Half a turn about any axis across from.
        Vec3 axis = glm::cross(Vec3(1.0f, 0.0f, 0.0f), from);
        // The first cross product vanishes when from lies along x; z is then square to it.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(Vec3(0.0f, 0.0f, 1.0f), from);
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    const Vec3 axis = glm::cross(from, to);
    // (1 + cos, sin * axis) is the half-angle quaternion times a common factor, which normalising
    // removes. At 90 degrees c is 0, so w and the axis part are both 1 and become 0.707, the
    // cosine and sine of 45 degrees.
    return glm::normalize(Quat(1.0f + c, axis.x, axis.y, axis.z));
}

PoseBuilder::PoseBuilder(const Skeleton& skeleton, Pose pose)
    : skeleton_(skeleton), pose_(std::move(pose)) {
    pose_.resize(skeleton_.size());
}

void PoseBuilder::turn(int i, Quat q) {
    auto& r = pose_[static_cast<std::size_t>(i)].rotation;
    // Multiplying on the right turns about the bone's own axes as they stand now; normalising each
    // time stops rounding from building up over many turns.
    r = glm::normalize(r * q);
}

void PoseBuilder::shift(int i, Vec3 t) {
    pose_[static_cast<std::size_t>(i)].translation += t;
}

// Worked out afresh up the parent chain on each call, so it reflects every edit made so far, at a
// cost that grows with the bone's depth.
Mat4 PoseBuilder::model(int i) const {
    const Bone& b = skeleton_.bone(i);
    const BoneTransform& t = pose_[static_cast<std::size_t>(i)];
    const Mat4 local =
        glm::translate(Mat4(1.0f), b.offset + t.translation) * glm::mat4_cast(b.rest * t.rotation);
    return b.parent < 0 ? local : model(b.parent) * local;
}

Vec3 PoseBuilder::tail(int i) const {
    return Vec3(model(i) * Vec4(0.0f, skeleton_.bone(i).length, 0.0f, 1.0f));
}

Quat PoseBuilder::model_rotation(int i) const {
    return glm::normalize(glm::quat_cast(glm::mat3(model(i))));
}

void PoseBuilder::set_model_rotation(int i, Quat want) {
    const int parent = skeleton_.bone(i).parent;
    const Quat parent_model = parent < 0 ? Quat(1.0f, 0.0f, 0.0f, 0.0f) : model_rotation(parent);
    // Only bone i's local rotation changes, so the bones below it swing along. Set a parent before
    // its child, or the child's model rotation is lost.
    pose_[static_cast<std::size_t>(i)].rotation = skeleton_.local_for(i, parent_model, want);
}

void PoseBuilder::aim(int i, Vec3 target) {
    const Mat4 m = model(i);
    // Column 1 is the bone's y axis, which runs from head to tail; column 3 is its head.
    const Vec3 from = glm::normalize(Vec3(m[1]));
    const Vec3 to_raw = target - Vec3(m[3]);
    if (glm::length(to_raw) < 1e-5f) return;
    const Vec3 to = glm::normalize(to_raw);
    const Quat delta = turn_between(from, to);
    set_model_rotation(i, glm::normalize(delta * glm::quat_cast(glm::mat3(m))));
}

void PoseBuilder::reach(const Leg& leg, Vec3 target) {
    const float l1 = skeleton_.bone(leg.upper).length;
    const float l2 = skeleton_.bone(leg.lower).length;
    const Vec3 hip = head(leg.upper);
    Vec3 d = target - hip;
    float dist = glm::length(d);
    const Vec3 dir = dist > 1e-5f ? d / dist : Vec3(0.0f, -1.0f, 0.0f);
    // Keeps the three lengths a real triangle and dist above zero for the division below; the
    // upper limit leaves the knee slightly bent.
    dist = std::clamp(dist, std::abs(l1 - l2) + 1e-3f, (l1 + l2) * 0.9995f);
    // The knee lies a along the line from hip to foot and h to the side of it. With both bones 0.5
    // and dist 0.8, a is 0.4 and h is 0.3.
    const float a = (l1 * l1 - l2 * l2 + dist * dist) / (2.0f * dist);
    const float h = std::sqrt(std::max(l1 * l1 - a * a, 0.0f));
    // Only the part of bend square to the leg's line can push the knee sideways.
    Vec3 perp = leg.bend - dir * glm::dot(leg.bend, dir);
    if (glm::length(perp) < 1e-5f) perp = glm::cross(dir, Vec3(1.0f, 0.0f, 0.0f));
    perp = glm::normalize(perp);
    const Vec3 knee = hip + dir * a + perp * h;
    const Vec3 foot = hip + dir * dist;
    // The upper bone goes first, because the lower one's local rotation is worked out against it.
    set_model_rotation(leg.upper, bone_basis(hip, knee));
    set_model_rotation(leg.lower, bone_basis(knee, foot));
}

void PoseBuilder::plant(int body, const std::vector<Leg>& legs, const std::vector<Vec3>& targets) {
    for (int pass = 0; pass < 3; ++pass) {
        float drop = 0.0f;
        for (std::size_t i = 0; i < legs.size() && i < targets.size(); ++i) {
            const Leg& leg = legs[i];
            // Slightly shorter than the limit in reach(), so a leg that has just been brought into
            // range keeps some bend.
            const float reach =
                (skeleton_.bone(leg.upper).length + skeleton_.bone(leg.lower).length) * 0.985f;
            const Vec3 hip = head(leg.upper);
            const Vec3 to = targets[i] - hip;
            if (glm::length(to) <= reach) continue;
            const float across = glm::length(Vec2(to.x, to.z));
            if (across >= reach) continue;  // no sinking brings that in reach
            // The hip may stand at most sqrt(reach² - across²) above the target. With reach 0.9,
            // across 0.54 and the target at 0, that is 0.72, so a hip at 1.0 must drop 0.28. The
            // leg that needs most decides.
            drop =
                std::max(drop, hip.y - (targets[i].y + std::sqrt(reach * reach - across * across)));
        }
        if (drop <= 1e-4f) break;
        shift(body, Vec3(0.0f, -drop, 0.0f));
    }
    // The legs are solved only once the body has settled, since each shift moves the hips.
    for (std::size_t i = 0; i < legs.size() && i < targets.size(); ++i) reach(legs[i], targets[i]);
}

Vec3 foot_offset(float phase, float touchdown, float duty, float span, float lift) {
    float u = phase - touchdown;
    // Wraps into one cycle, negative values too: phase 0.1 with touchdown 0.75 gives -0.65, which
    // becomes 0.35.
    u -= std::floor(u);
    // Steady travel from +span/2 to -span/2, to match a body moving at constant speed.
    if (u < duty) return Vec3(0.0f, 0.0f, span * (0.5f - u / duty));
    const float s = (u - duty) / (1.0f - duty);
    // The swing starts at -span/2, where the stance ended, and eases to +span/2, where the next
    // one begins, so the path has no jump.
    const float eased = s * s * (3.0f - 2.0f * s);
    return Vec3(0.0f, lift * std::sin(3.14159265f * s), span * (eased - 0.5f));
}

// --- rigs ---------------------------------------------------------------------------------------

const Clip* Rig::clip(std::string_view name) const {
    // The first of two clips with one name wins. The pointer leads into clips_, so adding a clip
    // later can invalidate it.
    for (const Clip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

const Clip& Rig::need_clip(std::string_view name) const {
    if (const Clip* c = clip(name)) return *c;
    throw std::logic_error("rig " + kind_ + " has no clip " + std::string(name));
}

Clip Rig::make_clip(std::string name, float length, bool loop, int frames, float cycle_length,
                    const std::function<void(float, PoseBuilder&)>& fn) const {
    Clip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.cycle_length = cycle_length;
    frames = std::max(frames, 1);
    for (int k = 0; k < frames; ++k) {
        // A loop stops one step short of 1, because frame 0 comes next; a single run ends exactly
        // on 1. Four frames give 0, 0.25, 0.5, 0.75 against 0, 0.33, 0.67, 1.
        const float phase =
            loop ? static_cast<float>(k) / static_cast<float>(frames)
                 : (frames > 1 ? static_cast<float>(k) / static_cast<float>(frames - 1) : 0.0f);
        // A new builder for each frame starts from the rest pose, so turns don't add up from frame
        // to frame.
        PoseBuilder b(skeleton_);
        fn(phase, b);
        c.frames.push_back(b.pose());
    }
    return c;
}

void Rig::pose(const PoseInput& in, Pose& out) const {
    out.assign(skeleton_.size(), BoneTransform{});
    animate(in, out);
    follow_ground(in, out);
}

void Rig::follow_ground(const PoseInput& in, Pose& out) const {
    if (!in.ground || legs_.empty()) return;
    PoseBuilder b(skeleton_, out);
    const Mat4 to_model = glm::inverse(in.world);
    struct Foot {
        Vec3 at;
        float rise;
    };
    std::vector<Foot> feet;
    // Starting at 0 means the body is only ever lowered here. Rises of 0.1 and -0.2 sink it by
    // 0.2, and the knees take up the rest.
    float lowest = 0.0f;
    bool any = false;
    for (const Leg& leg : legs_) {
        const Vec3 foot = b.tail(leg.lower);
        const Vec3 world = Vec3(in.world * Vec4(foot, 1.0f));
        const std::optional<float> g = in.ground(world);
        float rise = 0.0f;
        if (g) {
            // The ground's height under the foot, in the model's space (its feet stand at 0).
            rise = std::clamp(Vec3(to_model * Vec4(world.x, *g, world.z, 1.0f)).y, -0.6f, 0.6f);
            any = true;
        }
        feet.push_back({foot, rise});
        lowest = std::min(lowest, rise);
    }
    if (!any) return;
    // Bone 0 has to be the root that carries all the legs, here and in plant().
    if (lowest < 0.0f) b.shift(0, Vec3(0.0f, lowest, 0.0f));
    std::vector<Vec3> targets;
    // Built from the feet as measured before the shift, so the sinking isn't counted twice.
    for (const Foot& f : feet) targets.push_back(f.at + Vec3(0.0f, f.rise, 0.0f));
    b.plant(0, legs_, targets);
    out = b.pose();
}

PoseInput pose_input_of(const Object& o, std::string_view role) {
    PoseInput in;
    for (const Object* p = &o; p && !in.animator; p = p->parent())
        in.animator = p->get_component<Animator>();
    in.time = static_cast<float>(runtime().time());
    // A view, not a copy: the text behind role must outlive the returned input.
    in.role = role;
    // The variety of the body that carries the animator, so that a body's parts agree.
    in.variety = in.animator ? in.animator->variety() : 0.0f;
    in.world = o.local_to_world();
    return in;
}

std::vector<Mat4> posed_bones(const Rig& rig, const PoseInput& in) {
    Pose p;
    rig.pose(in, p);
    std::vector<Mat4> m;
    rig.skeleton().model_matrices(p, m);
    return m;
}

// --- the registry -------------------------------------------------------------------------------

const std::vector<std::string>& rig_kinds() {
    // Kept in step by hand with the branches of find_rig.
    static const std::vector<std::string> kinds{"deer", "human",      "jeep", "truck",
                                                "tank", "helicopter", "jet",  "turret"};
    return kinds;
}

const Rig* find_rig(std::string_view kind) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Rig>, std::less<>> made;
    // Held while a rig is made, so two threads can't build the same one. Code that makes a rig
    // must not call find_rig, as this mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(kind);
    if (it != made.end()) return it->second.get();
    std::unique_ptr<Rig> rig;
    if (kind == "deer")
        rig = rigs::make_deer();
    else if (kind == "human")
        rig = rigs::make_human();
    else if (kind == "jeep" || kind == "truck" || kind == "tank" || kind == "helicopter" ||
             kind == "jet" || kind == "turret")
        rig = rigs::make_machine(kind);
    const Rig* r = rig.get();
    // An unknown kind is stored as a null entry and answered from the map next time. The rig
    // itself stays put as the map grows, so r remains valid after the move.
    made.emplace(std::string(kind), std::move(rig));
    return r;
}

}  // namespace engine
