// Collider and rigid body components: their fields, their place in the world and their methods.
#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {

// Connects collider, rigid body and joint components to the physics world. Their describe()
// functions bind the fields to data, and the enable, disable and destroy hooks enter them in
// PhysicsWorld and take them out again. Settings live in the component, so setters store the value
// first and then have the world catch up through slot_, which may be null. Velocities differ:
// Bullet holds them once the body has taken them over, and the pending members hold them until
// then.
Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btVector3 bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}

const std::vector<std::pair<int, std::string>>& constraint_names() {
    using RC = RigidbodyConstraints;
    static const std::vector<std::pair<int, std::string>> names = {
        {RC::None, "None"},
        {RC::FreezePositionX, "FreezePositionX"},
        {RC::FreezePositionY, "FreezePositionY"},
        {RC::FreezePositionZ, "FreezePositionZ"},
        {RC::FreezeRotationX, "FreezeRotationX"},
        {RC::FreezeRotationY, "FreezeRotationY"},
        {RC::FreezeRotationZ, "FreezeRotationZ"},
        {RC::FreezePosition, "FreezePosition"},
        {RC::FreezeRotation, "FreezeRotation"},
        {RC::FreezeAll, "FreezeAll"},
    };
    return names;
}

// Tries the names first, then a whole decimal number made only of FreezeAll's bits. "6" gives
// position X and Y (2 | 4), while "1", "128" and "-2" are refused.
int constraint_bits(const Data& d) {
    if (!d.is_scalar()) d.fail("expected a constraint name or number");
    for (auto& [bits, name] : constraint_names())
        if (name == d.scalar) return bits;
    try {
        size_t used = 0;
        const int v = std::stoi(d.scalar, &used);
        // Comparing used with the length refuses trailing text: stoi alone would read "16abc" as
        // 16.
        if (used == d.scalar.size() && v >= 0 && (v & ~RigidbodyConstraints::FreezeAll) == 0)
            return v;
    } catch (const std::exception&) {
    }
    // Reached for unknown names, for numbers out of range and, through the empty catch, for text
    // stoi cannot convert.
    d.fail("unknown constraint '" + d.scalar + "'");
}

}  // namespace

void Codec<ConstraintMask>::read(const Data& d, ConstraintMask& v, LoadContext&) {
    if (d.is_null()) {
        v = ConstraintMask(0);
        return;
    }
    // List entries are combined with OR, so repeats do no harm and an empty list freezes nothing.
    // FreezePositionX with FreezeRotationY gives 2 | 32 = 34.
    if (d.is_list()) {
        int bits = 0;
        for (const Data& item : d.items) bits |= constraint_bits(item);
        v = ConstraintMask(bits);
        return;
    }
    v = ConstraintMask(constraint_bits(d));
}

// Writes the plain number, which read() takes back through its numeric branch as long as no bit
// lies outside FreezeAll.
std::string Codec<ConstraintMask>::write(ConstraintMask v) {
    return std::to_string(v.bits);
}

// --- colliders --------------------------------------------------------------------------------

Collider::Collider() = default;

// Uses drop_collider() rather than remove_collider(), because other objects and components may
// already be gone when a destructor runs.
Collider::~Collider() {
    PhysicsWorld::get().drop_collider(*this);
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("center", &Collider::center);
    // Bound to the member itself, so this path does not go through set_trigger() and its
    // collider_changed() call.
    t.field("is_trigger", &Collider::trigger_);
}

void Collider::set_trigger(bool t) {
    if (t == trigger_) return;
    trigger_ = t;
    PhysicsWorld::get().collider_changed(*this);
}

// Searches the object and its ancestors afresh instead of reading the slot's attached body, which
// can lag behind until the next prepare().
Rigidbody* Collider::attached_rigidbody() const {
    const physics_detail::BodySlot* b = PhysicsWorld::find_body(*this);
    return b ? b->rigidbody : nullptr;
}

void Collider::refresh() {
    if (slot_) {
        // The version is part of ShapeKey, which records the data's size but not its contents.
        // Moving one vertex in place keeps the size, so only this bump makes the key differ.
        ++slot_->version;
        PhysicsWorld::get().mark_dirty();
    }
}

