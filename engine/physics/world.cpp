// The Bullet world behind colliders and rigid bodies.
//
//   1. conversions and the pair filter
//   2. the world's lifetime; adding and removing colliders and bodies
//   3. structure: which entry holds which collider; compound rebuilds
//   4. shapes
//   5. body settings and poses
//   6. the step: simulation, write-back, contacts and triggers
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;
using physics_detail::Entry;
using physics_detail::ShapeData;
using physics_detail::ShapeKey;

namespace {

// --- 1. conversions and the pair filter ------------------------------------------------------

btVector3 bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
// The component orders differ: Bullet's constructor takes x, y, z, w, while Quat's takes w first,
// as in quat() below. Mixing them up still compiles and gives a wrong rotation.
btQuaternion bt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
// Bullet transforms hold a rotation and a position but no scale, so an object's scale goes into
// its shape instead, through shape_key and build_shape.
btTransform pose(Vec3 p, Quat r) {
    return btTransform(bt(r), bt(p));
}

// A solid contact starts when the surfaces come this close (units); once started it lasts while
// Bullet keeps the contact (up to its breaking distance), so a resting body does not flicker.
constexpr float kTouchDistance = 0.005f;

Entry* entry_of(const btCollisionObject* o) {
    // Set in add_body and place. The address must stay put while the Bullet object lives: an entry
    // sits in its collider's or body's slot, held by a unique_ptr, so growth of the slot vectors
    // does not move it.
    return static_cast<Entry*>(o->getUserPointer());
}

BodySlot* body_side(const Entry& e) {
    // The body an entry belongs to: its own for a body's entry, otherwise the one found at or
    // above the collider's object, as for a trigger under a body. Null when there is no body
    // there.
    return e.body ? e.body : e.owner;
}

// Which pairs Bullet looks at closely: a trigger against anything, solids when a body takes
// part; never two parts of one body, nor two colliders of one object. A kinematic body against
// a collider without a body is looked at only when a side listens for contacts: neither moves
// the other, so the narrow phase would find contacts nobody hears (a walking herd on the
// ground). Two kinematic bodies stay: a bullet model reports meeting its target.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = entry_of(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Entry* b = entry_of(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b || a->object_id == b->object_id) return false;
        // A body without members carries just its placeholder sphere, which must not touch
        // anything.
        if ((a->body && a->members.empty()) || (b->body && b->members.empty())) return false;
        BodySlot* ba = body_side(*a);
        // Catches a body's triggers against its own solid parts, which are separate Bullet objects
        // and may sit on different objects of the hierarchy.
        if (ba && ba == body_side(*b)) return false;
        // Comes before the tests on bodies, so a trigger pair is kept even when neither side has a
        // body.
        if (a->trigger || b->trigger) return true;
        if (!a->body && !b->body) return false;
        const BodySlot* moving = a->body ? a->body : b->body;
        const bool against_static = !a->body || !b->body;
        // Reads the body's kinematic flag and both listening flags at the moment the pair forms. A
        // change to any of them therefore needs the entry taken out of the world and put back, as
        // apply_settings and sync_listeners do.
        if (against_static && moving->kinematic && !a->listens && !b->listens) return false;
        return true;
    }
};

bool listens_for_contacts(const ColliderSlot& s) {
    // Asks the whole object rather than the collider, because the callback is received by the
    // components beside it.
    return (s.collider->object().component_callbacks() & kOnCollisionEnter) != 0;
}

bool members_listen(const Entry& e) {
    return std::any_of(e.members.begin(), e.members.end(),
                       [](const ColliderSlot* s) { return listens_for_contacts(*s); });
}

int object_depth(const Object& o) {
    int d = 0;
    for (Object* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Bullet's damping is a fraction lost per second; drag here slows by 1 / (1 + drag * step)
// each fixed step.
float damping_of(float drag) {
    // Bullet multiplies velocity by (1 - damping) to the power of the step time, so the wanted
    // factor per step is raised to 1 / step to undo that. With drag 1 and a step of 0.02 s, one
    // step keeps 1 / 1.02 = 0.980 of the speed, and the damping is 1 - 0.980^50, about 0.63. Zero
    // or negative drag gives none.
    if (drag <= 0.0f) return 0.0f;
    const float per_step = 1.0f / (1.0f + drag * Runtime::kFixedStep);
    return 1.0f - std::pow(per_step, 1.0f / Runtime::kFixedStep);
}

Collider* live_collider(Id id) {
    // A lookup that finds nothing gives null, which dynamic_cast passes on. This lets contact
    // pairs be remembered by id and checked later, instead of holding pointers to colliders that
    // may be gone.
    return dynamic_cast<Collider*>(
        static_cast<Component*>(handles::lookup(id, handles::Kind::Component)));
}

// Calls fn on every active, enabled component of o (as it is when each call comes).
template <class Fn>
void send_to(Object& o, const char* callback, Fn fn) {
    // The ids are copied first because a callback may add or remove components, which would upset
    // a loop over the live list. Each id is then looked up again just before its call, so one
    // removed by an earlier callback is skipped.
    std::vector<Id> ids;
    ids.reserve(o.components().size());
    for (auto& c : o.components()) ids.push_back(c->id());
    for (Id id : ids) {
        auto* c = static_cast<Component*>(handles::lookup(id, handles::Kind::Component));
        if (!c || !c->created() || !c->is_active_and_enabled()) continue;
        runtime().guarded(*c, callback, [&] { fn(*c); });
    }
}

}  // namespace

ColliderSlot* Entry::collider_at(int index) const {
    // The index is ignored for a lone collider, since a mesh or terrain contact carries a triangle
    // index there. For a body it is the compound's child number, which matches members because
    // rebuild_body adds the shapes in that order. An index out of range falls back to the first
    // member, and a body without members gives null.
    if (single) return single;
    if (index >= 0 && index < static_cast<int>(members.size())) return members[index];
    return members.empty() ? nullptr : members.front();
}

struct PhysicsWorld::Bullet {
    // The order of these members matters. The world is built from pointers to the others, so it is
    // declared last and destroyed first, while the dispatcher, broadphase and solver still exist.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// --- 2. lifetime, adding and removing ----------------------------------------------------------

PhysicsWorld& PhysicsWorld::get() {
    // Never destroyed: components may be torn down after static destructors have run.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    // The world is made at first need. Gravity is kept in gravity_ apart from it, so a value set
    // earlier, or before the world was last dropped, is applied to the new one.
    if (!world_) {
        bt_ = std::make_unique<Bullet>();
        world_ = &bt_->world;
        // This callback replaces Bullet's own group and mask test for pairs, which leaves those
        // two proxy fields free to carry the query data.
        world_->getPairCache()->setOverlapFilterCallback(&bt_->filter);
        world_->setGravity(bt(gravity_));
    }
    return *world_;
}

// An empty world is dropped, so that the next scene starts from a fresh broadphase and solver:
// the same scene then steps to the same poses, bit for bit.
void PhysicsWorld::destroy_world_if_empty() {
    if (!colliders_.empty() || !bodies_.empty() || !world_) return;
    // world_ points into bt_, so it is cleared along with it; left set, it would dangle and
    // has_world() and bullet() could not tell.
    world_ = nullptr;
    bt_.reset();
}

void PhysicsWorld::set_gravity(Vec3 g) {
    gravity_ = g;
    if (world_) world_->setGravity(bt(g));
}

void PhysicsWorld::add_to_world(Entry& e) {
    // Entering or leaving twice is harmless. Adding gives the object a new broadphase proxy, so
    // its pairs go through PairFilter afresh; code that changes what the filter reads relies on
    // that.
    if (e.in_world) return;
    if (e.body)
        bullet().addRigidBody(static_cast<btRigidBody*>(e.object.get()), e.query_group,
                              e.query_flags);
    else
        bullet().addCollisionObject(e.object.get(), e.query_group, e.query_flags);
    // Nothing sleeps: a body resting on a collider that is moved by its object must notice.
    e.object->forceActivationState(DISABLE_DEACTIVATION);
    e.in_world = true;
}

void PhysicsWorld::set_query(Entry& e, int group, int flags) {
    // The values are kept on the entry as well, so that they survive leaving the world and are
    // passed in again on the way back. An object already in the world has its proxy patched in
    // place; it need not be added again, because PairFilter does not read these fields.
    e.query_group = group;
    e.query_flags = flags;
    if (btBroadphaseProxy* p = e.in_world ? e.object->getBroadphaseHandle() : nullptr) {
        p->m_collisionFilterGroup = group;
        p->m_collisionFilterMask = flags;
    }
}

void PhysicsWorld::remove_from_world(Entry& e) {
    if (!e.in_world) return;
    // Bullet keeps rigid bodies in a list of their own too, so an entry must leave by the call
    // that matches the way it came in.
    if (e.body)
        world_->removeRigidBody(static_cast<btRigidBody*>(e.object.get()));
    else
        world_->removeCollisionObject(e.object.get());
    e.in_world = false;
}

void PhysicsWorld::add_collider(Collider& c) {
    // Registers a slot and nothing more. The shape and the Bullet object are made by
    // resolve_structure at the next prepare, when the bodies above the collider are known.
    if (c.slot_) return;
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    c.slot_ = s.get();
    colliders_.push_back(std::move(s));
    dirty_ = true;
}

void PhysicsWorld::remove_collider(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // The body is rebuilt at once because its compound holds a plain pointer to this collider's
    // shape, and the slot that owns the shape is erased just below.
    unplace(*s, true);
    c.slot_ = nullptr;
    colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(),
                                  [s](const auto& p) { return p.get() == s; }));
    destroy_world_if_empty();
}

