#pragma once
// Low-poly models built by code from recipe names. A scene's MeshFilter names a recipe; the
// recipe file content/meshes/NAME.yaml (optional) gives its kind and parameters, else the name
// itself says the kind ("deer", "tree_2", "Rock" ...). Colours are baked into the vertices; the
// renderer tints them with the MeshRenderer's colour.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/data.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/ui.hpp"

namespace frontend {

/// What a recipe asks for: a kind of model and its parameters.
struct MeshRecipe {
    std::string kind;          // see mesh_kinds()
    engine::Vec4 color{1.0f};  // multiplies the kind's own colours
    engine::Vec3 size{1.0f};   // scale of the model
    int seed = 1;              // varies trees, rocks, terrain
    float extent = 200.0f;     // terrain: side length in metres
    int resolution = 48;       // terrain: cells per side
    float height = 12.0f;      // terrain: hill height in metres
    int antlers = 0;           // deer: points on each antler (0: a doe)
    // Buildings (cabin, barracks, watchtower): the plan, width along x and depth along z, and
    // the height of the walls (a watchtower's: of its platform); 0 keeps the kind's own.
    engine::Vec2 footprint{0.0f};
    float wall_height = 0.0f;
    // Fences: the line they run along, in metres on the object's ground (x, z); empty keeps
    // the kind's own (a straight run along x).
    std::vector<engine::Vec2> path;
};

/// The kinds of model the generators know.
const std::vector<std::string>& mesh_kinds();

/// The kind a bare recipe or object name stands for: the longest kind name or word for one
/// found in it ("tree_2" -> tree, "Guard1" -> soldier, "FinalCheckPoint" -> checkpoint), or ""
/// when the name says none of them.
std::string kind_from_name(std::string_view name);

/// Reads a recipe file's data (kind, color, size, seed, extent, resolution, height, antlers,
/// footprint, wall_height, path); throws ContentError for a bad value.
MeshRecipe read_mesh_recipe(const engine::Data& d);

/// Builds the model of a recipe. A rigged kind (people, deer, machines: rig_use() in
/// creature_meshes.hpp) comes skinned in its rig's rest pose, its size left to the drawing.
engine::MeshPtr build_mesh(const MeshRecipe& recipe);

/// A height field as a mesh: width x depth samples along x then z, cell_size apart, coloured
/// by height and slope.
engine::MeshPtr build_height_field(int width, int depth, const std::vector<float>& heights,
                                   float cell_size, engine::Vec4 tint = engine::Vec4(1.0f));

/// The main colour of a kind's model (what a plain colour on its renderer replaces).
engine::Vec4 main_color(std::string_view kind);

/// True for the kinds of living bodies (deer, people): they keep their own size where they
/// stand in for a collider, and turn into ragdolls.
bool is_body_kind(std::string_view kind);

}  // namespace frontend
