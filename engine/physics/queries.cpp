// Scene queries (rays, sphere sweeps, overlaps) and the Physics entry points.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using physics_detail::ColliderSlot;
using physics_detail::Entry;

namespace {

btVector3 bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

// Rays longer than this are cut: Bullet works in fractions of the ray, so an endless ray would
// lose all precision (10 km is far beyond any scene).
constexpr float kMaxQueryDistance = 10000.0f;

// The pointer is the Entry that PhysicsWorld stored when it made the Bullet object. The probe in
// overlap_sphere has none set, so the result can be null and callers check it.
const Entry* entry_of(const btCollisionObject* o) {
    return static_cast<const Entry*>(o->getUserPointer());
}

// Walks from o up through its parents, counting o itself as inside root. A null o, as from a
// handle lookup that found nothing, ends the walk at once and gives false.
bool within(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Which colliders a query sees: the layer of the collider's object, triggers only when asked,
// none of an ignored object's own (its colliders and its descendants').
struct QueryFilter {
    LayerMask mask = kAllLayers;
    bool triggers = false;
    const Object* ignore = nullptr;

    static bool layer_in(LayerMask mask, const Collider& c) {
        return mask.intersects(layer_bit(c.object().layer()));
    }
    // Broadphase test on a whole entry, from the proxy alone (a body's parts may sit on
    // several layers: each is checked again when hit).
    bool entry(const btBroadphaseProxy* proxy) const {
        // The proxy's group and mask fields do not carry Bullet's usual meaning here.
        // PhysicsWorld::set_query puts the layer bits of the entry's colliders in the group and
        // the hittable and trigger flags in the mask.
        const int flags = proxy->m_collisionFilterMask;
        if (!(flags & physics_detail::kQueryHittable)) return false;
        if ((flags & physics_detail::kQueryTrigger) && !triggers) return false;
        // For a body the group is the union of its parts' layers, so passing here means that some
        // part may match, not that the part the ray meets does.
        if (!mask.intersects(LayerMask(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup))))
            return false;
        // An entry's colliders sit on its object and below it: one owned by the ignored
        // object or a descendant is skipped whole, before Bullet looks at its shape.
        if (ignore) {
            const Entry* e = entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            // Without an entry there is nothing to compare with the ignored object. Letting it
            // through does no harm, since part() turns such an object down when it is hit.
            if (!e) return true;
            if (e->object_id == ignore->id()) return false;
            // Only an object with children has descendants to look for (and looking means
            // reaching into every other object the ray passes).
            if (!ignore->children().empty() &&
                within(static_cast<Object*>(handles::lookup(e->object_id, handles::Kind::Object)),
                       ignore))
                return false;
        }
        return true;
    }
    // The collider behind a hit, or nullptr when it is filtered out.
    Collider* part(const btCollisionObject* o, int child) const {
        const Entry* e = entry_of(o);
        if (!e) return nullptr;
        const ColliderSlot* s = e->collider_at(child);
        if (!s) return nullptr;
        // An entry without a body has a single collider, whose layer was the whole group tested in
        // entry(). A body with parts on layers 1 and 3 passes entry() for a query of layer 1, and
        // a hit on its layer 3 part is dropped here.
        if (e->body && !layer_in(mask, *s->collider)) return nullptr;
        // Covers an ignored object that sits below the body's own object: entry() lets that body
        // through, and just the parts at or under the ignored object are refused.
        if (ignore && e->body && within(&s->collider->object(), ignore)) return nullptr;
        return s->collider;
    }
};

int child_of(const btCollisionWorld::LocalShapeInfo* info) {
    // Bullet reports a hit on a compound with shape part -1 and the child's number in the triangle
    // index. Other hits, such as a mesh triangle, give 0, which does no harm because collider_at
    // ignores the index for an entry with a single collider.
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : 0;
}

struct Hit {
    Collider* collider = nullptr;
    btScalar fraction = 1.0f;
    btVector3 normal{0.0f, 0.0f, 0.0f};
};

btVector3 world_normal(const btCollisionObject* o, const btVector3& n, bool in_world) {
    // A local normal is a direction, so it is turned by the object's rotation alone; applying the
    // whole transform would add the object's position to it.
    return in_world ? n : o->getWorldTransform().getBasis() * n;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    Hit hit;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.entry(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
        Collider* c = filter.part(r.m_collisionObject, child_of(r.m_localShapeInfo));
        // Returning the fraction unchanged makes a filtered hit count for nothing, so the ray goes
        // on to whatever lies behind it. Returning the hit's own fraction would let an unwanted
        // collider hide a wanted one.
        if (!c || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // Bullet clips the rest of the search to this fraction, so it has to shrink with each
        // accepted hit.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = Hit{c, r.m_hitFraction,
                  world_normal(r.m_collisionObject, r.m_hitNormalLocal, in_world)};
        return r.m_hitFraction;
    }
};

struct AllRays : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.entry(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
        Collider* c = filter.part(r.m_collisionObject, child_of(r.m_localShapeInfo));
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.push_back(Hit{c, r.m_hitFraction,
                           world_normal(r.m_collisionObject, r.m_hitNormalLocal, in_world)});
        // The fraction is handed back as it stands, never lowered to the hit's, so colliders
        // behind this one are still reported.
        return m_closestHitFraction;
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Hit hit;
    btVector3 point{0.0f, 0.0f, 0.0f};
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.entry(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
        Collider* c = filter.part(r.m_hitCollisionObject, child_of(r.m_localShapeInfo));
        if (!c || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = Hit{c, r.m_hitFraction,
                  world_normal(r.m_hitCollisionObject, r.m_hitNormalLocal, in_world)};
        // For a sweep Bullet gives this point in world space in spite of the field's name, so
        // sphere_cast can use it without a transform.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != probe && filter.entry(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet may pass the two objects in either order, so the probe's side is found first. The
        // child index has to come from the other side, or it would pick the wrong part of a
        // compound.
        const bool first_is_probe = w0->getCollisionObject() == probe;
        const btCollisionObject* other =
            first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
        const int child = first_is_probe ? i1 : i0;
        Collider* c = filter.part(other, child);
        // One collider can yield several contact points, and the search keeps it from being listed
        // twice. The list stays in the order Bullet met the colliders, not sorted by distance.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0.0f;
    }
};

RaycastHit make_hit(const Hit& h, Vec3 origin, Vec3 dir, float length) {
    RaycastHit out;
    out.collider = h.collider;
    out.object = h.collider->object_ref();
    out.rigidbody = h.collider->attached_rigidbody();
    // The fraction is a share of the cast length: 0.25 of a 40 unit ray is a distance of 10. The
    // point on the next line is right only if dir has unit length, which ray_setup sees to.
    out.distance = static_cast<float>(h.fraction) * length;
    out.point = origin + dir * out.distance;
    const Vec3 n = vec(h.normal);
    const float len = glm::length(n);
    // A zero normal stays zero, as dividing by its length would give NaN.
    out.normal = len > 0.0f ? n / len : Vec3(0.0f);
    return out;
}

// Unit direction and clamped length of a query; false when there is nothing to cast.
bool ray_setup(Vec3 dir, float max_distance, Vec3& unit, float& length) {
    const float len = glm::length(dir);
    // The negated comparisons also turn away NaN, for which every comparison is false. An infinite
    // direction is caught by isfinite, while an infinite max_distance is allowed and becomes
    // kMaxQueryDistance below.
    if (!(len > 0.0f) || !(max_distance > 0.0f) || !std::isfinite(len)) return false;
    unit = dir / len;
    length = std::min(max_distance, kMaxQueryDistance);
    return true;
}

}  // namespace

void Physics::install() {
    runtime().hooks().physics = [](float dt) { PhysicsWorld::get().step(dt); };
}

void Physics::step(float dt) {
    PhysicsWorld::get().step(dt);
}

void Physics::sync_transforms() {
    // Runs the full synchronisation unconditionally. Queries go through prepare_for_query(), which
    // does nothing when the world was already synced this frame and no structure changed, so
    // objects moved since then are seen by queries after this call.
    PhysicsWorld::get().prepare();
}

void Physics::reset() {
    PhysicsWorld::get().reset();
}

Vec3 Physics::gravity() {
    return PhysicsWorld::get().gravity();
}

void Physics::set_gravity(Vec3 g) {
    PhysicsWorld::get().set_gravity(g);
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 dir, float max_distance,
                                           LayerMask mask, bool hit_triggers) {
    Vec3 unit;
    float length = 0.0f;
    if (!ray_setup(dir, max_distance, unit, length)) return std::nullopt;
    PhysicsWorld& w = PhysicsWorld::get();
    // Has to come before has_world(): preparing is what creates the Bullet world once there are
    // colliders or bodies, and drops it when there are none.
    w.prepare_for_query();
    if (!w.has_world()) return std::nullopt;
    ClosestRay cb;
    cb.filter = QueryFilter{mask, hit_triggers};
    w.bullet().rayTest(bt(origin), bt(origin + unit * length), cb);
    if (!cb.hit.collider) return std::nullopt;
    return make_hit(cb.hit, origin, unit, length);
}

std::optional<RaycastHit> Physics::raycast_ignoring(const Object& ignore, Vec3 origin, Vec3 dir,
                                                    float max_distance, LayerMask mask,
                                                    bool hit_triggers) {
    Vec3 unit;
    float length = 0.0f;
    if (!ray_setup(dir, max_distance, unit, length)) return std::nullopt;
    PhysicsWorld& w = PhysicsWorld::get();
    w.prepare_for_query();
    if (!w.has_world()) return std::nullopt;
    ClosestRay cb;
    // The filter keeps just the address of the ignored object, which is enough because it is used
    // within this call alone.
    cb.filter = QueryFilter{mask, hit_triggers, &ignore};
    w.bullet().rayTest(bt(origin), bt(origin + unit * length), cb);
    if (!cb.hit.collider) return std::nullopt;
    return make_hit(cb.hit, origin, unit, length);
}

std::vector<RaycastHit> Physics::raycast_all(Vec3 origin, Vec3 dir, float max_distance,
                                             LayerMask mask, bool hit_triggers) {
    std::vector<RaycastHit> out;
    Vec3 unit;
    float length = 0.0f;
    if (!ray_setup(dir, max_distance, unit, length)) return out;
    PhysicsWorld& w = PhysicsWorld::get();
    w.prepare_for_query();
    if (!w.has_world()) return out;
    AllRays cb;
    cb.filter = QueryFilter{mask, hit_triggers};
    w.bullet().rayTest(bt(origin), bt(origin + unit * length), cb);
    // Bullet reports hits in the order it visits objects, not by distance. Once they are sorted by
    // fraction, the first hit met for a collider in the loop below is its nearest.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
    // One hit per collider (a mesh can be met on several triangles): the nearest.
    for (const Hit& h : cb.hits) {
        const bool seen = std::any_of(
            out.begin(), out.end(), [&](const RaycastHit& r) { return r.collider == h.collider; });
        if (!seen) out.push_back(make_hit(h, origin, unit, length));
    }
    return out;
}

std::optional<RaycastHit> Physics::linecast(Vec3 a, Vec3 b, LayerMask mask, bool hit_triggers) {
    const float len = glm::length(b - a);
    // Two equal points have no direction to cast along and give no hit. A longer line is still cut
    // at kMaxQueryDistance by ray_setup.
    if (!(len > 0.0f)) return std::nullopt;
    return raycast(a, b - a, len, mask, hit_triggers);
}

std::optional<RaycastHit> Physics::sphere_cast(Vec3 origin, float radius, Vec3 dir,
                                               float max_distance, LayerMask mask,
                                               bool hit_triggers) {
    Vec3 unit;
    float length = 0.0f;
    if (!ray_setup(dir, max_distance, unit, length) || !(radius > 0.0f)) return std::nullopt;
    PhysicsWorld& w = PhysicsWorld::get();
    w.prepare_for_query();
    if (!w.has_world()) return std::nullopt;
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = QueryFilter{mask, hit_triggers};
    const btTransform from(btQuaternion::getIdentity(), bt(origin));
    const btTransform to(btQuaternion::getIdentity(), bt(origin + unit * length));
    w.bullet().convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit.collider) return std::nullopt;
    RaycastHit hit = make_hit(cb.hit, origin, unit, length);
    // make_hit puts the point on the path of the sphere's centre, so it is replaced by the contact
    // point. A sphere of radius 1 cast straight at a wall 10 units away reports a distance of 9
    // and a point on the wall.
    hit.point = vec(cb.point);
    return hit;
}

std::vector<Collider*> Physics::overlap_sphere(Vec3 center, float radius, LayerMask mask,
                                               bool hit_triggers) {
    PhysicsWorld& w = PhysicsWorld::get();
    if (!(radius > 0.0f)) return {};
    w.prepare_for_query();
    if (!w.has_world()) return {};
    btSphereShape sphere(radius);
    // The probe lives on the stack and is never added to the world, so it needs no removal. The
    // sphere is declared before it and so outlives it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    Overlaps cb;
    cb.filter = QueryFilter{mask, hit_triggers};
    cb.probe = &probe;
    w.bullet().contactTest(&probe, cb);
    return cb.found;
}

}  // namespace engine
