#pragma once
// Private to engine/physics (and its tests and benchmark): the Bullet world behind the
// components.
//
// Every enabled collider has a ColliderSlot holding its built shape. A slot sits in one Entry,
// a Bullet collision object: either its own (a collider without a body, or a trigger) or the
// compound of a Rigidbody's Entry (the solid colliders of the body's object and of descendants
// without a body of their own). Removals happen at once; additions and membership changes wait
// for the next prepare() (each step and the first query of a frame), which also brings shapes,
// body settings and poses up to date with the objects.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics.hpp"

namespace engine {

namespace physics_detail {

struct BodySlot;

/// What a shape was built from; a change rebuilds it.
struct ShapeKey {
    int kind = 0;
    Vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 0;
    Vec3 scale{1.0f};
    Vec3 center{0.0f};
    size_t data_size = 0;
    unsigned version = 0;
    bool hull = false;
    bool operator==(const ShapeKey&) const = default;
};

// Query flags kept in each broadphase proxy's filter mask (the filter group holds the layer
// bits), so that a query can reject an entry without leaving the proxy. The pair filter of the
// simulation does not use Bullet's groups and masks.
constexpr int kQueryHittable = 1;  // has a shape to hit
constexpr int kQueryTrigger = 2;

struct Entry {
    std::unique_ptr<btCollisionObject> object;      // a btRigidBody for a body
    std::unique_ptr<btCompoundShape> compound;      // bodies only
    std::unique_ptr<btCollisionShape> placeholder;  // a body without solid colliders
    BodySlot* body = nullptr;                       // set for a body's entry
    ColliderSlot* single = nullptr;                 // set for a collider's own entry
    std::vector<ColliderSlot*> members;             // a body's compound children, in order
    bool trigger = false;
    bool in_world = false;
    bool listens = false;  // a component on a collider's object listens for solid contacts
    int query_group = 0;   // layer bits of the collider(s)
    int query_flags = 0;
    Id object_id = 0;           // the object owning the entry
    BodySlot* owner = nullptr;  // the body a trigger entry's collider is attached to, if any
    Vec3 pose_position{0.0f};   // the object pose last taken or written
    Quat pose_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool pose_known = false;

    /// The collider at a compound child index (or the only one).
    ColliderSlot* collider_at(int index) const;
};

/// A triangle tree read back from the content cache, living in the bytes it was read into.
struct KeptBvh {
    void* bytes = nullptr;
    btQuantizedBvh* bvh = nullptr;
    struct Free {
        void operator()(KeptBvh* k) const;
    };
};

/// A built shape and the data it points into (kept together: Bullet keeps raw pointers).
struct ShapeData {
    // The data first: members go in reverse order, and the shape points into the data.
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::vector<float> heights;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<KeptBvh, KeptBvh::Free> kept_bvh;  // the tree of a mesh, when read back
    std::unique_ptr<btCollisionShape> shape;           // nullptr when the data makes no shape
    btTransform offset = btTransform::getIdentity();   // shape frame in the object's frame
    ShapeKey key;
};

/// The triangle mesh shape of d's mesh: its tree read back from the content cache when this
/// build made it for the same triangles before, else built (and kept there for next time).
std::unique_ptr<btBvhTriangleMeshShape> make_triangle_tree(ShapeData& d);

struct ColliderSlot {
    Collider* collider = nullptr;
    ShapeData data;
    bool built = false;
    Entry* entry = nullptr;        // where the slot sits now (nullptr: not placed)
    std::unique_ptr<Entry> own;    // its own entry, when not in a body
    BodySlot* attached = nullptr;  // the body it belongs to (a trigger's too)
    btTransform relative = btTransform::getIdentity();  // its object in the body's frame
    unsigned version = 0;  // bumped by refresh(), set_mesh(), set_heights()
};

struct BodySlot {
    Rigidbody* rigidbody = nullptr;
    Entry entry;
    btRigidBody* body() const { return static_cast<btRigidBody*>(entry.object.get()); }
    bool needs_rebuild = true;
    bool fresh = true;  // the velocity kept while out of the world is still to be applied
    // the settings last applied to Bullet
    float mass = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    int constraints = -1;
    float drag = -1.0f;
    float angular_drag = -1.0f;
    int depth = 0;
};

struct JointSlot {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;  // while it holds
    btRigidBody* a = nullptr;                       // the two bodies it holds (while it holds)
    btRigidBody* b = nullptr;
};

}  // namespace physics_detail

class PhysicsWorld {
  public:
    static PhysicsWorld& get();

    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    /// Removal from a destructor: touches no other object or component (they may be gone).
    void drop_collider(Collider& c);
    void add_body(Rigidbody& rb);
    void remove_body(Rigidbody& rb);
    void add_joint(Joint& j);
    void remove_joint(Joint& j);
    /// Lets go of the joint's bodies (it takes hold again at the next prepare, if it should).
    void release(physics_detail::JointSlot& j);
    void mark_dirty() { dirty_ = true; }
    /// Shape changes of one collider (set_trigger, refresh).
    void collider_changed(Collider& c);

