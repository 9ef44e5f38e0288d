/*
 * Decides what material a hit object counts as, by walking up its parents once for each kind of
 * evidence. An explicit Surface wins over a motor, and a motor over a model name, however much
 * nearer the weaker evidence is. Whatever stays undecided is dust.
 */
#include "kit/surface.hpp"

#include <algorithm>
#include <cctype>

#include "engine/render/mesh.hpp"
#include "kit/character_motor.hpp"

namespace kit {

void Surface::describe(engine::TypeBuilder<Surface>& t) {
    t.field("kind", &Surface::kind);
}
ENGINE_REGISTER_COMPONENT(Surface)

SurfaceKind surface_from_name(std::string_view name) {
    if (name == "wood") return SurfaceKind::Wood;
    if (name == "metal") return SurfaceKind::Metal;
    if (name == "flesh") return SurfaceKind::Flesh;
    return SurfaceKind::Dust;
}

namespace {

// A model's recipe name says what it is made of ("tree_2", "truck", "FuelBarrel").
std::optional<SurfaceKind> by_model(const engine::Object& o) {
    const auto* filter = o.get_component<engine::MeshFilter>();
    if (!filter) return std::nullopt;
    std::string name = filter->mesh;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Words match anywhere in the lower-cased name, so "FuelBarrel" is metal through "barrel".
    // Wood is tried first: a name holding both "stand" and "tank" is wood, and a new word must not
    // occur inside unrelated names.
    for (const char* w : {"tree", "stand", "fence", "hut", "house", "building", "crate", "log"})
        if (name.find(w) != std::string::npos) return SurfaceKind::Wood;
    for (const char* w :
         {"vehicle", "truck", "jeep", "tank", "heli", "jet", "barrel", "turret", "drum"})
        if (name.find(w) != std::string::npos) return SurfaceKind::Metal;
    // surface_of turns this into dust and does not climb on to a higher model.
    return std::nullopt;
}

}  // namespace

SurfaceKind surface_of(const engine::Object& hit) {
    for (const engine::Object* o = &hit; o; o = o->parent())
        if (const auto* s = o->get_component<Surface>()) return surface_from_name(s->kind);
    for (const engine::Object* o = &hit; o; o = o->parent())
        if (o->get_component<CharacterMotor>()) return SurfaceKind::Flesh;
    // The nearest model on it or above it says what it is made of.
    for (const engine::Object* o = &hit; o; o = o->parent())
        if (o->get_component<engine::MeshFilter>()) return by_model(*o).value_or(SurfaceKind::Dust);
    return SurfaceKind::Dust;
}

}  // namespace kit
