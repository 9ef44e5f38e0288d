/*
 * Turns the engine's objects into what the renderer draws: for one camera, a list of meshes with
 * world matrices, tints and skin palettes. collect_drawables takes the list from collect_all and
 * drops small models the eye is inside. For each object collect_all picks a mesh filter, a model
 * named after the object or the plain shapes of its colliders, and asks MeshLibrary for the
 * meshes. The library builds a mesh on first request and keeps it, so later frames mostly look
 * things up. camera_passes decides which cameras need drawing at all.
 */
#include "frontend/scene_view.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/rig.hpp"
#include "engine/terrain/scatter.hpp"
#include "engine/terrain/terrain.hpp"
#include "frontend/meshes/creature_meshes.hpp"

namespace frontend {

using engine::Mat4;
using engine::Vec3;

// Scale applies first, then rotation, then translation, and the parents' matrices multiply from
// the left up to the root. A child at x = 1 under a parent at x = 10 with scale 2 ends at 10 + 2 *
// 1 = 12.
Mat4 world_matrix(const engine::Object& o) {
    const Mat4 local = glm::translate(Mat4(1.0f), o.local_position()) *
                       glm::mat4_cast(o.local_rotation()) * glm::scale(Mat4(1.0f), o.local_scale());
    return o.parent() ? world_matrix(*o.parent()) * local : local;
}

// The sphere is centred on the mesh's box and reaches its corner, so it holds every point without
// being the tightest: a unit cube gives 0.866. The mesh must not be null. Entries are keyed by
// address, and the lock check catches a new mesh allocated where a freed one was. Positions edited
// in place do not refresh an entry.
std::pair<Vec3, float> MeshLibrary::bounding_sphere(const engine::MeshPtr& mesh) {
    auto it = spheres_.find(mesh.get());
    if (it == spheres_.end() || it->second.mesh.lock() != mesh) {
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : mesh->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        // Without points the start values are still inverted, and the radius would overflow; this
        // gives a zero sphere at the origin.
        if (mesh->positions.empty()) lo = hi = Vec3(0.0f);
        const Vec3 c = (lo + hi) * 0.5f;
        it = spheres_.insert_or_assign(mesh.get(), Sphere{mesh, c, glm::length(hi - c)}).first;
    }
    return {it->second.centre, it->second.radius};
}

// Pointers returned by recipe() die here, since the map owns the recipes. Meshes already handed
// out live on through their shared pointers.
void MeshLibrary::clear() {
    poses_.clear();
    spheres_.clear();
    recipes_.clear();
    meshes_.clear();
    grids_.clear();
}

// A recipe file wins over the kind read from the name. The answer is stored even when it is null,
// so a name without a recipe costs one disk check and not one per object per frame; a file added
// later is seen only after clear(). The pointer stays valid while the map grows, because the map
// holds the recipe through a unique_ptr.
const MeshRecipe* MeshLibrary::recipe(const std::string& name) {
    auto it = recipes_.find(name);
    if (it != recipes_.end()) return it->second.get();
    std::unique_ptr<MeshRecipe> r;
    const std::string file = engine::runtime().content_dir() + "/meshes/" + name + ".yaml";
    std::error_code ec;
    // With the error code, a file system failure counts as no file and does not throw.
    if (!engine::runtime().content_dir().empty() && std::filesystem::is_regular_file(file, ec)) {
        try {
            r = std::make_unique<MeshRecipe>(read_mesh_recipe(engine::Data::parse_file(file)));
        } catch (const engine::ContentError& e) {
            // A malformed file falls through to the kind from the name, and as the result is
            // stored the warning is not repeated until clear().
            engine::log_warning(std::string("mesh recipe: ") + e.what());
        }
    }
    if (!r) {
        const std::string kind = kind_from_name(name);
        if (!kind.empty()) {
            r = std::make_unique<MeshRecipe>();
            r->kind = kind;
        }
    }
    return recipes_.emplace(name, std::move(r)).first->second.get();
}

// Runs make once per key and stores its result, null included; if make throws, nothing is stored.
// Callers prefix their keys ("prim:", "recipe:") so that a primitive and a recipe of the same name
// stay apart.
engine::MeshPtr MeshLibrary::cached(const std::string& key,
                                    const std::function<engine::MeshPtr()>& make) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    return meshes_.emplace(key, make()).first->second;
}

// An empty string means no recipe; tint_for and collect_all both test for it.
std::string MeshLibrary::kind_of(const std::string& name) {
    const MeshRecipe* r = recipe(name);
    return r ? r->kind : std::string();
}

engine::MeshPtr MeshLibrary::resolve(const engine::MeshFilter& filter, const engine::Object& o) {
    if (filter.shared_mesh) return filter.shared_mesh;
    return resolve_name(filter.mesh, o);
}