void Collider::on_enable() {
    PhysicsWorld::get().add_collider(*this);
}
void Collider::on_disable() {
    PhysicsWorld::get().remove_collider(*this);
}
void Collider::on_destroy() {
    PhysicsWorld::get().remove_collider(*this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.base("Collider");
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.base("Collider");
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.base("Collider");
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

void MeshCollider::set_mesh(std::vector<Vec3> v, std::vector<int> i) {
    vertices = std::move(v);
    indices = std::move(i);
    // Needed even after a full replacement, since a new mesh may be the same size as the old one.
    refresh();
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.base("Collider");
    t.field("vertices", &MeshCollider::vertices);
    t.field("indices", &MeshCollider::indices);
    t.field("convex", &MeshCollider::convex);
}

void TerrainCollider::set_heights(int w, int d, std::vector<float> h, float cell) {
    width = w;
    depth = d;
    heights = std::move(h);
    cell_size = cell;
    refresh();
}

void TerrainCollider::describe(TypeBuilder<TerrainCollider>& t) {
    t.base("Collider");
    t.field("width", &TerrainCollider::width);
    t.field("depth", &TerrainCollider::depth);
    t.field("heights", &TerrainCollider::heights);
    t.field("cell_size", &TerrainCollider::cell_size);
}

ENGINE_REGISTER_COMPONENT(Collider)
ENGINE_REGISTER_COMPONENT(BoxCollider)
ENGINE_REGISTER_COMPONENT(SphereCollider)
ENGINE_REGISTER_COMPONENT(CapsuleCollider)
ENGINE_REGISTER_COMPONENT(MeshCollider)
ENGINE_REGISTER_COMPONENT(TerrainCollider)

// --- rigid bodies --------------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;

// Disabling and destroying ask for the same removal, so remove_body() must accept a body that has
// already left the world.
Rigidbody::~Rigidbody() {
    PhysicsWorld::get().remove_body(*this);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass);
    t.field("is_kinematic", &Rigidbody::is_kinematic);
    t.field("use_gravity", &Rigidbody::use_gravity);
    t.field("constraints", &Rigidbody::constraints);
    t.field("drag", &Rigidbody::drag);
    t.field("angular_drag", &Rigidbody::angular_drag);
}

void Rigidbody::on_enable() {
    PhysicsWorld::get().add_body(*this);
}
void Rigidbody::on_disable() {
    PhysicsWorld::get().remove_body(*this);
}
void Rigidbody::on_destroy() {
    PhysicsWorld::get().remove_body(*this);
}

void Rigidbody::set_kinematic(bool k) {
    is_kinematic = k;
    // ready_body() applies the settings to Bullet now rather than at the next step; out of the
    // world, only the field changes.
    PhysicsWorld::get().ready_body(*this);
}

void Rigidbody::set_constraints(int flags) {
    // Drops bits that name no constraint: 131 (128 + 2 + 1) is kept as 2.
    constraints = ConstraintMask(flags & RigidbodyConstraints::FreezeAll);
    PhysicsWorld::get().ready_body(*this);
}

// Unlike a velocity, a force given while the body is out of the world is not kept for later; on a
// kinematic body it is ignored too.
void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    btRigidBody* body = PhysicsWorld::get().ready_body(*this);
    if (!body || is_kinematic) return;
    // The floor keeps the factor positive, so a zero or negative mass field cannot cancel or
    // reverse the vector.
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(bt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying by it first cancels it. With mass 2, a
            // value of 10 accelerates the body by 10 here but by 5 in Force mode.
            body->applyCentralForce(bt(force * m));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(bt(force));
            break;
        case ForceMode::VelocityChange:
            body->applyCentralImpulse(bt(force * m));
            break;
    }
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* body = PhysicsWorld::body_of(*this);
    // A fresh body exists in Bullet but has not yet received the kept velocity, so the pending
    // value is still the true answer.
    return body && !slot_->fresh ? vec(body->getLinearVelocity()) : pending_velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
    btRigidBody* body = PhysicsWorld::get().ready_body(*this);
    // The null test must come first, as slot_ may be null when there is no body.
    if (!body || slot_->fresh) {
        pending_velocity_ = v;
        return;
    }
    // Setting a velocity directly bypasses the factor Bullet applies to forces, so it is applied
    // here. With a factor of (1, 0, 1), (3, 4, 5) becomes (3, 0, 5). ready_body() has already
    // brought the settings up to date.
    body->setLinearVelocity(bt(v) * body->getLinearFactor());
}

Vec3 Rigidbody::angular_velocity() const {
    btRigidBody* body = PhysicsWorld::body_of(*this);
    return body && !slot_->fresh ? vec(body->getAngularVelocity()) : pending_angular_;
}

void Rigidbody::set_angular_velocity(Vec3 v) {
    btRigidBody* body = PhysicsWorld::get().ready_body(*this);
    if (!body || slot_->fresh) {
        pending_angular_ = v;
        return;
    }
    body->setAngularVelocity(bt(v) * body->getAngularFactor());
}

ENGINE_REGISTER_COMPONENT(Rigidbody)

// --- joints -----------------------------------------------------------------------------------

Joint::Joint() = default;

Joint::~Joint() {
    PhysicsWorld::get().remove_joint(*this);
}

// The rest pose is not a field: without a set_rest() call, has_rest_ stays false.
void Joint::describe(TypeBuilder<Joint>& t) {
    t.field("connected", &Joint::connected);
    t.field("anchor", &Joint::anchor);
    t.field("axis", &Joint::axis);
    t.field("swing_limit", &Joint::swing_limit);
    t.field("twist_limit", &Joint::twist_limit);
}

void Joint::set_rest(Vec3 position, Quat rotation) {
    has_rest_ = true;
    rest_position_ = position;
    rest_rotation_ = rotation;
    if (slot_) PhysicsWorld::get().release(*slot_);  // takes hold again with the new rest
}

// A slot alone is not enough: the constraint exists only while the joint holds, so an enabled
// joint can still answer false.
bool Joint::holding() const {
    return slot_ && slot_->constraint != nullptr;
}

void Joint::on_enable() {
    PhysicsWorld::get().add_joint(*this);
}
void Joint::on_disable() {
    PhysicsWorld::get().remove_joint(*this);
}
void Joint::on_destroy() {
    PhysicsWorld::get().remove_joint(*this);
}

ENGINE_REGISTER_COMPONENT(Joint)

}  // namespace engine
