#pragma once
// The skinned models: deer, people and machines, modelled in their rig's rest pose and bound to
// its bones. A recipe's kind picks the rig and the role the rig poses it for.
#include <string>
#include <string_view>

#include "engine/render/mesh.hpp"
#include "engine/render/rig.hpp"
#include "frontend/meshes/mesh_recipes.hpp"

namespace frontend {

/// The rig a kind of model is posed by, and its role in it ("" rig: not rigged).
struct RigUse {
    std::string rig;
    std::string role;
};
RigUse rig_use(std::string_view kind);

/// Builds a rigged kind's model in the rig's rest pose, each corner bound to its bones.
engine::MeshPtr build_rigged_mesh(const MeshRecipe& recipe, const engine::Rig& rig);

}  // namespace frontend