// Primitives come first, so a recipe cannot replace a primitive of the same name. Null means that
// neither exists.
engine::MeshPtr MeshLibrary::resolve_name(const std::string& name, const engine::Object& o) {
    if (name.empty()) return nullptr;
    if (auto prim = cached("prim:" + name, [&] { return engine::Mesh::primitive(name); }))
        return prim;
    const MeshRecipe* r = recipe(name);
    if (!r) return nullptr;
    if (r->kind == "terrain")
        if (auto* grid = o.get_component<engine::TerrainCollider>()) {
            // The matrix can be dropped because collider_shape sets it to identity for a terrain.
            // Without any triangles the search goes on to the recipe's own mesh.
            Mat4 unused(1.0f);
            if (auto m = collider_shape(*grid, unused)) return m;
        }
    return cached("recipe:" + name, [&] { return build_mesh(*r); });
}

// Leaves the drawable in its rest pose when the mesh has no skin or its kind no rig. Call it after
// d.model is set, as it multiplies onto that matrix.
void MeshLibrary::pose(const std::string& name, const engine::Object& o, Drawable& d) {
    if (!d.mesh || !d.mesh->skinned()) return;
    const MeshRecipe* r = recipe(name);
    if (!r) return;
    const RigUse use = rig_use(r->kind);
    const engine::Rig* rig = use.rig.empty() ? nullptr : engine::find_rig(use.rig);
    if (!rig) return;
    d.skin = poses_.palette(o, *rig, use.role);
    // Multiplied on the right, the recipe's size scales the model in its own space, before the
    // object's placement.
    if (r->size != Vec3(1.0f)) d.model = d.model * glm::scale(Mat4(1.0f), r->size);
}

// Returns a mesh and writes to local the matrix that takes it into the object's space. Boxes,
// spheres and capsules share cached primitives and differ only in that matrix; height fields and
// triangle meshes are built per collider. Null means there is nothing to draw.
engine::MeshPtr MeshLibrary::collider_shape(const engine::Collider& c, Mat4& local) {
    local = glm::translate(Mat4(1.0f), c.center);
    if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
        local = local * glm::scale(Mat4(1.0f), box->size);
        return cached("prim:cube", [] { return engine::Mesh::primitive("cube"); });
    }
    if (auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) {
        local = local * glm::scale(Mat4(1.0f), Vec3(s->radius * 2.0f));
        return cached("prim:sphere", [] { return engine::Mesh::primitive("sphere"); });
    }
    if (auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        Vec3 size(cap->radius * 2.0f);
        // A capsule is drawn as a stretched sphere. Height includes the round ends and is never
        // less than the diameter: radius 0.5 along y gives (1, 2, 1) for height 2, and (1, 1, 1)
        // for height 0.4.
        size[std::clamp(cap->direction, 0, 2)] = std::max(cap->height, cap->radius * 2.0f);
        local = local * glm::scale(Mat4(1.0f), size);
        return cached("prim:sphere", [] { return engine::Mesh::primitive("sphere"); });
    }
    // Grids and triangle meshes are rebuilt when their data changes (size and a few samples
    // stand for the data: a full hash every frame would cost more than it saves).
    auto fingerprint = [](const auto& v) {
        // Below 32 values the step is 1 and each value counts; 1000 values are read in steps of
        // 62, which makes 17 samples. The minimum of 1 keeps the loop moving for short arrays. A
        // rebuild needs a change in the size or in a sampled value.
        std::size_t h = v.size();
        for (std::size_t i = 0; i < v.size(); i += std::max<std::size_t>(1, v.size() / 16))
            h = h * 31u + std::hash<float>{}(static_cast<float>(v[i]));
        return h;
    };
    if (auto* t = dynamic_cast<const engine::TerrainCollider*>(&c)) {
        // A height field ignores the collider's centre and sits at the object's origin.
        local = Mat4(1.0f);
        // The width is mixed in so that the same heights cut into rows of another length are
        // rebuilt.
        const std::size_t fp = fingerprint(t->heights) ^ static_cast<std::size_t>(t->width);
        auto& slot = grids_[&c];
        if (!slot.second || slot.first != fp) {
            slot = {fp, build_height_field(t->width, t->depth, t->heights, t->cell_size)};
        }
        return slot.second->indices.empty() ? nullptr : slot.second;
    }
    if (auto* mc = dynamic_cast<const engine::MeshCollider*>(&c)) {
        const std::size_t fp = mc->vertices.size() * 7919u + fingerprint(mc->indices);
        auto& slot = grids_[&c];
        if (!slot.second || slot.first != fp) {
            auto m = std::make_shared<engine::Mesh>();
            m->positions = mc->vertices;
            m->normals.assign(mc->vertices.size(), Vec3(0, 1, 0));
            // An incomplete triangle at the end is ignored: 8 indices give two triangles.
            for (std::size_t i = 0; i + 2 < mc->indices.size(); i += 3) {
                bool ok = true;
                for (std::size_t k = 0; k < 3; ++k)
                    ok = ok && mc->indices[i + k] >= 0 &&
                         static_cast<std::size_t>(mc->indices[i + k]) < mc->vertices.size();
                // The whole triangle goes, since leaving out a single index would shift the
                // grouping of all that follow.
                if (!ok) continue;
                for (std::size_t k = 0; k < 3; ++k)
                    m->indices.push_back(static_cast<std::uint32_t>(mc->indices[i + k]));
            }
            slot = {fp, m};
        }
        return slot.second->indices.empty() ? nullptr : slot.second;
    }
    return nullptr;
}