void PhysicsWorld::drop_collider(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Differs from remove_collider in not rebuilding the body here. An entry other than the
    // collider's own is that of the body it is part of.
    if (s->entry && s->entry != s->own.get()) {
        // The body leaves the world until its next rebuild drops the part for good.
        Entry& e = *s->entry;
        // The compound still refers to the shape that goes away with the slot, so the body must
        // not be tested or simulated until rebuild_body has made a new compound. dirty_ makes the
        // next query or step do that first.
        remove_from_world(e);
        e.members.erase(std::remove(e.members.begin(), e.members.end(), s), e.members.end());
        e.body->needs_rebuild = true;
        dirty_ = true;
        s->entry = nullptr;
    } else {
        unplace(*s, false);
    }
    c.slot_ = nullptr;
    colliders_.erase(std::find_if(colliders_.begin(), colliders_.end(),
                                  [s](const auto& p) { return p.get() == s; }));
    destroy_world_if_empty();
}

void PhysicsWorld::collider_changed(Collider& c) {
    if (!c.slot_) return;
    // Takes the collider out and leaves it to be placed again at the next resolve. Its shape data
    // stays in the slot, and place() builds a new shape just when the key differs.
    unplace(*c.slot_, true);
    dirty_ = true;
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.slot_) return;
    auto b = std::make_unique<BodySlot>();
    b->rigidbody = &rb;
    rb.slot_ = b.get();
    Entry& e = b->entry;
    e.body = b.get();
    e.object_id = rb.object().id();
    // A Bullet body needs a shape even while it has no colliders, so a small sphere stands in.
    // PairFilter and the query flags of an empty body keep it from being touched or hit.
    e.placeholder = std::make_unique<btSphereShape>(0.05f);
    // The mass starts at zero; apply_settings sets the real mass and inertia when the body is
    // first rebuilt.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.placeholder.get());
    auto* body = new btRigidBody(info);
    e.object.reset(body);
    body->setUserPointer(&e);
    // Gravity is set body by body in apply_settings, following use_gravity. Without this flag
    // Bullet would apply the world's gravity whenever the body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const btTransform t = pose(rb.object().position(), rb.object().rotation());
    body->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the difference between these two transforms.
    // Starting them equal avoids a false burst of speed from the origin.
    body->setInterpolationWorldTransform(t);
    e.pose_position = rb.object().position();
    e.pose_rotation = rb.object().rotation();
    e.pose_known = true;
    bodies_.push_back(std::move(b));
    dirty_ = true;
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodySlot* b = rb.slot_;
    if (!b) return;
    // The motion survives a disable and comes back with the next enable.
    if (!b->fresh) {
        // A fresh body has not yet received its pending velocities, which rebuild_body hands over,
        // so reading Bullet's values in that case would overwrite them with zeros.
        rb.pending_velocity_ = vec(b->body()->getLinearVelocity());
        rb.pending_angular_ = vec(b->body()->getAngularVelocity());
    }
    for (auto& j : joints_)
        if (j->a == b->body() || j->b == b->body()) release(*j);
    remove_from_world(b->entry);
    // Clears the three ways a collider can point at this body. Colliders that were part of it are
    // left without an entry, so the next resolve places them again, under a body further up or on
    // their own.
    for (auto& s : colliders_) {
        if (s->entry == &b->entry) s->entry = nullptr;
        if (s->attached == b) s->attached = nullptr;
        if (s->own && s->own->owner == b) s->own->owner = nullptr;
    }
    rb.slot_ = nullptr;
    bodies_.erase(
        std::find_if(bodies_.begin(), bodies_.end(), [b](const auto& p) { return p.get() == b; }));
    dirty_ = true;
    destroy_world_if_empty();
}

void PhysicsWorld::add_joint(Joint& j) {
    if (j.slot_) return;
    auto s = std::make_unique<physics_detail::JointSlot>();
    s->joint = &j;
    // The Bullet constraint comes later, from sync_joints, once both bodies are in the world.
    j.slot_ = s.get();
    joints_.push_back(std::move(s));
}

void PhysicsWorld::remove_joint(Joint& j) {
    physics_detail::JointSlot* s = j.slot_;
    if (!s) return;
    release(*s);
    j.slot_ = nullptr;
    joints_.erase(
        std::find_if(joints_.begin(), joints_.end(), [s](const auto& p) { return p.get() == s; }));
}

