#pragma once
// Scenery scattered over a level's ground from a recipe: content/scenery/NAME.yaml.
//
//   seed: 4
//   area: [1200, 1200]                 # metres round the scatter's object
//   keep_clear:                        # paths and objectives stay open
//     - {rect: [-60, -60, 60, 90]}     # x0, z0, x1, z1 from the object
//     - {line: [[0, -60], [0, 300]], width: 12}
//     - {point: [40, 20], radius: 15}
//   layers:
//     - {kind: conifer, density: 90, cluster: 160, cover: 0.5, scale: [0.8, 1.4], collider: trunk}
//     - {kind: bush, density: 60, cluster: 60, cover: 0.4, scale: [0.6, 1.2], reach: 300}
//     - {kind: rock, density: 4, scale: [0.6, 2.5], collider: rock, on: [rock, dirt, grass]}
//
// density: instances a hectare where the layer grows at all; cluster: the size of its patches
// (metres); cover: the share of the ground its patches take (0..1); on: the ground materials it
// grows on (default grass, meadow, dirt); steep: the steepest slope (1 - normal.y) it stands on;
// reach: how far away it is still drawn (metres); collider: "trunk" or "rock" when it stops
// bullets and walkers (the physics gets those, headless too), none for leaves and grass.
// Placement is deterministic: the same recipe on the same ground gives the same instances.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/terrain/terrain.hpp"

namespace engine {

struct ScatterLayer {
    std::string kind;
    float density = 50.0f;  // per hectare
    float cluster = 120.0f;
    float cover = 0.5f;
    Vec2 scale{0.8f, 1.2f};
    float steep = 0.35f;
    float reach = 1500.0f;
    std::vector<TerrainMaterial> on{TerrainMaterial::Grass, TerrainMaterial::Meadow,
                                    TerrainMaterial::Dirt};
    enum class Collider { None, Trunk, Rock } collider = Collider::None;
};

struct KeepClear {
    enum class Shape { Rect, Line, Point } shape = Shape::Rect;
    Vec4 rect{0.0f};
    std::vector<Vec2> line;
    float width = 0.0f;  // line: metres across; point: radius
};

struct ScatterRecipe {
    std::string name;
    int seed = 1;
    Vec2 area{1000.0f, 1000.0f};
    std::vector<KeepClear> keep_clear;
    std::vector<ScatterLayer> layers;
};
using ScatterRecipeRef = std::shared_ptr<const ScatterRecipe>;

/// One piece of scenery, in world space.
struct ScatterInstance {
    Vec3 position{0.0f};
    float yaw = 0.0f;  // degrees
    float scale = 1.0f;
    int layer = 0;      // index into the recipe's layers
    float tint = 0.5f;  // 0..1, a per-instance colour variation
};

ScatterRecipe read_scatter_recipe(const Data& d, const std::string& name);
ScatterRecipeRef load_scatter_recipe(std::string_view name);

/// The instances of the chosen layers of a recipe on a terrain (density multiplies every
/// layer's), in a fixed order.
std::vector<ScatterInstance> place_scatter(const ScatterRecipe& r, const Terrain& ground,
                                           Vec3 centre, float density, bool colliders_only);

template <>
struct Codec<ScatterRecipeRef> {
    static void read(const Data& d, ScatterRecipeRef& v, LoadContext&);
    static std::string write(const ScatterRecipeRef& v) { return v ? v->name : "null"; }
};

/// Scenery on the level's ground. When created (the terrain under it already there) it gives
/// the physics the trunks and rocks that stop bullets, one triangle mesh on a child object
/// named "Obstacles"; everything else is made only when something draws it.
class Scatter : public Component {
    ENGINE_COMPONENT(Scatter)
  public:
    ScatterRecipeRef recipe;
    float density = 1.0f;  // multiplies every layer's density (quality, benchmarks)

    /// The instances that stop bullets (made at creation).
    const std::vector<ScatterInstance>& obstacles() const { return obstacles_; }
    /// Every instance of every layer (made on first call; the renderer's, never headless).
    const std::vector<ScatterInstance>& instances();
    static void describe(TypeBuilder<Scatter>& t);

  protected:
    void on_create() override;

  private:
    std::vector<ScatterInstance> obstacles_;
    std::vector<ScatterInstance> all_;
    bool all_made_ = false;
};

}  // namespace engine
