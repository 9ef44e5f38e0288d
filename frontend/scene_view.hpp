#pragma once
// What the 3D view shows, worked out without any drawing: for a camera, every visible model with
// its world transform and colour. Models come from MeshFilter recipes; an object with a collider
// and no renderer shows its collider's shape in a neutral colour.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/ui.hpp"
#include "frontend/body_poses.hpp"
#include "frontend/meshes/mesh_recipes.hpp"

namespace frontend {

/// One model to draw. A skinned mesh comes with its palette: one matrix per bone, taking the
/// mesh's rest-pose corners to the pose (model space; model then places it in the world).
struct Drawable {
    engine::MeshPtr mesh;
    engine::Mat4 model{1.0f};
    engine::Vec4 color{1.0f};
    std::vector<engine::Mat4> skin;
};

/// The colour of collider shapes drawn for objects without a renderer.
inline constexpr engine::Vec4 kColliderColor{0.62f, 0.62f, 0.6f, 1.0f};

/// The world transform of an object (translation, rotation, scale of it and its ancestors).
engine::Mat4 world_matrix(const engine::Object& o);

/// Resolves recipe names to models and keeps them; one per process is plenty.
class MeshLibrary {
  public:
    /// The model a MeshFilter names (its shared mesh, a built-in shape, a recipe file or a
    /// kind named by the name itself); a rigged kind's comes skinned in its rest pose. nullptr
    /// when the name means nothing.
    engine::MeshPtr resolve(const engine::MeshFilter& filter, const engine::Object& o);
    /// The model a recipe name stands for on object o (as resolve, without a shared mesh).
    engine::MeshPtr resolve_name(const std::string& name, const engine::Object& o);
    /// The kind a recipe name stands for ("" when none).
    std::string kind_of(const std::string& name);
    /// Poses a drawable of recipe name on object o: a skinned mesh of a rigged kind gets its
    /// palette (and the recipe's size); anything else is left as it is.
    void pose(const std::string& name, const engine::Object& o, Drawable& d);
    /// The shape of a collider in its object's space (nullptr for an empty mesh or grid).
    engine::MeshPtr collider_shape(const engine::Collider& collider, engine::Mat4& local);
    /// Centre and radius of a sphere round a mesh's points (cached per mesh).
    std::pair<engine::Vec3, float> bounding_sphere(const engine::MeshPtr& mesh);
    /// Forgets every model (after a content change).
    void clear();

  private:
    const MeshRecipe* recipe(const std::string& name);
    engine::MeshPtr cached(const std::string& key, const std::function<engine::MeshPtr()>& make);

    std::map<std::string, std::unique_ptr<MeshRecipe>> recipes_;  // null entry: not a recipe
    std::map<std::string, engine::MeshPtr> meshes_;
    std::map<const engine::Component*, std::pair<std::size_t, engine::MeshPtr>> grids_;
    struct Sphere {
        std::weak_ptr<engine::Mesh> mesh;
        engine::Vec3 centre;
        float radius;
    };
    std::map<const engine::Mesh*, Sphere> spheres_;
    BodyPoses poses_;
};

/// Every model camera sees (its culling mask against each object's layer), in scene order.
/// An object with a MeshFilter shows its recipe. Without one, an object with a renderer or a
/// solid collider whose name says a kind ("Deer", "Rock1") shows that kind's model, fitted to
/// its collider; else its solid colliders show their shapes (renderer colour, else neutral).
/// A small model the camera sits inside (the player's own body, seen through the scope) is left
/// out.
std::vector<Drawable> collect_drawables(const engine::Camera& camera, MeshLibrary& library);

/// One camera's turn in a frame: draw its sky first (a full clear) or overlay the picture.
struct CameraPass {
    engine::Camera* camera = nullptr;
    bool sky = true;
};

/// The cameras to draw, lowest depth first. A camera that sees every layer clears the screen
/// with its sky, so the cameras below the last such one are left out (they would change
/// nothing); one with a narrower mask overlays what is there; one that sees nothing is skipped.
std::vector<CameraPass> camera_passes();

}  // namespace frontend