void PhysicsWorld::release(physics_detail::JointSlot& j) {
    if (!j.constraint) return;
    // Still in the world: the bodies outlive their joints (a body going releases them first).
    if (world_) world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
    // Clearing both ends keeps sync_joints and remove_body from matching this slot against bodies
    // it no longer joins.
    j.a = j.b = nullptr;
}

void PhysicsWorld::reset() {
    // The components are listed first because removal shrinks the very vectors being read.
    std::vector<Rigidbody*> rbs;
    std::vector<Collider*> cs;
    for (auto& b : bodies_) rbs.push_back(b->rigidbody);
    for (auto& s : colliders_) cs.push_back(s->collider);
    // Bodies go before colliders. remove_body detaches its parts, so removing the colliders
    // afterwards does not rebuild a compound for each one. Velocities are kept on the Rigidbody
    // and return when the bodies are added again.
    for (Rigidbody* rb : rbs) remove_body(*rb);
    for (Collider* c : cs) remove_collider(*c);
    world_ = nullptr;
    bt_.reset();
    // With the remembered pairs gone, things still in contact after the reset count as new and are
    // announced again, and no exit events are sent for the old overlaps.
    touching_.clear();
    overlapping_.clear();
    for (Collider* c : cs) add_collider(*c);
    for (Rigidbody* rb : rbs) add_body(*rb);
}

BodySlot* PhysicsWorld::find_body(const Collider& c) {
    // The nearest body wins, starting with the collider's own object. A Rigidbody without a slot,
    // which is one not registered here, is passed over and the search goes on upwards.
    for (Object* o = &c.object(); o; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->slot_) return rb->slot_;
    return nullptr;
}

Collider* PhysicsWorld::collider_of(const btCollisionObject* o, int child_index) {
    const Entry* e = entry_of(o);
    if (!e) return nullptr;
    ColliderSlot* s = e->collider_at(child_index);
    return s ? s->collider : nullptr;
}

btRigidBody* PhysicsWorld::body_of(const Rigidbody& rb) {
    return rb.slot_ ? rb.slot_->body() : nullptr;
}

btRigidBody* PhysicsWorld::ready_body(Rigidbody& rb) {
    if (!rb.slot_) return nullptr;
    // Resolving first puts a newly added body into its built state, with its shape, mass and
    // pending velocities, so that a caller's change is not overwritten by the first rebuild.
    resolve_structure();
    apply_settings(*rb.slot_);
    // Resolving has rebuilt the bodies that used the replaced shapes, so nothing refers to them
    // now.
    graveyard_.clear();
    return rb.slot_->body();
}

// --- 3. structure -------------------------------------------------------------------------------

void PhysicsWorld::unplace(ColliderSlot& s, bool rebuild_now) {
    if (!s.entry) return;
    // A collider with a Bullet object of its own can drop it straight away, after taking it out of
    // the world. One that is part of a body shares the body's entry, so the body has to be rebuilt
    // without it.
    if (s.entry == s.own.get()) {
        remove_from_world(*s.own);
        s.own.reset();
        s.entry = nullptr;
        return;
    }
    BodySlot* b = s.entry->body;
    s.entry = nullptr;
    b->needs_rebuild = true;
    // With rebuild_now false the caller must see to the rebuild before the collider's shape is
    // freed. resolve_structure does so at its end, which spares a body several rebuilds in one
    // pass.
    if (rebuild_now) rebuild_body(*b);
}

