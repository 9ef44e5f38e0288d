#pragma once
// Skeletons, poses and clips: the data that animates a skinned model and that the physics
// turns into a ragdoll. Nothing here draws; the front-end skins meshes with the matrices.
//
// A bone runs from its head (the joint with its parent) to its tail. In the bone's own space
// +y points from head to tail and +x stays as close to the model's +x as the bone allows, so a
// leg or a neck swinging fore and aft turns about its own x axis. A pose holds, for each bone,
// a rotation and a translation relative to the bone's rest placement in its parent.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

/// What a bone is made from: where it lies at rest (model space, metres) and how its body part
/// behaves as a ragdoll.
struct BoneDef {
    std::string name;
    std::string parent;           // empty for the root bone (the first one)
    Vec3 head{0.0f};              // the joint, model space at rest
    Vec3 tail{0.0f, 0.1f, 0.0f};  // where the bone ends, model space at rest
    float radius = 0.08f;         // thickness of the body round the bone (ragdoll capsule), metres
    float swing = 35.0f;  // ragdoll joint: how far the bone swings off its rest direction, degrees
    float twist = 20.0f;  // ragdoll joint: how far it twists about itself, degrees
    float mass = 1.0f;    // share of the body's mass (relative to the other bones)
    bool ragdoll = true;  // false: no body of its own; it stays fixed to its parent bone
};

struct Bone {
    BoneDef def;
    int parent = -1;                    // index, -1 for the root
    float length = 0.0f;                // head to tail, metres
    Vec3 offset{0.0f};                  // head in the parent's bone space (the root's: model space)
    Quat rest{1.0f, 0.0f, 0.0f, 0.0f};  // rest rotation in the parent's bone space
    Mat4 bind{1.0f};                    // bone space to model space at rest
    Mat4 inverse_bind{1.0f};
};

/// A pose of one bone, relative to its rest placement.
struct BoneTransform {
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // applied in the bone's own space
    Vec3 translation{0.0f};                 // added to the head's offset, parent's bone space
};

/// One transform per bone, in the skeleton's order.
using Pose = std::vector<BoneTransform>;

class Skeleton {
  public:
    Skeleton() = default;
    /// Builds from definitions, parents before children. Throws std::invalid_argument for an
    /// unknown or later parent, a second root or a repeated name.
    Skeleton(std::string name, const std::vector<BoneDef>& defs);

    const std::string& name() const { return name_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::size_t size() const { return bones_.size(); }
    const Bone& bone(int i) const { return bones_[static_cast<std::size_t>(i)]; }
    /// Index of the bone of that name, or -1.
    int find(std::string_view name) const;
    /// The rest pose (every transform identity).
    Pose rest_pose() const { return Pose(bones_.size()); }

    /// Bone space to model space of every bone in pose (out is resized).
    void model_matrices(const Pose& pose, std::vector<Mat4>& out) const;
    /// The skinning palette: each model matrix times the bone's inverse bind matrix.
    void skin_matrices(const std::vector<Mat4>& model, std::vector<Mat4>& out) const;
    /// The local rotation (a pose's rotation) that gives bone i the model-space rotation want,
    /// its parent's model-space rotation being parent_model.
    Quat local_for(int i, Quat parent_model, Quat want) const;

  private:
    std::string name_;
    std::vector<Bone> bones_;
};

/// The bone-space basis of a bone from head to tail: +y along it, +x near the model's +x.
Quat bone_basis(Vec3 head, Vec3 tail);

/// Poses evenly spaced over a length of time.
struct Clip {
    std::string name;
    float length = 1.0f;  // seconds (a gait: one cycle, see cycle_length)
    bool loop = true;
    float cycle_length = 0.0f;  // a gait's ground covered per cycle, metres (0: not a gait)
    std::vector<Pose> frames;   // a loop's frames span [0, length); a one-shot's [0, length]

    /// The pose at time t, interpolated between frames (wrapped for a loop, held at the ends
    /// otherwise). out takes the skeleton's size from the frames.
    void sample(float t, Pose& out) const;
    /// The pose at a phase 0..1 of the clip.
    void sample_phase(float phase, Pose& out) const { sample(phase * length, out); }
};

/// Blends poses: out = a weighted mix (normalised rotation and translation averages).
class PoseMixer {
  public:
    explicit PoseMixer(std::size_t bones)
        : rot_(bones, Vec4(0.0f)), tr_(bones, Vec3(0.0f)), w_(bones, 0.0f) {}
    /// Adds p with weight w (only the bones where mask is above 0, scaled by it, when given).
    void add(const Pose& p, float w, const std::vector<float>* mask = nullptr);
    /// The mix; bones nothing was added to keep their rest placement.
    void finish(Pose& out) const;

  private:
    std::vector<Vec4> rot_;
    std::vector<Vec3> tr_;
    std::vector<float> w_;
};

/// Lays over onto base with weight w (per bone times mask, when given).
void overlay(Pose& base, const Pose& over, float w, const std::vector<float>* mask = nullptr);
/// Adds a pose on top of base: each rotation turned further by delta's, scaled by w.
void add_on(Pose& base, const Pose& delta, float w);

}  // namespace engine
