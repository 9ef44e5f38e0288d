#include "engine/terrain/terrain.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "engine/core/content_cache.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

// --- grounds kept by recipe -------------------------------------------------------------------
// A scene reload (a restart) builds the same level again; its ground is kept, as the recipe is.

namespace {

struct Grounds {
    std::mutex mutex;
    std::map<TerrainRecipeRef, std::shared_ptr<const HeightField>> near, far;
};
Grounds& grounds() {
    static Grounds g;
    return g;
}

// The playable ground of a recipe read from a file is kept in the content cache too, under the
// digest of the file: width and depth (4 bytes each), then the heights row by row.

Digest ground_key(const TerrainRecipe& r) {
    return DigestBuilder().add("playable ground 1").add(r.source).finish();
}

std::optional<HeightField> kept_ground(const TerrainRecipe& r, const HeightField& shape) {
    const ContentCache* cache = content_cache_in_use();
    if (!cache || r.source.empty()) return std::nullopt;
    const std::optional<std::string> bytes = cache->load_made(ground_key(r));
    const size_t samples = shape.heights().size();
    if (!bytes || bytes->size() != 8 + 4 * samples) return std::nullopt;
    std::uint32_t size[2];
    std::memcpy(size, bytes->data(), 8);
    if (size[0] != static_cast<std::uint32_t>(shape.width()) ||
        size[1] != static_cast<std::uint32_t>(shape.depth()))
        return std::nullopt;
    HeightField g = shape;
    std::memcpy(g.heights().data(), bytes->data() + 8, 4 * samples);
    return g;
}

void keep_ground(const TerrainRecipe& r, const HeightField& g) {
    const ContentCache* cache = content_cache_in_use();
    if (!cache || r.source.empty()) return;
    std::string bytes(8 + 4 * g.heights().size(), '\0');
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(g.width()),
                                   static_cast<std::uint32_t>(g.depth())};
    std::memcpy(bytes.data(), size, 8);
    std::memcpy(bytes.data() + 8, g.heights().data(), 4 * g.heights().size());
    cache->store_made(ground_key(r), bytes);
}

HeightField playable_ground(const TerrainRecipe& r) {
    // The grid alone (all zero) says what a kept ground must measure.
    HeightField shape = ground_grid(r.size, r.cell);
    if (std::optional<HeightField> kept = kept_ground(r, shape)) return std::move(*kept);
    HeightField g = build_ground(r, r.size, r.cell);
    keep_ground(r, g);
    return g;
}

std::shared_ptr<const HeightField> ground_for(const TerrainRecipeRef& r, bool far) {
    Grounds& g = grounds();
    {
        std::lock_guard lock(g.mutex);
        auto& map = far ? g.far : g.near;
        if (auto it = map.find(r); it != map.end()) return it->second;
    }
    auto made = std::make_shared<const HeightField>(far ? build_ground(*r, r->far_size, r->far_cell)
                                                        : playable_ground(*r));
    std::lock_guard lock(g.mutex);
    return (far ? g.far : g.near).emplace(r, std::move(made)).first->second;
}

const HeightField& empty_field() {
    static const HeightField none;
    return none;
}

}  // namespace

void Terrain::clear_cache() {
    Grounds& g = grounds();
    std::lock_guard lock(g.mutex);
    g.near.clear();
    g.far.clear();
}

// --- the terrain --------------------------------------------------------------------------------

void Terrain::describe(TypeBuilder<Terrain>& t) {
    t.field("recipe", &Terrain::recipe);
}

void Terrain::on_create() {
    if (!recipe) return;
    ground_ = ground_for(recipe, false);
    // The collider reads the very samples the ground is drawn from.
    auto* collider = get_component<TerrainCollider>();
    if (!collider) collider = object().add_component<TerrainCollider>();
    collider->center = Vec3(ground_->origin().x, 0.0f, ground_->origin().y);
    collider->set_heights(ground_->width(), ground_->depth(), ground_->heights(), ground_->cell());
    for (GroundPlacement* p : runtime().find_components<GroundPlacement>()) p->place_on(*this);
    // A follower that no placement sets down was put where it is before the ground existed
    // (a level's start position taken before its terrain): its height is read as height above
    // the ground, as a placement's is.
    for (GroundFollower* f : runtime().find_components<GroundFollower>()) {
        bool placed = false;
        for (const Object* p = f->object().parent(); p && !placed; p = p->parent())
            placed = p->get_component<GroundPlacement>() != nullptr;
        Object& o = f->object();
        if (placed || !covers(o.position())) continue;
        const Vec3 at = o.position();
        o.set_position(Vec3(at.x, at.y + height_at(at) - object().position().y, at.z));
    }
}

const HeightField& Terrain::ground() const {
    return ground_ ? *ground_ : empty_field();
}

const HeightField& Terrain::far_ground() const {
    if (!far_ && recipe && recipe->far_size.x > 0.0f) far_ = ground_for(recipe, true);
    return far_ ? *far_ : empty_field();
}