void PhysicsWorld::place(ColliderSlot& s, BodySlot* body) {
    // Bullet's triangle trees are for objects that do not move, so a mesh that is part of a body
    // is built as a convex hull.
    const bool hull = body != nullptr;
    if (!s.built || !(shape_key(*s.collider, hull) == s.data.key)) {
        // The old shape may still be in use by a body's compound, so it is parked in the graveyard
        // until the bodies have been rebuilt, not freed here.
        graveyard_.push_back(std::move(s.data));
        s.data = build_shape(*s.collider, hull);
        s.built = true;
    }
    if (body) {
        s.entry = &body->entry;
        // Just marks the body. However many colliders join it in this pass, resolve_structure
        // rebuilds it once afterwards.
        body->needs_rebuild = true;
        return;
    }
    Object& o = s.collider->object();
    auto e = std::make_unique<Entry>();
    e->single = &s;
    e->trigger = s.collider->is_trigger();
    e->object_id = o.id();
    // Kept so that PairFilter can tell that this collider belongs to a body although it is a
    // separate Bullet object.
    e->owner = s.attached;
    e->listens = listens_for_contacts(s);
    auto* co = new btCollisionObject();
    e->object.reset(co);
    co->setUserPointer(e.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger still gets contact points, which deliver_contacts reads, but the solver does not
    // push anything with them.
    if (e->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    co->setCollisionFlags(flags);
    e->pose_position = o.position();
    e->pose_rotation = o.rotation();
    e->pose_known = true;
    // The shape's centre can lie away from the object's origin, so its offset is applied in the
    // object's own axes, after the pose.
    co->setWorldTransform(pose(e->pose_position, e->pose_rotation) * s.data.offset);
    set_query(*e, static_cast<int>(layer_bit(o.layer()).bits()),
              (s.data.shape ? physics_detail::kQueryHittable : 0) |
                  (e->trigger ? physics_detail::kQueryTrigger : 0));
    s.own = std::move(e);
    s.entry = s.own.get();
    // A collider whose data yields no shape, such as a mesh without valid triangles, has an entry
    // but stays out of the world. sync_shapes adds it once a later change gives it a shape.
    if (s.data.shape) {
        co->setCollisionShape(s.data.shape.get());
        add_to_world(*s.own);
    }
}

void PhysicsWorld::resolve_structure() {
    if (!dirty_) return;
    dirty_ = false;
    for (auto& s : colliders_) {
        BodySlot* attached = find_body(*s->collider);
        // A trigger keeps a Bullet object of its own even below a body, because the no-response
        // flag applies to a whole Bullet object and would make the body's solid parts pass through
        // things too.
        BodySlot* target = s->collider->is_trigger() ? nullptr : attached;
        // A collider already where it belongs is left alone. For one with its own object, the
        // trigger flag and the owner must match as well, since both were fixed when the entry was
        // made and PairFilter reads them.
        const bool right = s->entry && (target ? s->entry == &target->entry
                                               : s->entry == s->own.get() &&
                                                     s->own->trigger == s->collider->is_trigger() &&
                                                     s->own->owner == attached);
        s->attached = attached;
        if (right) continue;
        unplace(*s, false);
        place(*s, target);
    }
    // Runs after all the colliders are placed, so each rebuild sees the final set of parts.
    for (auto& b : bodies_)
        if (b->needs_rebuild) rebuild_body(*b);
}

void PhysicsWorld::rebuild_body(BodySlot& b) {
    Entry& e = b.entry;
    btRigidBody* body = b.body();
    // The body leaves the world while its shape changes. Adding it back at the end drops pairs
    // found with the old shape and filters them again with the new members.
    remove_from_world(e);
    Object& root = b.rigidbody->object();
    e.members.clear();
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {  // depth first, components in order
        Object* o = stack.back();
        stack.pop_back();
        for (Collider* c : o->get_components<Collider>())
            if (c->slot_ && c->slot_->entry == &e && c->slot_->data.shape)
                e.members.push_back(c->slot_);
        const auto& kids = o->children();
        // Children are pushed last to first, so the first one is popped first. The members then
        // come in hierarchy order, which keeps the child numbers and the simulation repeatable.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (Object* k = it->get()) stack.push_back(k);
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(e.members.size()));
    const btTransform root_inverse = pose(root.position(), root.rotation()).inverse();
    int layers = 0;
    for (ColliderSlot* s : e.members) {
        Object& o = s->collider->object();
        layers |= static_cast<int>(layer_bit(o.layer()).bits());
        // A collider on the body's own object gets an exact identity; multiplying the pose by its
        // inverse would leave small rounding errors.
        s->relative = &o == &root ? btTransform::getIdentity()
                                  : root_inverse * pose(o.position(), o.rotation());
        // The compound keeps plain pointers to the shapes, which stay owned by the collider slots.
        // That is why a slot or its shape data may not go before the body is rebuilt.
        compound->addChildShape(s->relative * s->data.offset, s->data.shape.get());
    }
    // The body is switched to the new shape before the old compound is replaced two lines down, so
    // it does not point at freed memory in between.
    body->setCollisionShape(e.members.empty() ? static_cast<btCollisionShape*>(e.placeholder.get())
                                              : compound.get());
    e.compound = std::move(compound);
    e.listens = members_listen(e);
    set_query(e, layers, e.members.empty() ? 0 : physics_detail::kQueryHittable);
    b.needs_rebuild = false;
    // No real mass equals -1, since apply_settings raises masses to at least 1e-4, so the call
    // below is sure to compute the mass properties again.
    b.mass = -1.0f;  // inertia follows the new shape
    apply_settings(b);
    if (b.fresh) {
        b.fresh = false;
        Rigidbody& rb = *b.rigidbody;
        // Handed over after apply_settings, which has set the factors from the constraints by now;
        // multiplying by them keeps a frozen axis from starting with speed.
        body->setLinearVelocity(bt(rb.pending_velocity_) * body->getLinearFactor());
        body->setAngularVelocity(bt(rb.pending_angular_) * body->getAngularFactor());
        rb.pending_velocity_ = rb.pending_angular_ = Vec3(0.0f);
    }
    add_to_world(e);
    world_->updateSingleAabb(body);
}

// --- 4. shapes ------------------------------------------------------------------------------

ShapeKey PhysicsWorld::shape_key(const Collider& c, bool hull) const {
    // The key sums up what a shape is built from. place and sync_shapes compare it with the key of
    // the built shape, so a change that leaves the key equal does not rebuild anything.
    ShapeKey k;
    k.scale = c.object().lossy_scale();
    k.center = c.center;
    // Two keys with different versions differ even if the rest is equal, which covers changes to a
    // collider's data that the sizes below do not show.
    k.version = c.slot_ ? c.slot_->version : 0;
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        k.kind = 1;
        k.size = b->size;
    } else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        k.kind = 2;
        k.radius = s->radius;
    } else if (auto* p = dynamic_cast<const CapsuleCollider*>(&c)) {
        k.kind = 3;
        k.radius = p->radius;
        k.height = p->height;
        k.direction = p->direction;
    } else if (auto* m = dynamic_cast<const MeshCollider*>(&c)) {
        k.kind = 4;
        // Counts alone go into this number, not the contents: 8 vertices and 36 indices give 8 *
        // 7919 + 36 = 63388, whatever their values. Comparing the data itself at each prepare
        // would be costly for a large mesh.
        k.data_size = m->vertices.size() * 7919 + m->indices.size();
        // Part of the key because the same mesh needs another shape when it joins or leaves a
        // body.
        k.hull = hull || m->convex;
    } else if (auto* t = dynamic_cast<const TerrainCollider*>(&c)) {
        k.kind = 5;
        k.size = Vec3(static_cast<float>(t->width), static_cast<float>(t->depth), 0.0f);
        k.radius = t->cell_size;
        k.data_size = t->heights.size();
    }
    return k;
}

