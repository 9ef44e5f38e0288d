#pragma once
// A ragdoll made from a skeleton: one body per bone, held to its parent bone by a joint.
//
// When created, the rig makes a child object for every bone of its skeleton that has a body of
// its own, named after the bone and placed at the middle of the bone at rest (its +y along the
// bone, so that the body's centre of mass is the bone's), with a kinematic Rigidbody (the
// body's mass shared by the bones' weights), a capsule round the bone (a disabled trigger, as an
// animated body's bones are) and a Joint at the bone's head to its parent bone. The bones sit on
// `layer`, the dead-body layer by default, so a fallen body is out of the guns' and the eyes'
// way. While the body lives, the bones' Rigidbodies and Joints stay off: they follow the body
// as plain objects and cost the physics nothing. pose_bones() puts them in the body's pose of
// the moment and into the world (still kinematic); turning them limp (dynamic, solid) is the
// caller's: the game's ragdoll switch does it, after pose_bones() and before push().
//
// Once limp, the rig watches the bodies: when every bone has come to rest, staying near one
// place for rest_seconds (or after max_seconds), the bones are kept where they lie and leave
// the physics again (a corpse).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

class Rig;

class RagdollRig : public Component {
    ENGINE_COMPONENT(RagdollRig)
  public:
    std::string skeleton = "deer";  // the rig the bones are made from (find_rig)
    std::string role;               // the rig's role, for the pose the bones start from
    float mass = 70.0f;             // the whole body, kilograms
    int layer = 2;                  // the bones' layer
    float rest_speed = 0.12f;       // metres per second, on average, below which a bone is at rest
    float rest_seconds = 0.6f;      // how long every bone must be at rest to settle
    float max_seconds = 4.0f;       // seconds of scaled time after which a limp body settles anyway

    /// The bones' objects, in the skeleton's order (bones without a body left out).
    const std::vector<ObjectRef>& bones() const { return bones_; }
    /// The skeleton index of each bone in bones().
    const std::vector<int>& bone_indices() const { return indices_; }
    /// The rig, or nullptr for an unknown skeleton name.
    const Rig* rig() const;

    /// Places every bone where the body's pose has it now (from the animator of the body this
    /// rig belongs to, as drawn; headless too) and brings the bones' bodies and joints into the
    /// world, kinematic until the caller turns them limp.
    void pose_bones();
    /// Pushes a limp body: impulse (newton seconds, world axes) at a world point, half of it on
    /// the bone nearest the point, the rest shared by all the bones by mass.
    void push(Vec3 point, Vec3 impulse);
    /// True once the bones have gone limp (and after they have settled).
    bool limp() const;
    /// True once the limp body has come to rest and is kept as it lies.
    bool settled() const { return settled_; }
    /// World matrices of every bone of the skeleton as the bodies lie (bone space, +y along the
    /// bone; bones without a body follow their parent bone rigidly). Empty when unknown.
    void world_bones(std::vector<Mat4>& out) const;

    static void describe(TypeBuilder<RagdollRig>& t);

  protected:
    void on_create() override;
    void on_fixed_update() override;

  private:
    void build();
    void settle();

    std::vector<ObjectRef> bones_;
    std::vector<int> indices_;
    bool awake_ = false;  // the bones' bodies are in the world
    bool settled_ = false;
    float limp_for_ = 0.0f;        // scaled seconds since the bones went limp
    float still_for_ = 0.0f;       // scaled seconds every bone has been at rest
    std::vector<Vec3> smoothed_;   // where each bone is, its trembling smoothed away
    std::vector<Vec3> rest_from_;  // where each bone was (smoothed) when the still time began
};

}  // namespace engine
