#pragma once
// Physics: colliders, rigid bodies, contacts, triggers and scene queries.
//
// Colliders and rigid bodies are components. A collider joins the world while it is enabled and
// its object is active; a collider on an object with an enabled Rigidbody (or on a descendant
// without a body of its own) is part of that body. A collider without a body follows its object:
// its pose is taken from the object before every step (and before the first query of a frame).
// A dynamic body writes its pose back to its object after every step; a kinematic body follows
// its object.
//
// The world steps from the runtime's physics hook (Physics::install()), one fixed step of
// Runtime::kFixedStep each. After a step, in this order:
//   1. new solid contacts: on_collision_enter on the components of both objects, once per new
//      touching pair (again only after the pair has separated). A pair counts when at least one
//      of the two colliders belongs to a Rigidbody, kinematic or not.
//   2. triggers (a trigger against any other collider, static ones included): on_trigger_enter
//      when a pair starts to overlap, on_trigger_stay on every step it overlaps (the entering
//      step too, after the enter), on_trigger_exit once it stops overlapping or one side leaves
//      the world (disabled or deactivated; a destroyed collider is named in no further call).
// Events are collected first and delivered after the simulation, to active, enabled components
// only. Stepping is deterministic: the same scene and inputs give the same poses bit for bit.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderSlot;  // the collider's place in the world (private to engine/physics)
struct BodySlot;      // the body's place in the world (private to engine/physics)
struct JointSlot;     // the joint's place in the world (private to engine/physics)
}  // namespace physics_detail

struct ContactPoint {
    Vec3 point{0.0f};         // world point between the two surfaces
    Vec3 normal{0.0f};        // world normal pointing from the other collider toward this one
    float separation = 0.0f;  // distance of the surfaces (negative: penetration), units
};

/// What a component receives in on_collision_enter: the other side and the touching points.
struct Collision {
    ObjectRef other;                 // the other collider's object
    Collider* collider = nullptr;    // the other collider (valid during the callback)
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or nullptr
    std::vector<ContactPoint> contacts;
};

/// Base of every collider shape. Fields: enabled (Component), "is_trigger", "center" (local
/// offset of the shape from its object, scaled with the object).
class Collider : public Component {
    ENGINE_COMPONENT(Collider)
  public:
    Collider();
    ~Collider() override;

    Vec3 center{0.0f};

    /// True for a trigger (reports overlaps, takes no part in the simulation).
    bool is_trigger() const { return trigger_; }
    /// Makes the collider a trigger or a solid collider (takes effect at once).
    void set_trigger(bool t);
    /// The body this collider belongs to (its object's, or the nearest ancestor's), or nullptr.
    Rigidbody* attached_rigidbody() const;
    /// Rebuilds the shape before the next step or query (after editing mesh or height data in
    /// place; plain field changes are picked up on their own).
    void refresh();

    static void describe(TypeBuilder<Collider>& t);

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    friend struct physics_detail::ColliderSlot;
    friend class PhysicsWorld;
    bool trigger_ = false;
    physics_detail::ColliderSlot* slot_ = nullptr;
};

/// A box of size (full extents, local units) around center.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)
  public:
    Vec3 size{1.0f};
    static void describe(TypeBuilder<BoxCollider>& t);
};

/// A sphere of radius around center.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
  public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);
};

/// A capsule of total height (end to end) and radius along axis direction (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

/// A triangle mesh (static; a convex hull of the vertices when on a moving body or convex).
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)
  public:
    std::vector<Vec3> vertices;  // local points
    std::vector<int> indices;    // three per triangle
    bool convex = false;
    /// Replaces the mesh data.
    void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
    static void describe(TypeBuilder<MeshCollider>& t);
};

/// A height field: width x depth samples (row by row along x, rows along z), each a local
/// height; the grid spans (0, 0) to ((width-1)*cell_size, (depth-1)*cell_size) from the object.
class TerrainCollider : public Collider {
    ENGINE_COMPONENT(TerrainCollider)
  public:
    int width = 0;
    int depth = 0;
    std::vector<float> heights;
    float cell_size = 1.0f;
    /// Replaces the grid (heights.size() must be width * depth).
    void set_heights(int width, int depth, std::vector<float> heights, float cell_size);
    static void describe(TypeBuilder<TerrainCollider>& t);
};

/// Constraint bits of a Rigidbody (combine with |).
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

/// Constraint bits as a field: reads an int, a constraint name, or a list of names.
struct ConstraintMask {
    int bits = 0;
    constexpr ConstraintMask(int b = 0) : bits(b) {}
    constexpr operator int() const { return bits; }
};

template <>
struct Codec<ConstraintMask> {
    static void read(const Data& d, ConstraintMask& v, LoadContext& ctx);
    static std::string write(ConstraintMask v);
};

enum class ForceMode {
    Force,           // newtons, over one step (mass matters)
    Impulse,         // instant change of momentum (mass matters)
    VelocityChange,  // instant change of velocity
    Acceleration,    // over one step, mass ignored
};