ShapeData PhysicsWorld::build_shape(const Collider& c, bool hull) const {
    ShapeData d;
    d.key = shape_key(c, hull);
    const Vec3 scale = d.key.scale;
    // Sizes use the absolute scale, while the centre offset and mesh vertices keep its sign. With
    // an x scale of -2, a box of width 1 centred at x = 1 becomes 2 wide and moves to x = -2.
    const Vec3 s = glm::abs(scale);
    Vec3 offset = c.center * scale;
    constexpr float kTiny = 1e-4f;
    switch (d.key.kind) {
        case 1: {
            // Bullet wants half extents: a size of 2 at scale 3 gives 3. The lower bound keeps a
            // flat or zero-sized box from becoming degenerate.
            const Vec3 half = glm::max(glm::abs(d.key.size * s) * 0.5f, Vec3(kTiny));
            d.shape = std::make_unique<btBoxShape>(bt(half));
            break;
        }
        case 2: {
            // A sphere cannot be stretched, so the largest axis of the scale decides: radius 0.5
            // at scale (1, 2, 1) becomes 1.
            const float r = std::max(std::abs(d.key.radius) * std::max({s.x, s.y, s.z}), kTiny);
            d.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case 3: {
            const int axis = std::clamp(d.key.direction, 0, 2);
            const float axial = s[axis];
            // The greater scale of the two axes across the capsule sets its radius, since its
            // section has to stay round.
            const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float r = std::max(std::abs(d.key.radius) * radial, kTiny);
            // The collider's height includes both caps, while Bullet's is the distance between the
            // cap centres. A height of 2 with radius 0.5 gives 1, and a height below the diameter
            // gives 0, which is a sphere.
            const float h = std::max(std::abs(d.key.height) * axial - 2.0f * r, 0.0f);
            if (axis == 0)
                d.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 2)
                d.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                d.shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case 4: {
            auto& m = static_cast<const MeshCollider&>(c);
            for (const Vec3& v : m.vertices) {
                // The scale is baked into the vertices, with its sign, so a mirrored object gets a
                // mirrored mesh and the shape needs no scaling of its own.
                d.vertices.push_back(v.x * scale.x);
                d.vertices.push_back(v.y * scale.y);
                d.vertices.push_back(v.z * scale.z);
            }
            const int nv = static_cast<int>(m.vertices.size());
            if (d.key.hull) {
                // Leaving without a shape is allowed here and in the other empty cases: the
                // collider then stays out of the world and out of queries.
                if (nv == 0) break;
                auto hull_shape = std::make_unique<btConvexHullShape>(
                    d.vertices.data(), nv, static_cast<int>(3 * sizeof(btScalar)));
                // Drops the points inside the hull, so later collision tests go over fewer
                // vertices.
                hull_shape->optimizeConvexHull();
                d.shape = std::move(hull_shape);
                break;
            }
            // Whole triangles with every corner in range; the rest of the data is ignored.
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const int a = m.indices[i], b = m.indices[i + 1], e = m.indices[i + 2];
                if (a < 0 || b < 0 || e < 0 || a >= nv || b >= nv || e >= nv) continue;
                d.indices.insert(d.indices.end(), {a, b, e});
            }
            if (d.indices.empty()) break;
            // Bullet keeps pointers to these index and vertex arrays instead of copying them. They
            // live in the same ShapeData as the shape, and must not be resized once this object
            // exists.
            d.mesh = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(d.indices.size() / 3), d.indices.data(),
                static_cast<int>(3 * sizeof(int)), nv, d.vertices.data(),
                static_cast<int>(3 * sizeof(btScalar)));
            // The bounds of the triangles' corners, handed to Bullet, which would otherwise find
            // them by walking every triangle six times (the same corners: the same bounds).
            btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
            for (const int i : d.indices) {
                const btScalar* p = &d.vertices[3 * static_cast<size_t>(i)];
                const btVector3 v(p[0], p[1], p[2]);
                lo.setMin(v);
                hi.setMax(v);
            }
            d.mesh->setPremadeAabb(lo, hi);
            d.shape = physics_detail::make_triangle_tree(d);
            break;
        }
        case 5: {
            auto& t = static_cast<const TerrainCollider&>(c);
            // A grid needs at least two samples each way to form a cell, and a height for each
            // sample. The sizes are widened before multiplying so that a large grid does not
            // overflow int.
            if (t.width < 2 || t.depth < 2 || t.cell_size <= 0.0f ||
                t.heights.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.depth))
                break;
            // The height field reads its samples through a pointer for as long as it lives, so the
            // data is copied into the ShapeData and later edits to the collider do not reach the
            // shape unnoticed.
            d.heights = t.heights;
            const auto [lo, hi] = std::minmax_element(d.heights.begin(), d.heights.end());
            const float min_h = *lo, max_h = *hi;
            auto field = std::make_unique<btHeightfieldTerrainShape>(
                t.width, t.depth, d.heights.data(), min_h, max_h, 1, false);
            // Bullet builds the grid with a spacing of 1. The scaling stretches it to the cell
            // size sideways and leaves heights to the object's scale alone.
            field->setLocalScaling(btVector3(t.cell_size * s.x, s.y, t.cell_size * s.z));
            // Height bounds per chunk of cells: a ray skips the chunks it passes above or below
            // instead of testing every triangle under its path (the view ray crosses the ground).
            field->buildAccelerator();
            // Figures for the offset below: at scale 1, 65 samples with 2 unit cells span 128
            // units, so the shape moves by 64 along x, and heights from 0 to 10 raise it by 5.
            d.shape = std::move(field);
            // Bullet centres the grid on its bounds; the object sits at the grid's first corner.
            offset += Vec3((t.width - 1) * t.cell_size * s.x * 0.5f, (min_h + max_h) * 0.5f * s.y,
                           (t.depth - 1) * t.cell_size * s.z * 0.5f);
            break;
        }
        default:
            break;
    }
    d.offset = btTransform(btQuaternion::getIdentity(), bt(offset));
    return d;
}

void PhysicsWorld::sync_shapes() {
    for (auto& s : colliders_) {
        if (!s->entry) continue;
        const bool in_body = s->entry != s->own.get();
        // Runs for each placed collider at each prepare, which is how a size or scale edited
        // directly on a component is noticed. Comparing keys costs little beside building a shape.
        if (shape_key(*s->collider, in_body) == s->data.key) continue;
        // The Bullet object or the compound still points at the old shape at this moment, so it is
        // kept until prepare() empties the graveyard.
        graveyard_.push_back(std::move(s->data));
        s->data = build_shape(*s->collider, in_body);
        if (in_body) {
            s->entry->body->needs_rebuild = true;
            continue;
        }
        Entry& e = *s->own;
        // Bullet picks its collision algorithm for a pair by the shape types, so the object leaves
        // the world while its shape is swapped and its pairs are made anew.
        remove_from_world(e);
        e.object->setCollisionShape(s->data.shape.get());
        // The new shape may have another offset. Forgetting the pose makes sync_poses set the
        // transform again even if the object itself has not moved.
        e.pose_known = false;
        set_query(e, e.query_group,
                  (s->data.shape ? physics_detail::kQueryHittable : 0) |
                      (e.trigger ? physics_detail::kQueryTrigger : 0));
        if (s->data.shape) add_to_world(e);
    }
    for (auto& b : bodies_)
        if (b->needs_rebuild) rebuild_body(*b);
}

// --- 5. body settings and poses ------------------------------------------------------------

void PhysicsWorld::apply_settings(BodySlot& b) {
    Rigidbody& rb = *b.rigidbody;
    Entry& e = b.entry;
    btRigidBody* body = b.body();
    // Bullet takes a mass of zero to mean an object that cannot move, so a dynamic body is given
    // at least a tiny one.
    const float mass = std::max(rb.mass, 1e-4f);
    const bool kinematic = rb.is_kinematic;
    if (mass != b.mass || kinematic != b.kinematic) {
        const bool was_in = e.in_world;
        // PairFilter and Bullet both treat kinematic and dynamic bodies differently when they are
        // added, so the body goes out and comes back with its new settings.
        remove_from_world(e);
        int flags = body->getCollisionFlags();
        if (kinematic) {
            // Setting a zero mass makes Bullet mark the body static. The flags were read before
            // this and are written back below with that bit cleared, so the body ends up
            // kinematic.
            body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
            flags = (flags | btCollisionObject::CF_KINEMATIC_OBJECT) &
                    ~btCollisionObject::CF_STATIC_OBJECT;
        } else {
            btVector3 inertia(0.0f, 0.0f, 0.0f);
            body->getCollisionShape()->calculateLocalInertia(mass, inertia);
            body->setMassProps(mass, inertia);
            flags &=
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        }
        body->setCollisionFlags(flags);
        body->updateInertiaTensor();
        b.mass = mass;
        // Stored before the body is added again, because PairFilter reads it while the new pairs
        // form.
        b.kinematic = kinematic;
        // Forces the block below to run again, so that the factors and the velocity cuts are
        // applied afresh after a change of mass or kind.
        b.constraints = -1;
        if (was_in) add_to_world(e);
    }
    const int c = rb.constraints;
    if (c != b.constraints) {
        using RC = RigidbodyConstraints;
        auto keep = [c](int bit) { return (c & bit) ? 0.0f : 1.0f; };
        const btVector3 lin(keep(RC::FreezePositionX), keep(RC::FreezePositionY),
                            keep(RC::FreezePositionZ));
        const btVector3 ang(keep(RC::FreezeRotationX), keep(RC::FreezeRotationY),
                            keep(RC::FreezeRotationZ));
        body->setLinearFactor(lin);
        body->setAngularFactor(ang);
        // The factors limit later changes but leave the present velocity alone, so the frozen
        // parts are removed by hand. With FreezePositionY the factor is (1, 0, 1), and (2, -3, 4)
        // becomes (2, 0, 4).
        body->setLinearVelocity(body->getLinearVelocity() * lin);
        body->setAngularVelocity(body->getAngularVelocity() * ang);
        b.constraints = c;
    }
    // Set at each call, so a change of world gravity reaches the bodies at the next prepare. It
    // has to follow the mass settings: Bullet stores gravity as a force, computed from the mass at
    // the time of the call.
    body->setGravity(rb.use_gravity && !kinematic ? bt(gravity_) : btVector3(0.0f, 0.0f, 0.0f));
    b.gravity = rb.use_gravity;
    // Compared first because damping_of needs a power function, which would be wasted on the many
    // bodies whose drag stays the same.
    if (rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
        body->setDamping(damping_of(rb.drag), damping_of(rb.angular_drag));
        b.drag = rb.drag;
        b.angular_drag = rb.angular_drag;
    }
}