namespace {

/// The renderer's colour as a tint of a generated model: white leaves the model's own colours,
/// another colour takes the place of the kind's main colour.
engine::Vec4 tint_for(engine::Vec4 color, const std::string& kind) {
    if (color == engine::Vec4(1.0f) || kind.empty()) return color;
    const engine::Vec4 main = main_color(kind);
    engine::Vec4 t(1.0f);
    // The tint is a ratio to the main colour: a wanted 0.25 over a main 0.5 gives 0.5. The floor
    // of 0.05 avoids dividing by zero, and the cap of 4 keeps dark main colours from blowing up:
    // 0.9 over 0.01 becomes 18, then 4.
    for (int i = 0; i < 3; ++i) t[i] = std::clamp(color[i] / std::max(main[i], 0.05f), 0.0f, 4.0f);
    t.a = color.a;
    return t;
}

/// Bounds (min, max) of a mesh's points.
std::pair<Vec3, Vec3> bounds(const engine::Mesh& m) {
    // A mesh without points comes back inverted (min above max), so callers must guard the span.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return {lo, hi};
}

/// The box a solid collider fills in its object's space (min, max), if it is a simple shape.
std::optional<std::pair<Vec3, Vec3>> collider_box(const engine::Collider& c) {
    Vec3 half;
    if (auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) {
        half = b->size * 0.5f;
    } else if (auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) {
        half = Vec3(s->radius);
    } else if (auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        half = Vec3(cap->radius);
        half[std::clamp(cap->direction, 0, 2)] = std::max(cap->height * 0.5f, cap->radius);
    } else {
        // Height fields and triangle meshes have no simple box, and a model on such a collider
        // keeps its own size.
        return std::nullopt;
    }
    return std::make_pair(c.center - half, c.center + half);
}

// Matches the start of the name in any case: "Ground_01" passes, "Underground" does not.
bool is_ground_name(const std::string& name) {
    std::string lower;
    for (char ch : name)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    return lower.rfind("ground", 0) == 0 || lower.rfind("terrain", 0) == 0;
}

}  // namespace

// Declared ahead for collect_drawables, and outside the unnamed namespaces so that it names the
// same function as the definition further down.
std::vector<Drawable> collect_all(const engine::Camera& camera, MeshLibrary& library);

namespace {

/// True when eye lies inside a small model (a body the camera is in, as a scope view is).
bool eye_inside(const Drawable& d, MeshLibrary& library, Vec3 eye) {
    const auto [centre, radius] = library.bounding_sphere(d.mesh);
    // The columns' lengths are the scales along the three axes; the largest keeps the sphere
    // around a model that is stretched unevenly.
    const float scale = std::max({glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])),
                                  glm::length(Vec3(d.model[2]))});
    const float r = radius * scale;
    if (r > 4.0f) return false;  // ground, buildings: the camera may well stand on or in them
    // A posed body reaches beyond its rest pose (the hunter's rifle at the shoulder).
    const float reach = d.skin.empty() ? r : r * 1.3f;
    return glm::length(Vec3(d.model * engine::Vec4(centre, 1.0f)) - eye) < reach;
}

}  // namespace

// The eye test belongs to this camera alone, so a body hidden from the camera inside it still
// shows in another camera's list.
std::vector<Drawable> collect_drawables(const engine::Camera& camera, MeshLibrary& library) {
    const std::vector<Drawable> all = collect_all(camera, library);
    const Vec3 eye = camera.object().position();
    std::vector<Drawable> out;
    out.reserve(all.size());
    for (const Drawable& d : all)
        if (!eye_inside(d, library, eye)) out.push_back(d);
    return out;
}