/// A rigid body made of the colliders of its object (and of descendants without a body).
/// Fields: "mass", "is_kinematic", "use_gravity", "constraints", "drag", "angular_drag".
/// Field changes take effect before the next step.
class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
  public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;
    bool is_kinematic = false;
    bool use_gravity = true;
    ConstraintMask constraints;
    float drag = 0.0f;
    float angular_drag = 0.05f;

    /// Sets is_kinematic (a kinematic body follows its object and pushes dynamic ones).
    void set_kinematic(bool k);
    /// Sets the constraint bits (RigidbodyConstraints).
    void set_constraints(int flags);
    /// Applies a force or an impulse through the centre of mass (world axes).
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Linear velocity, units per second (world axes).
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    /// Angular velocity, radians per second (world axes).
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 v);

    static void describe(TypeBuilder<Rigidbody>& t);

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    friend struct physics_detail::BodySlot;
    friend class PhysicsWorld;
    physics_detail::BodySlot* slot_ = nullptr;
    Vec3 pending_velocity_{0.0f};  // kept while the body is out of the world
    Vec3 pending_angular_{0.0f};
};

/// A ball-and-socket joint holding its object's Rigidbody to the Rigidbody of connected: the
/// two share the anchor point, and the twist axis may swing off its rest direction by at most
/// swing_limit and twist about itself by at most twist_limit (degrees). The rest is the pose
/// set by set_rest(), else the pose the two bodies are in when the joint takes hold. The joint
/// holds while both bodies are in the world and at least one of them is dynamic; the two
/// bodies never collide with each other. Field changes take effect when it next takes hold.
class Joint : public Component {
    ENGINE_COMPONENT(Joint)
  public:
    Joint();
    ~Joint() override;

    ObjectRef connected;          // the other body's object (it carries the Rigidbody)
    Vec3 anchor{0.0f};            // the shared point, this object's space
    Vec3 axis{0.0f, 1.0f, 0.0f};  // the twist axis, this object's space
    float swing_limit = 45.0f;    // degrees
    float twist_limit = 20.0f;    // degrees

    /// Centres the limits on a rest pose: this object's frame at position and rotation in the
    /// connected object's space (unscaled units).
    void set_rest(Vec3 position, Quat rotation);
    /// True while the joint holds its two bodies together.
    bool holding() const;

    static void describe(TypeBuilder<Joint>& t);

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    friend class PhysicsWorld;
    physics_detail::JointSlot* slot_ = nullptr;
    bool has_rest_ = false;
    Vec3 rest_position_{0.0f};
    Quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A scene query result. Pointers are valid until the world next changes (use within the frame).
struct RaycastHit {
    Collider* collider = nullptr;
    ObjectRef object;                // the collider's object
    Rigidbody* rigidbody = nullptr;  // the collider's body, or nullptr
    Vec3 point{0.0f};                // world point
    Vec3 normal{0.0f};               // world surface normal at the point
    float distance = 0.0f;           // from the query origin, units
};

class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Hangs the world's step into the runtime's physics hook (once per fixed step).
    static void install();
    /// One simulation step of dt seconds, then contact and trigger delivery (the hook runs it).
    static void step(float dt);
    /// Brings shapes, poses and memberships up to date with the objects now (steps and the
    /// first query of a frame do it on their own).
    static void sync_transforms();
    /// Drops every body and the world itself; colliders still enabled join a fresh world.
    static void reset();

    /// Nearest collider along the ray (dir need not be unit length) within max_distance whose
    /// object's layer is in mask; triggers only when hit_triggers.
    static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 dir, float max_distance = kInfinity,
                                             LayerMask mask = kAllLayers,
                                             bool hit_triggers = false);
    /// The same, blind to the colliders of ignore and of its descendants (a mover looking
    /// ahead past its own body).
    static std::optional<RaycastHit> raycast_ignoring(const Object& ignore, Vec3 origin, Vec3 dir,
                                                      float max_distance = kInfinity,
                                                      LayerMask mask = kAllLayers,
                                                      bool hit_triggers = false);
    /// Every collider along the ray, nearest first.
    static std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 dir,
                                               float max_distance = kInfinity,
                                               LayerMask mask = kAllLayers,
                                               bool hit_triggers = false);
    /// Nearest collider on the segment from a to b.
    static std::optional<RaycastHit> linecast(Vec3 a, Vec3 b, LayerMask mask = kAllLayers,
                                              bool hit_triggers = false);
    /// Nearest collider met by a sphere of radius swept from origin along dir (distance is how
    /// far the sphere's centre travelled).
    static std::optional<RaycastHit> sphere_cast(Vec3 origin, float radius, Vec3 dir,
                                                 float max_distance = kInfinity,
                                                 LayerMask mask = kAllLayers,
                                                 bool hit_triggers = false);
    /// Every collider overlapping a sphere.
    static std::vector<Collider*> overlap_sphere(Vec3 center, float radius,
                                                 LayerMask mask = kAllLayers,
                                                 bool hit_triggers = false);

    /// World gravity, units per second squared (default (0, -9.81, 0)).
    static Vec3 gravity();
    static void set_gravity(Vec3 g);
};

}  // namespace engine