namespace {

/// World poses of objects for one pass over the world, each worked out once and from its
/// parent's: the same arithmetic as Object::position() and rotation(), which work out every
/// ancestor again at each call (a skeleton's bones share most of theirs).
class PoseMemo {
  public:
    // The parent's whole matrix is needed, scale included, since a scaled parent moves its
    // children apart. The results hold just as long as no object moves, so a memo must not be kept
    // beyond one pass.
    Vec3 position(const Object& o) {
        const Object* p = o.parent();
        if (!p) return o.local_position();
        return Vec3(matrix(*p) * Vec4(o.local_position(), 1.0f));
    }
    Quat rotation(const Object& o) {
        const Object* p = o.parent();
        if (!p) return o.local_rotation();
        if (auto it = rotations_.find(&o); it != rotations_.end()) return it->second;
        const Quat r = glm::normalize(rotation(*p) * o.local_rotation());
        // Stored after the recursive call has finished; that call may add entries for ancestors,
        // so the iterator from the failed search above is not reused.
        rotations_.emplace(&o, r);
        return r;
    }

  private:
    /// Object::local_to_world().
    const Mat4& matrix(const Object& o) {
        if (auto it = matrices_.find(&o); it != matrices_.end()) return it->second;
        Mat4 m = glm::translate(Mat4(1.0f), o.local_position()) *
                 glm::mat4_cast(o.local_rotation()) * glm::scale(Mat4(1.0f), o.local_scale());
        if (const Object* p = o.parent()) m = matrix(*p) * m;
        // Returning a reference is sound because unordered_map does not move its elements when it
        // grows, so references held by outer calls remain valid.
        return matrices_.emplace(&o, m).first->second;
    }

    std::unordered_map<const Object*, Mat4> matrices_;
    std::unordered_map<const Object*, Quat> rotations_;
};

}  // namespace

void PhysicsWorld::sync_poses() {
    PoseMemo poses;
    for (auto& s : colliders_) {
        if (!s->own || !s->own->in_world) continue;
        Entry& e = *s->own;
        const Object& o = s->collider->object();
        const int layer = static_cast<int>(layer_bit(o.layer()).bits());
        // A layer changed on the object reaches queries here by patching the proxy, without taking
        // the collider out of the world.
        if (layer != e.query_group) set_query(e, layer, e.query_flags);
        const Vec3 p = poses.position(o);
        const Quat r = poses.rotation(o);
        // The comparison is exact, so an object at rest costs no update. This relies on PoseMemo
        // giving the same bits for an object that has not moved.
        if (e.pose_known && p == e.pose_position && r == e.pose_rotation) continue;
        e.object->setWorldTransform(pose(p, r) * s->data.offset);
        // Queries search the broadphase by bounding box and can come before the next step, so the
        // box has to follow the transform at once.
        world_->updateSingleAabb(e.object.get());
        e.pose_position = p;
        e.pose_rotation = r;
        e.pose_known = true;
    }
    for (auto& b : bodies_) {
        Entry& e = b->entry;
        if (!e.in_world) continue;
        btRigidBody* body = b->body();
        const Object& o = b->rigidbody->object();
        const Vec3 p = poses.position(o);
        const Quat r = poses.rotation(o);
        bool moved = false;
        int layers = 0;
        for (const ColliderSlot* s : e.members)
            layers |= static_cast<int>(layer_bit(s->collider->object().layer()).bits());
        if (layers != e.query_group) set_query(e, layers, e.query_flags);
        // Differs from the pose kept by write_back just when something other than the simulation
        // moved the object. Otherwise Bullet's own transform is left untouched, and the motion
        // carries on without a jump.
        if (!e.pose_known || p != e.pose_position || r != e.pose_rotation) {
            const btTransform t = pose(p, r);
            body->setWorldTransform(t);
            // A kinematic body keeps its previous pose to derive its velocity from; any other
            // change of the object's pose is a teleport.
            if (!b->kinematic || !e.pose_known) body->setInterpolationWorldTransform(t);
            e.pose_position = p;
            e.pose_rotation = r;
            e.pose_known = true;
            moved = true;
        }
        if (e.compound) {
            bool changed = false;
            btTransform inverse;
            bool have_inverse = false;
            for (int i = 0; i < static_cast<int>(e.members.size()); ++i) {
                ColliderSlot* s = e.members[i];
                const Object& co = s->collider->object();
                // Colliders on the body's own object cannot move relative to it, so their stored
                // identity stands.
                if (&co == &o) continue;
                if (!have_inverse) {
                    // Worked out at the first child that needs it, so a body whose colliders all
                    // sit on its own object pays nothing.
                    inverse = pose(p, r).inverse();
                    have_inverse = true;
                }
                const btTransform rel = inverse * pose(poses.position(co), poses.rotation(co));
                if (rel == s->relative) continue;
                s->relative = rel;
                // The index i is valid as a child number because members and the compound's
                // children share one order. Passing false puts off the work on the compound's
                // bounds, which is done once after the loop.
                e.compound->updateChildTransform(i, rel * s->data.offset, false);
                changed = true;
            }
            if (changed) {
                e.compound->recalculateLocalAabb();
                moved = true;
            }
        }
        if (moved) world_->updateSingleAabb(body);
    }
}

void PhysicsWorld::sync_listeners() {
    // A listener added to an object after its pairs were filtered: the pairs come back.
    const auto update = [this](Entry& e, bool listens) {
        if (e.listens == listens) return;
        e.listens = listens;
        if (!e.in_world) return;
        // PairFilter is asked when a pair first appears in the broadphase, not at each step.
        // Leaving and entering the world makes Bullet ask again with the new flag.
        remove_from_world(e);
        add_to_world(e);
    };
    for (auto& s : colliders_)
        if (s->own) update(*s->own, listens_for_contacts(*s));
    for (auto& b : bodies_) update(b->entry, members_listen(b->entry));
}