const std::vector<WaterBody>& Terrain::water() const {
    if (!water_)
        water_ = std::make_shared<const std::vector<WaterBody>>(
            recipe && ground_ ? build_water(*recipe, *ground_) : std::vector<WaterBody>{});
    return *water_;
}

Vec2 Terrain::local(Vec3 world) const {
    const Vec3 o = object().position();
    return Vec2(world.x - o.x, world.z - o.z);
}

bool Terrain::covers(Vec3 world) const {
    const Vec2 p = local(world);
    return ground().covers(p.x, p.y);
}

float Terrain::height_at(Vec3 world) const {
    const Vec2 p = local(world);
    return object().position().y + ground().height_at(p.x, p.y);
}

Vec3 Terrain::normal_at(Vec3 world) const {
    const Vec2 p = local(world);
    return ground().normal_at(p.x, p.y);
}

TerrainMaterial Terrain::material_at(Vec3 world) const {
    const Vec2 p = local(world);
    return ground().material_at(p.x, p.y, recipe ? recipe->materials : MaterialRules{});
}

std::vector<Terrain*> Terrain::all() {
    // Followers ask every frame: the scene is scanned again only when objects or components
    // came or went.
    static std::uint64_t version = ~std::uint64_t{0};
    static std::vector<Terrain*> found;
    Runtime& rt = runtime();
    if (version != rt.structure_version()) {
        version = rt.structure_version();
        found = rt.find_components<Terrain>();
    }
    std::vector<Terrain*> out;
    for (Terrain* t : found)
        if (t->object().active_in_hierarchy() && t->enabled() && t->ground_) out.push_back(t);
    return out;
}

Terrain* Terrain::under(Vec3 world) {
    for (Terrain* t : all())
        if (t->covers(world)) return t;
    return nullptr;
}

// --- placements on the ground -------------------------------------------------------------

void GroundPlacement::describe(TypeBuilder<GroundPlacement>&) {}

void GroundPlacement::on_create() {
    for (Terrain* t : Terrain::all()) place_on(*t);
}

void GroundPlacement::place_on(const Terrain& terrain) {
    for (const ObjectRef& c : object().children())
        if (Object* o = c.get()) place(*o, terrain);
}

void GroundPlacement::place(Object& o, const Terrain& terrain) {
    // A folder hands placement on to its children; a leaf or anything with components is a
    // placement, and what hangs under it are its parts.
    if (o.components().empty() && o.child_count() > 0) {
        for (const ObjectRef& c : o.children())
            if (Object* child = c.get()) place(*child, terrain);
        return;
    }
    // The ground is not set down on itself.
    if (o.get_component<Terrain>()) return;
    const Vec3 at = o.position();
    if (!terrain.covers(at)) return;
    const float authored = authored_.emplace(o.id(), o.local_position().y).first->second;
    o.set_position(Vec3(at.x, terrain.height_at(at) + authored, at.z));
}

// --- following the ground -------------------------------------------------------------------

void GroundFollower::describe(TypeBuilder<GroundFollower>& t) {
    t.field("offset", &GroundFollower::offset);
    t.field("step", &GroundFollower::step);
    t.field("align", &GroundFollower::align);
    t.field("keep_above", &GroundFollower::keep_above);
    t.field("layers", &GroundFollower::layers);
}

std::optional<float> GroundFollower::surface_below() const {
    Object& self = object();
    const Vec3 feet = self.position() - Vec3(0.0f, offset, 0.0f);
    const Vec3 from = feet + Vec3(0.0f, step, 0.0f);
    // Straight down, the nearest surface not our own is the highest one.
    std::optional<float> best;
    if (const auto h = Physics::raycast_ignoring(self, from, Vec3(0, -1, 0), step + 200.0f, layers))
        best = h->point.y;
    if (!best)
        if (Terrain* t = Terrain::under(feet)) best = t->height_at(feet);
    return best;
}

void GroundFollower::on_start() {
    follow();
}

void GroundFollower::on_late_update() {
    follow();
}

void GroundFollower::follow() {
    Object& o = object();
    if (keep_above) {
        const Vec3 p = o.position();
        if (Terrain* t = Terrain::under(p); t && p.y < t->height_at(p) + offset)
            o.set_position(Vec3(p.x, t->height_at(p) + offset, p.z));
        return;
    }
    const std::optional<float> y = surface_below();
    if (!y) return;
    const Vec3 p = o.position();
    o.set_position(Vec3(p.x, *y + offset, p.z));
    if (!align) return;
    Terrain* t = Terrain::under(p);
    if (!t) return;
    // Keep the heading, tilt the up axis to the ground's normal.
    const Vec3 up = t->normal_at(p);
    Vec3 forward = o.forward();
    forward = glm::normalize(forward - up * glm::dot(forward, up));
    if (!std::isfinite(forward.x)) return;
    o.set_rotation(look_rotation(forward, up));
}

ENGINE_REGISTER_COMPONENT(Terrain)
ENGINE_REGISTER_COMPONENT(GroundPlacement)
ENGINE_REGISTER_COMPONENT(GroundFollower)

}  // namespace engine
