#pragma once
// Graphics quality: three presets and a setting for each thing they change, kept in the store
// under keys of the engine's own ("ridgeline.graphics.*", which no game key can be), read by
// the window's renderer and set from the menu or the command line (--quality).
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

struct GraphicsSettings {
    std::string preset = "medium";      // low, medium, high (custom values keep the last name)
    int shadow_resolution = 1024;       // texels a side of each shadow cascade; 0: no shadows
    int vegetation_percent = 100;       // share of the scenery drawn
    int view_distance = 3000;           // metres
    std::string antialiasing = "fxaa";  // none, fxaa, msaa4
    int grass_percent = 60;             // density of the grass near the eye; 0: none
    int render_percent = 100;           // the 3D scene's resolution, % of the window's (UI: full)

    bool operator==(const GraphicsSettings&) const = default;
};

namespace graphics_keys {
inline constexpr const char* kPreset = "ridgeline.graphics.preset";
inline constexpr const char* kShadows = "ridgeline.graphics.shadow_resolution";
inline constexpr const char* kVegetation = "ridgeline.graphics.vegetation_percent";
inline constexpr const char* kViewDistance = "ridgeline.graphics.view_distance";
inline constexpr const char* kAntialiasing = "ridgeline.graphics.antialiasing";
inline constexpr const char* kGrass = "ridgeline.graphics.grass_percent";
inline constexpr const char* kRenderScale = "ridgeline.graphics.render_percent";
}  // namespace graphics_keys

/// The settings of a preset ("low", "medium", "high"); false for another name.
bool graphics_preset(std::string_view name, GraphicsSettings& out);
/// The settings in the store (medium where a key is missing or out of range).
GraphicsSettings load_graphics_settings();
/// Writes a preset's settings to the store; false (and nothing written) for an unknown name.
bool save_graphics_preset(std::string_view name);
/// Counts saves, so that a renderer can tell when to read the settings again.
int graphics_settings_version();

/// The menu's quality control: Set("low" | "medium" | "high").
class GraphicsQuality : public Component {
    ENGINE_COMPONENT(GraphicsQuality)
  public:
    void Set(std::string preset);
    static void describe(TypeBuilder<GraphicsQuality>& t);
};

}  // namespace engine