    /// Brings the world up to date with the objects (structure, shapes, settings, poses).
    void prepare();
    /// prepare() unless already done in this frame with nothing changed since.
    void prepare_for_query();
    void step(float dt);
    void reset();

    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g);

    /// The Bullet world (created on demand).
    btDiscreteDynamicsWorld& bullet();
    bool has_world() const { return world_ != nullptr; }
    /// The collider behind a hit on a collision object (with a compound child index).
    static Collider* collider_of(const btCollisionObject* o, int child_index);
    /// The enabled body a collider belongs to (its object's or the nearest ancestor's).
    static physics_detail::BodySlot* find_body(const Collider& c);
    /// The body of rb with its settings applied (nullptr while rb is out of the world).
    btRigidBody* ready_body(Rigidbody& rb);
    /// The Bullet body of rb as it is now, or nullptr.
    static btRigidBody* body_of(const Rigidbody& rb);

  private:
    PhysicsWorld() = default;
    struct Bullet;

    void destroy_world_if_empty();
    void resolve_structure();
    physics_detail::ShapeData build_shape(const Collider& c, bool hull) const;
    physics_detail::ShapeKey shape_key(const Collider& c, bool hull) const;
    void place(physics_detail::ColliderSlot& s, physics_detail::BodySlot* body);
    void unplace(physics_detail::ColliderSlot& s, bool rebuild_now);
    void rebuild_body(physics_detail::BodySlot& b);
    void apply_settings(physics_detail::BodySlot& b);
    void sync_shapes();
    void sync_poses();
    /// Keeps each entry's listens flag up to date; an entry whose flag changes has its pairs
    /// looked at again.
    void sync_listeners();
    void add_to_world(physics_detail::Entry& e);
    void remove_from_world(physics_detail::Entry& e);
    /// Updates the layer bits and flags that queries read from the broadphase.
    static void set_query(physics_detail::Entry& e, int group, int flags);
    void write_back();
    void deliver_contacts();
    /// Makes each joint hold or let go as its bodies' states ask (after the bodies are set).
    void sync_joints();

    std::vector<std::unique_ptr<physics_detail::JointSlot>> joints_;
    std::unique_ptr<Bullet> bt_;
    btDiscreteDynamicsWorld* world_ = nullptr;
    std::vector<std::unique_ptr<physics_detail::ColliderSlot>> colliders_;
    std::vector<std::unique_ptr<physics_detail::BodySlot>> bodies_;
    bool dirty_ = false;
    std::vector<physics_detail::ShapeData> graveyard_;  // replaced shapes, freed after rebuilds
    long synced_frame_ = -1;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};

    struct PairKey {
        Id a = 0, b = 0;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const { return std::hash<Id>()(k.a * 31 + k.b); }
    };
    std::vector<PairKey> touching_;     // solid pairs touching after the last step (in order)
    std::vector<PairKey> overlapping_;  // trigger pairs overlapping after the last step
};

}  // namespace engine
