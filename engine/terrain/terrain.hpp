#pragma once
// The ground of a level: a height field made from a terrain recipe, with the physics collider
// made from the same samples, and the helpers that put things on it.
//
//   - Terrain: builds its ground (and a TerrainCollider on its object) when created. The
//     ground is centred on the object, which is neither rotated nor scaled.
//   - GroundPlacement: the things under its object stand on the ground: their authored y is
//     read as height above it. They are set down whenever a terrain appears (headless too).
//   - GroundFollower: keeps a moving object's feet on whatever is under it (the terrain, a
//     platform, a roof), so that characters and vehicles follow the ground.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/terrain/height_field.hpp"
#include "engine/terrain/terrain_recipe.hpp"

namespace engine {

class Terrain : public Component {
    ENGINE_COMPONENT(Terrain)
  public:
    TerrainRecipeRef recipe;

    /// The playable ground (empty before creation or without a recipe).
    const HeightField& ground() const;
    /// The render-only ground beyond the playable area (made on first call; empty when the
    /// recipe asks for none). Headless code never calls it.
    const HeightField& far_ground() const;
    /// The recipe's water surfaces (made on first call).
    const std::vector<WaterBody>& water() const;
    /// True when the world point's x, z lies over the playable ground.
    bool covers(Vec3 world) const;
    /// Ground height at the world point's x, z (clamped to the grid's edge).
    float height_at(Vec3 world) const;
    /// Unit ground normal at the world point's x, z.
    Vec3 normal_at(Vec3 world) const;
    /// The ground's material at the world point's x, z.
    TerrainMaterial material_at(Vec3 world) const;
    /// The world point on the ground below or above p.
    Vec3 on_ground(Vec3 p) const { return Vec3(p.x, height_at(p), p.z); }

    /// The first enabled terrain on an active object that covers the point, or nullptr.
    static Terrain* under(Vec3 world);
    /// Every enabled terrain on an active object.
    static std::vector<Terrain*> all();
    /// Forgets the grounds kept between scene loads (tests that change recipes).
    static void clear_cache();

    static void describe(TypeBuilder<Terrain>& t);

  protected:
    void on_create() override;

  private:
    Vec2 local(Vec3 world) const;
    std::shared_ptr<const HeightField> ground_;
    mutable std::shared_ptr<const HeightField> far_;
    mutable std::shared_ptr<const std::vector<WaterBody>> water_;
};

/// Sets the things under its object down on the ground: each placement's y becomes the ground
/// height under it plus the y it was authored with. A placement is a descendant whose parent is
/// this object or a plain folder (an object with no components, such as a list of waypoints);
/// the parts of a placement (a truck's fuel tank, a character's bones) move with it. Folders
/// themselves stay where they are unless they have no children (a waypoint); so does a terrain.
class GroundPlacement : public Component {
    ENGINE_COMPONENT(GroundPlacement)
  public:
    /// Sets every placement down on terrain (from its authored height; again when called for
    /// another terrain). Placements off the terrain are left as they are.
    void place_on(const Terrain& terrain);
    static void describe(TypeBuilder<GroundPlacement>& t);

  protected:
    void on_create() override;

  private:
    void place(Object& o, const Terrain& terrain);
    std::map<Id, float> authored_;  // each placement's authored local y
};

/// Keeps its object's feet on the surface under it each frame: the nearest solid collider
/// below a point step metres above the feet (the object's own colliders and triggers aside),
/// else the terrain. With align, the object also tilts to the surface (vehicles). When a
/// terrain appears, a follower that no GroundPlacement sets down (the player) is lifted by the
/// ground's height: its y was height above a ground that was not there yet.
class GroundFollower : public Component {
    ENGINE_COMPONENT(GroundFollower)
  public:
    float offset = 0.0f;      // height of the object's origin above the surface, metres
    float step = 0.7f;        // highest ledge it steps up onto, metres
    bool align = false;       // tilt with the ground
    bool keep_above = false;  // only lift it (a camera): never below the terrain plus offset
    LayerMask layers = LayerMask::everything();

    /// The surface height under the object now (nullopt when there is none).
    std::optional<float> surface_below() const;
    static void describe(TypeBuilder<GroundFollower>& t);

  protected:
    void on_start() override;
    void on_late_update() override;

  private:
    void follow();
};

}  // namespace engine