void PhysicsWorld::prepare() {
    // With nothing registered no world is needed. The frame is still noted, so further queries in
    // this frame return early.
    if (colliders_.empty() && bodies_.empty()) {
        destroy_world_if_empty();
        synced_frame_ = runtime().frame_count();
        return;
    }
    // The functions below use world_ directly, so the world must exist before they run.
    bullet();
    // A trigger flag changed in place (by the console or a file) moves its collider.
    for (auto& s : colliders_) {
        if (!s->entry) continue;
        const bool trig = s->collider->is_trigger();
        // A collider with its own object is misplaced when the flag differs from the one it was
        // built with; a part of a body is misplaced as soon as it is a trigger at all.
        if (s->entry == s->own.get() ? s->own->trigger != trig : trig) dirty_ = true;
    }
    // The order counts: colliders get their entries first, then shapes and settings are brought up
    // to date, then poses are written to entries that are in the world. Joints come last because
    // they need both bodies in the world with their kinematic state known.
    resolve_structure();
    sync_shapes();
    for (auto& b : bodies_) apply_settings(*b);
    sync_listeners();
    sync_poses();
    sync_joints();
    // By now the objects and compounds point at the new shapes, so the replaced ones can be freed.
    graveyard_.clear();
    synced_frame_ = runtime().frame_count();
}

namespace {

/// A frame at point whose x axis (the twist axis of a cone-twist joint) lies along axis.
btTransform joint_frame(Vec3 point, Vec3 axis) {
    // An axis of almost no length cannot be normalised and is replaced by y.
    const Vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0.0f, 1.0f, 0.0f);
    // The helper must not be nearly parallel to x, or the subtraction below would leave almost
    // nothing to normalise. For the axis (0, 1, 0) the helper is (1, 0, 0), which gives y = (1, 0,
    // 0) and z = (0, 0, -1).
    const Vec3 helper = std::abs(x.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 y = glm::normalize(helper - x * glm::dot(helper, x));
    const Vec3 z = glm::cross(x, y);
    // Bullet takes the matrix row by row, so the three axes are laid out as columns.
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    return btTransform(basis, bt(point));
}

}  // namespace

void PhysicsWorld::sync_joints() {
    for (auto& slot : joints_) {
        Joint& j = *slot->joint;
        Rigidbody* ra = j.object().get_component<Rigidbody>();
        Object* other = j.connected.get();
        Rigidbody* rb = other ? other->get_component<Rigidbody>() : nullptr;
        BodySlot* sa = ra ? ra->slot_ : nullptr;
        BodySlot* sb = rb ? rb->slot_ : nullptr;
        // A joint needs two different bodies that are both in the world, and at least one that can
        // be moved: between two kinematic bodies the solver would have nothing to correct. When
        // this stops holding, the constraint is released, and it is made again once it holds.
        const bool want = sa && sb && sa != sb && sa->entry.in_world && sb->entry.in_world &&
                          !(sa->kinematic && sb->kinematic);
        if (!want) {
            release(*slot);
            continue;
        }
        // A constraint between the same two bodies is kept, so the anchor, axis and limits are
        // read at the moment one is made.
        if (slot->constraint && slot->a == sa->body() && slot->b == sb->body()) continue;
        release(*slot);
        Object& oa = ra->object();
        Object& ob = rb->object();
        // The anchor is in the object's local units. Bullet's frames carry no scale, so it is
        // multiplied in here.
        const btTransform frame_a = joint_frame(j.anchor * oa.lossy_scale(), j.axis);
        btTransform a_in_b;
        // The limits are measured from this relative pose: the stored rest pose if there is one,
        // otherwise the way the two bodies stand to each other now.
        if (j.has_rest_)
            a_in_b = pose(j.rest_position_ * ob.lossy_scale(), j.rest_rotation_);
        else
            a_in_b =
                pose(ob.position(), ob.rotation()).inverse() * pose(oa.position(), oa.rotation());
        // The second frame is the first one seen from the other body, so in the reference pose the
        // two coincide and swing and twist both read zero.
        auto c = std::make_unique<btConeTwistConstraint>(*sa->body(), *sb->body(), frame_a,
                                                         a_in_b * frame_a);
        const float swing = glm::radians(std::clamp(j.swing_limit, 0.0f, 175.0f));
        const float twist = glm::radians(std::clamp(j.twist_limit, 0.0f, 175.0f));
        c->setLimit(swing, swing, twist);
        // A chain of light bodies stopping hard at its limits needs more passes than a contact
        // to keep its joints closed.
        c->setOverrideNumSolverIterations(40);
        world_->addConstraint(c.get(), true);  // the two bodies do not collide
        // The world was given a plain pointer, and the slot stays the owner. release() therefore
        // takes the constraint out of the world before freeing it.
        slot->constraint = std::move(c);
        slot->a = sa->body();
        slot->b = sb->body();
    }
}

void PhysicsWorld::prepare_for_query() {
    // At most one full synchronisation per frame, however many queries are made, unless colliders
    // or bodies were added, removed or changed since.
    if (dirty_ || synced_frame_ != runtime().frame_count()) prepare();
}

// --- 6. the step -----------------------------------------------------------------------------

void PhysicsWorld::write_back() {
    std::vector<BodySlot*> order;
    bool nested = false;
    for (auto& b : bodies_) {
        // Kinematic bodies are left out because the flow is the other way round for them: their
        // objects drive Bullet, through sync_poses.
        if (!b->entry.in_world || b->kinematic) continue;
        b->depth = object_depth(b->rigidbody->object());
        nested = nested || b->depth > 0;
        order.push_back(b.get());
    }
    // Outer bodies first: moving a parent object carries its children along.
    if (nested)
        std::stable_sort(order.begin(), order.end(),
                         [](const BodySlot* a, const BodySlot* b) { return a->depth < b->depth; });
    for (BodySlot* b : order) {
        const btTransform& t = b->body()->getWorldTransform();
        Object& o = b->rigidbody->object();
        o.set_position(vec(t.getOrigin()));
        o.set_rotation(quat(t.getRotation()));
        // Read back from the object instead of taken from Bullet, because passing through a
        // parent's transform can round the numbers. The next sync_poses then finds the pose equal
        // and does not take it for a teleport.
        b->entry.pose_position = o.position();
        b->entry.pose_rotation = o.rotation();
    }
}

void PhysicsWorld::step(float dt) {
    prepare();
    if (world_) {
        world_->stepSimulation(dt, 0, dt);  // exactly one step of dt, no interpolation
        write_back();
    }
    // Called even without a world, so that overlaps remembered from the last step still end with
    // their exit events and the lists are emptied.
    deliver_contacts();
}

