#pragma once
// Rigs: a kind of model's skeleton, its clips (made by code: gaits and poses), and how an
// animator's state and parameters choose and blend them into a pose.
//
// A pose is a function of what the animator holds (state, times, measured speed and distance,
// bools, trigger ages) and of the ground under the feet, nothing else: the front-end asks for
// one every frame it draws, and the physics asks for one when a body turns into a ragdoll.
// Headless code asks for none.
//
// The rigs and what they read (states by name; the rest are the animator's parameters):
//   deer   "Run" (the flight), else by ground speed: stand (graze and look about), graze-walk,
//          walk, trot, run; bool "Alert" raises the head and stops the grazing.
//   human  by ground speed: idle, walk, run; bool "Aim" shoulders the rifle, trigger "Fire"
//          kicks it, trigger "Hit" jolts the body. The role says how a model without a raised
//          rifle holds its hands: "soldier" (rifle at the hip), "hunter" (rifle at low ready),
//          "prisoner" (hands tied behind the back).
//   jeep, truck, tank  wheels turn with the distance driven, front wheels steer with the turn.
//   helicopter  rotors spin; jet, turret  the turret's head sweeps slowly, a jet stands.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/skeleton.hpp"

namespace engine {

class Animator;
class Object;

/// What a pose is worked out from.
struct PoseInput {
    const Animator* animator = nullptr;  // nullptr: the object has none (rest, or time only)
    float time = 0.0f;                   // seconds, for a model without an animator
    std::string_view role;               // the model's role within its kind (see above)
    float variety = 0.0f;                // 0..1, sets one body's idle apart from its herd's
    Mat4 world{1.0f};                    // the model's world matrix (for ground queries)
    /// Ground height under a world point, when there is ground to follow (nullopt, or no
    /// function: flat ground at the model's own feet).
    std::function<std::optional<float>(Vec3)> ground;
};

/// A two-bone limb that ends on the ground: upper bone, lower bone (its tail is the foot), and
/// the side its middle joint bends toward.
struct Leg {
    int upper = -1;
    int lower = -1;
    Vec3 bend{0.0f, 0.0f, 1.0f};  // model-space direction of the knee
};

/// Model-space poses under construction: set bones' local transforms, ask for model matrices,
/// point bones and solve limbs in model space.
class PoseBuilder {
  public:
    PoseBuilder(const Skeleton& skeleton, Pose pose);
    explicit PoseBuilder(const Skeleton& skeleton) : PoseBuilder(skeleton, skeleton.rest_pose()) {}

    const Pose& pose() const { return pose_; }
    Pose& pose() { return pose_; }
    /// Turns bone i further by q (in its own space).
    void turn(int i, Quat q);
    /// Moves bone i's head by t (parent's bone space).
    void shift(int i, Vec3 t);
    /// Bone space to model space of bone i now.
    Mat4 model(int i) const;
    Vec3 head(int i) const { return Vec3(model(i)[3]); }
    Vec3 tail(int i) const;
    Quat model_rotation(int i) const;
    /// Gives bone i the model-space rotation want.
    void set_model_rotation(int i, Quat want);
    /// Points bone i's tail at a model-space point (the shortest turn from where it points).
    void aim(int i, Vec3 target);
    /// Puts the foot (the lower bone's tail) of a limb at a model-space target, the middle
    /// joint toward bend; a target out of reach is reached for along the same line.
    void reach(const Leg& leg, Vec3 target);
    /// Puts every leg's foot on its target, first lowering bone body (the one that carries all
    /// the legs) as far as needed for the farthest to be reached, as a body sinks between
    /// long strides.
    void plant(int body, const std::vector<Leg>& legs, const std::vector<Vec3>& targets);

  private:
    const Skeleton& skeleton_;
    Pose pose_;
};

/// The shortest rotation turning unit vector from onto unit vector to.
Quat turn_between(Vec3 from, Vec3 to);

/// Where a foot is in a gait's cycle: on the ground moving back under the body, or swinging
/// forward in the air. Returns the foot's offset from its rest place (model space: z along
/// the body, y up) at phase 0..1 for a foot that lands at touchdown, stays down for duty of
/// the cycle and covers span metres under the body while down.
Vec3 foot_offset(float phase, float touchdown, float duty, float span, float lift);

class Rig {
  public:
    virtual ~Rig() = default;
    const std::string& kind() const { return kind_; }
    const Skeleton& skeleton() const { return skeleton_; }
    const std::vector<Clip>& clips() const { return clips_; }
    /// The clip of that name, or nullptr.
    const Clip* clip(std::string_view name) const;
    /// The limbs that stand on the ground (feet kept on it).
    const std::vector<Leg>& legs() const { return legs_; }

    /// The pose the input asks for (out is resized to the skeleton).
    void pose(const PoseInput& in, Pose& out) const;

  protected:
    explicit Rig(std::string kind) : kind_(std::move(kind)) {}
    /// The pose before the feet are put on the ground.
    virtual void animate(const PoseInput& in, Pose& out) const = 0;
    /// Keeps the stance feet on uneven ground: each foot rises or sinks with the ground under
    /// it (relative to the ground under the model), the body lowered as far as the lowest
    /// foot needs. Does nothing without a ground function.
    void follow_ground(const PoseInput& in, Pose& out) const;
    const Clip& need_clip(std::string_view name) const;
    /// Samples every frame of a clip from a function of the phase 0..1.
    Clip make_clip(std::string name, float length, bool loop, int frames, float cycle_length,
                   const std::function<void(float, PoseBuilder&)>& fn) const;

    std::string kind_;
    Skeleton skeleton_;
    std::vector<Clip> clips_;
    std::vector<Leg> legs_;
};

/// The rig of a kind ("deer", "human", "jeep", "truck", "tank", "helicopter", "jet", "turret"),
/// made on first use; nullptr for a kind without one.
const Rig* find_rig(std::string_view kind);
/// The names of every rig.
const std::vector<std::string>& rig_kinds();

/// The input of o's pose in role: its animator (its own, else the nearest ancestor's), the
/// animation time, its share of variety (from its id) and its world matrix; no ground.
PoseInput pose_input_of(const Object& o, std::string_view role);

/// A pose of the rig at the moment, with its model matrices; a convenience for callers that
/// want the bones in model space (the physics placing a ragdoll).
std::vector<Mat4> posed_bones(const Rig& rig, const PoseInput& in);

}  // namespace engine
