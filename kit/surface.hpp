#pragma once
// What a bullet meets: the kind of surface decides the impact's sound and effect.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace kit {

enum class SurfaceKind { Dust, Wood, Metal, Flesh };

/// Names the surface of its object and everything under it ("dust", "wood", "metal", "flesh").
class Surface : public engine::Component {
    ENGINE_COMPONENT(Surface)
  public:
    std::string kind = "dust";
    static void describe(engine::TypeBuilder<Surface>& t);
};

/// The surface of a hit object: the nearest Surface on it or above it; else flesh for a
/// character (an object with a motor on it or above it); else what the nearest model on it or
/// above it is of (trees, stands and huts are wood; vehicles, barrels and turrets are metal);
/// else dust (the ground, rock).
SurfaceKind surface_of(const engine::Object& hit);
/// The kind of a surface name, dust for an unknown one.
SurfaceKind surface_from_name(std::string_view name);

}  // namespace kit