void PhysicsWorld::deliver_contacts() {
    struct Found {
        Id first = 0, second = 0;
        bool trigger = false;
        float min_distance = std::numeric_limits<float>::infinity();
        std::vector<ContactPoint> points;  // as seen from first
    };
    // Puts the smaller id first, so the pairs (7, 3) and (3, 7) share the key {3, 7} whichever way
    // round Bullet reports them.
    auto key_of = [](Id a, Id b) { return a < b ? PairKey{a, b} : PairKey{b, a}; };

    // The pairs sit in a vector, in the order Bullet lists them, and the map just finds their
    // place. Events then go out in an order that does not depend on hashing.
    std::vector<Found> found;
    std::unordered_map<PairKey, size_t, PairHash> index;
    if (world_) {
        btDispatcher* dispatcher = world_->getDispatcher();
        const int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const Entry* e0 = entry_of(m->getBody0());
            const Entry* e1 = entry_of(m->getBody1());
            if (!e0 || !e1) continue;
            const bool trigger = e0->trigger || e1->trigger;
            if (!trigger && !e0->body && !e1->body) continue;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                // Contacts are sorted by collider, not by Bullet object: a body with two colliders
                // on the ground shares one entry but makes two pairs, told apart by the child
                // index.
                const ColliderSlot* s0 = e0->collider_at(p.m_index0);
                const ColliderSlot* s1 = e1->collider_at(p.m_index1);
                if (!s0 || !s1 || s0 == s1) continue;
                const Id i0 = s0->collider->id(), i1 = s1->collider->id();
                // emplace adds the key just when it is new, and found.size() is then the place the
                // push_back below will fill. A known pair gives back its existing place, so its
                // points gather in one record.
                auto [it, fresh] = index.emplace(key_of(i0, i1), found.size());
                if (fresh)
                    found.push_back(
                        Found{i0, i1, trigger, std::numeric_limits<float>::infinity(), {}});
                Found& f = found[it->second];
                const float d = p.getDistance();
                f.min_distance = std::min(f.min_distance, d);
                if (trigger) continue;
                Vec3 normal = vec(p.m_normalWorldOnB);  // points from body 1 toward body 0
                // A pair may turn up with its sides swapped. Turning the normal keeps the normals
                // of all its points directed toward first.
                if (f.first != i0) normal = -normal;
                f.points.push_back(ContactPoint{
                    (vec(p.getPositionWorldOnA()) + vec(p.getPositionWorldOnB())) * 0.5f, normal,
                    d});
            }
        }
    }

    enum class Kind { Collision, Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Id a, b;
        size_t found = 0;
    };
    std::unordered_set<PairKey, PairHash> was_touching, was_overlapping;
    for (const PairKey& p : touching_) was_touching.insert(key_of(p.a, p.b));
    for (const PairKey& p : overlapping_) was_overlapping.insert(key_of(p.a, p.b));
    std::vector<PairKey> now_touching, now_overlapping;
    std::unordered_set<PairKey, PairHash> overlapping_now;
    std::vector<Event> events;
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        const PairKey key = key_of(f.first, f.second);
        if (!f.trigger) {
            const bool was = was_touching.count(key) > 0;
            // A new pair has to come within kTouchDistance, while one that touched last step needs
            // only to have contact points. At a gap of 0.01 a falling box is not yet touching, but
            // a box already resting stays in contact.
            if (!was && f.min_distance > kTouchDistance) continue;
            now_touching.push_back(PairKey{f.first, f.second});
            if (!was) events.push_back(Event{Kind::Collision, f.first, f.second, i});
        } else {
            const bool was = was_overlapping.count(key) > 0;
            // A trigger starts when the shapes truly meet, at a distance of zero or less, and then
            // lasts while Bullet keeps points for the pair.
            if (!was && f.min_distance > 0.0f) continue;
            now_overlapping.push_back(PairKey{f.first, f.second});
            overlapping_now.insert(key);
            if (!was) events.push_back(Event{Kind::Enter, f.first, f.second, i});
            // Sent in the first step too, so a new overlap yields Enter and then Stay together.
            events.push_back(Event{Kind::Stay, f.first, f.second, i});
        }
    }
    // Exits are found by what is missing: a pair remembered from the last step and absent from
    // this one has ended, be it by moving apart or because a collider left the world.
    for (const PairKey& p : overlapping_)
        if (!overlapping_now.count(key_of(p.a, p.b)))
            events.push_back(Event{Kind::Exit, p.a, p.b, 0});
    // Collisions are delivered before all trigger events, and within each group the order stays as
    // it was.
    std::stable_partition(events.begin(), events.end(),
                          [](const Event& e) { return e.kind == Kind::Collision; });
    // Stored before any callback runs. A callback may call reset(), which clears these lists, and
    // writing them afterwards would bring this step's pairs back.
    touching_ = std::move(now_touching);
    overlapping_ = std::move(now_overlapping);

    // Delivery: the world may change from here on (callbacks enable, disable, move things).
    for (const Event& ev : events) {
        // Looked up anew for each event, because an earlier callback may have destroyed either
        // collider. The events hold ids and copied points and nothing that belongs to Bullet.
        Collider* a = live_collider(ev.a);
        Collider* b = live_collider(ev.b);
        if (!a || !b) continue;
        // An exit is still delivered when a collider has been disabled, since that is itself a way
        // for an overlap to end. The other events need both sides active.
        if (ev.kind != Kind::Exit && (!a->is_active_and_enabled() || !b->is_active_and_enabled()))
            continue;
        switch (ev.kind) {
            case Kind::Collision: {
                Collision to_a{b->object_ref(), b, b->attached_rigidbody(), found[ev.found].points};
                Collision to_b{a->object_ref(), a, a->attached_rigidbody(), found[ev.found].points};
                // The recorded normals point toward a, so they are reversed in b's copy: each side
                // sees normals pointing toward itself.
                for (ContactPoint& p : to_b.contacts) p.normal = -p.normal;
                send_to(a->object(), "on_collision_enter",
                        [&](Component& c) { ComponentAccess::collision_enter(c, to_a); });
                send_to(b->object(), "on_collision_enter",
                        [&](Component& c) { ComponentAccess::collision_enter(c, to_b); });
                break;
            }
            case Kind::Enter:
                send_to(a->object(), "on_trigger_enter",
                        [&](Component& c) { ComponentAccess::trigger_enter(c, *b); });
                send_to(b->object(), "on_trigger_enter",
                        [&](Component& c) { ComponentAccess::trigger_enter(c, *a); });
                break;
            case Kind::Stay:
                send_to(a->object(), "on_trigger_stay",
                        [&](Component& c) { ComponentAccess::trigger_stay(c, *b); });
                send_to(b->object(), "on_trigger_stay",
                        [&](Component& c) { ComponentAccess::trigger_stay(c, *a); });
                break;
            case Kind::Exit:
                send_to(a->object(), "on_trigger_exit",
                        [&](Component& c) { ComponentAccess::trigger_exit(c, *b); });
                send_to(b->object(), "on_trigger_exit",
                        [&](Component& c) { ComponentAccess::trigger_exit(c, *a); });
                break;
        }
    }
}

}  // namespace engine