// An object takes the first route that applies: its mesh filter, then a model found by its name,
// then its solid colliders' shapes.
std::vector<Drawable> collect_all(const engine::Camera& camera, MeshLibrary& library) {
    std::vector<Drawable> out;
    for (engine::Object* o : engine::runtime().all_objects()) {
        if (!o->active_in_hierarchy() || !camera.sees_layer(o->layer())) continue;
        // The ground and the scenery have passes of their own (a scenery's obstacles are its
        // trees' trunks and its rocks, drawn as those).
        if (o->get_component<engine::Terrain>() || o->get_component<engine::Scatter>()) continue;
        if (o->parent() && o->parent()->get_component<engine::Scatter>()) continue;
        auto* renderer = o->get_component<engine::MeshRenderer>();
        // A disabled renderer hides the object altogether, colliders included, whereas an object
        // with no renderer at all can still show its colliders.
        if (renderer && !renderer->enabled()) continue;
        const Mat4 world = world_matrix(*o);
        if (auto* filter = o->get_component<engine::MeshFilter>()) {
            if (!renderer) continue;
            if (auto mesh = library.resolve(*filter, *o)) {
                Drawable d{
                    mesh, world, tint_for(renderer->color, library.kind_of(filter->mesh)), {}};
                library.pose(filter->mesh, *o, d);
                out.push_back(std::move(d));
            }
            // An object with a filter stops here even if its mesh was not found; its colliders are
            // not drawn instead.
            continue;
        }
        // A ragdoll's bones are drawn by their body's skinned model, not as capsules.
        if (const engine::Object* up = o->parent(); up && up->get_component<engine::RagdollRig>())
            continue;
        std::vector<engine::Collider*> solids;
        for (auto* c : o->get_components<engine::Collider>())
            // Triggers are invisible zones; drawn solid they would hide what they surround.
            if (c->enabled() && !c->is_trigger()) solids.push_back(c);
        if (!renderer && solids.empty()) continue;
        const std::string kind = library.kind_of(o->name());
        // Terrain is left to the collider route below, which draws the actual heights.
        if (!kind.empty() && kind != "terrain") {
            if (auto mesh = library.resolve_name(o->name(), *o)) {
                Mat4 fit(1.0f);
                // Characters keep their own (life) size; props take their collider's.
                if (!solids.empty() && !is_body_kind(kind))
                    if (auto box = collider_box(*solids.front())) {
                        // Stretch the model's bounds over the collider's, feet on its floor.
                        const auto [lo, hi] = bounds(*mesh);
                        // A flat model, such as a plane, has no span on one axis; the minimum
                        // prevents a division by zero.
                        const Vec3 span = glm::max(hi - lo, Vec3(1e-3f));
                        const Vec3 want = box->second - box->first;
                        const Vec3 k = want / span;
                        // Read from the right: the centre of the model's floor moves to the
                        // origin, the model is stretched, then it moves to the centre of the
                        // collider's floor. A model from y = -1 to 1 in a box from 0 to 3 has k =
                        // 1.5, so -1 lands on 0 and 1 on 3.
                        fit =
                            glm::translate(Mat4(1.0f),
                                           Vec3((box->first.x + box->second.x) * 0.5f, box->first.y,
                                                (box->first.z + box->second.z) * 0.5f)) *
                            glm::scale(Mat4(1.0f), k) *
                            glm::translate(Mat4(1.0f),
                                           -Vec3((lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f));
                    }
                Drawable d{mesh,
                           world * fit,
                           tint_for(renderer ? renderer->color : engine::Vec4(1.0f), kind),
                           {}};
                library.pose(o->name(), *o, d);
                out.push_back(std::move(d));
                continue;
            }
        }
        // Reached when no model goes by the object's name, or for terrain.
        const engine::Vec4 color = renderer                    ? renderer->color
                                   : is_ground_name(o->name()) ? main_color("terrain")
                                                               : kColliderColor;
        for (auto* c : solids) {
            Mat4 local(1.0f);
            if (auto mesh = library.collider_shape(*c, local))
                out.push_back({mesh, world * local, color, {}});
        }
    }
    return out;
}

// Cameras keep the order of all_enabled(), and those with an empty mask are left out as they see
// nothing. With no cameras left the list is empty.
std::vector<CameraPass> camera_passes() {
    std::vector<engine::Camera*> cams;
    for (engine::Camera* cam : engine::Camera::all_enabled())
        if (!cam->culling_mask.empty()) cams.push_back(cam);
    std::size_t start = 0;
    // The last camera that sees everything becomes the start, and those before it are dropped.
    // With masks everything, narrow, everything, narrow, only the last two passes remain. If no
    // camera sees everything, start stays 0 and the first one is flagged like a full view.
    for (std::size_t i = 0; i < cams.size(); ++i)
        if (cams[i]->culling_mask.is_everything()) start = i;
    std::vector<CameraPass> out;
    for (std::size_t i = start; i < cams.size(); ++i)
        out.push_back({cams[i], i == start || cams[i]->culling_mask.is_everything()});
    return out;
}

}  // namespace frontend
