#pragma once
// Geometry and the components that put it in the 3D view. These are data: the front-end draws
// them; headless, they keep their state so that tests and the console can ask.
#include <cstdint>
#include <glm/gtc/type_precision.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

/// Triangle geometry in object space (indices: three per triangle). A skinned mesh names, for
/// each vertex, up to four bones of its skeleton and their weights; it is modelled in the
/// skeleton's rest pose, and drawn posed by a palette of bone matrices.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> colors;  // empty: white
    std::vector<std::uint32_t> indices;
    std::vector<glm::u8vec4> joints;  // bone indices per vertex (empty: not skinned)
    std::vector<Vec4> weights;        // their weights, summing to 1

    bool skinned() const { return !joints.empty() && joints.size() == positions.size(); }

    /// A built-in shape by name ("cube", "plane", "quad", "sphere"), or nullptr.
    static std::shared_ptr<Mesh> primitive(std::string_view name);
};
using MeshPtr = std::shared_ptr<Mesh>;

/// The geometry of an object: a mesh recipe name, or a mesh built by code.
class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter)
  public:
    std::string mesh;     // recipe name (a built-in shape or a front-end recipe)
    MeshPtr shared_mesh;  // set by code; wins over the name

    /// shared_mesh, else the built-in shape named by mesh (or nullptr).
    MeshPtr resolved_mesh() const;
    static void describe(TypeBuilder<MeshFilter>& t);
};

/// Draws the object's MeshFilter with a colour, an optional texture and a shader by name.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
  public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    TextureRef texture;
    std::string shader = "lit";
    static void describe(TypeBuilder<MeshRenderer>& t);
};

/// A sprite drawn in the world at its object's transform.
class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer)
  public:
    SpriteRef sprite;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    static void describe(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
