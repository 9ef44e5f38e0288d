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
    std::string kind;  // terrain tree rock building deer soldier vehicle barrel checkpoint bullet
                       // stand fence
    engine::Vec4 color{1.0f};  // multiplies the kind's own colours
    engine::Vec3 size{1.0f};   // scale of the model
    int seed = 1;              // varies trees, rocks, terrain
    float extent = 200.0f;     // terrain: side length in metres
    int resolution = 48;       // terrain: cells per side
    float height = 12.0f;      // terrain: hill height in metres
};

/// The kinds of model the generators know.
const std::vector<std::string>& mesh_kinds();

/// The kind a bare recipe or object name stands for: the longest kind name or word for one
/// found in it ("tree_2" -> tree, "Guard1" -> soldier, "FinalCheckPoint" -> checkpoint), or ""
/// when the name says none of them.
std::string kind_from_name(std::string_view name);

/// Reads a recipe file's data (kind, color, size, seed, extent, resolution, height); throws
/// ContentError for a bad value.
MeshRecipe read_mesh_recipe(const engine::Data& d);

/// How a character model is posed: the walk cycle phase (0..1) and how far the legs swing
/// (0 standing, 1 running), and whether it lies dead.
struct Pose {
    float phase = 0.0f;
    float swing = 0.0f;
    bool dead = false;
};

/// Builds the model of a recipe in a pose (the pose matters for deer and soldiers only).
engine::MeshPtr build_mesh(const MeshRecipe& recipe, const Pose& pose = {});

/// A height field as a mesh: width x depth samples along x then z, cell_size apart, coloured
/// by height and slope.
engine::MeshPtr build_height_field(int width, int depth, const std::vector<float>& heights,
                                   float cell_size, engine::Vec4 tint = engine::Vec4(1.0f));

/// The main colour of a kind's model (what a plain colour on its renderer replaces).
engine::Vec4 main_color(std::string_view kind);

/// True for kinds whose pose changes with their animator state.
bool is_posed_kind(std::string_view kind);

/// The pose of a posed model for an animator state and the seconds spent in it.
Pose pose_for_state(std::string_view state, float state_time);

}  // namespace frontend
