/*
 * Turns a preset name into a full set of graphics values and carries them to and from the store.
 * Loading starts from the stored preset and then lets each separate key override its own field, so
 * one value can differ while the preset's name stays. Saving writes a key for every field, which
 * replaces such overrides, and then raises a counter held in memory that starts at 0 in each run.
 */
#include "engine/render/quality.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"

namespace engine {

namespace {
std::atomic<int> saves{0};
}

// An unknown name returns before s is touched, so the caller's values survive.
bool graphics_preset(std::string_view name, GraphicsSettings& s) {
    if (name == "low") {
        s = {"low", 512, 40, 1500, "none", 0, 50};
    } else if (name == "medium") {
        s = {"medium", 1024, 100, 3000, "fxaa", 60, 50};
    } else if (name == "high") {
        s = {"high", 2048, 100, 6000, "msaa4", 100, 100};
    } else {
        return false;
    }
    return true;
}

GraphicsSettings load_graphics_settings() {
    using namespace graphics_keys;
    GraphicsSettings s;
    Store& st = store();
    graphics_preset(st.get_string(kPreset, "medium"), s);
    const int shadows = st.get_int(kShadows, s.shadow_resolution);
    // A size off this list is ignored, not rounded: 3000 leaves the preset's size, while a
    // vegetation of 150 below is clamped to 100.
    if (shadows == 0 || shadows == 512 || shadows == 1024 || shadows == 2048 || shadows == 4096)
        s.shadow_resolution = shadows;
    s.vegetation_percent = std::clamp(st.get_int(kVegetation, s.vegetation_percent), 0, 100);
    s.view_distance = std::clamp(st.get_int(kViewDistance, s.view_distance), 500, 10000);
    s.grass_percent = std::clamp(st.get_int(kGrass, s.grass_percent), 0, 100);
    s.render_percent = std::clamp(st.get_int(kRenderScale, s.render_percent), 25, 100);
    const std::string aa = st.get_string(kAntialiasing, s.antialiasing);
    if (aa == "none" || aa == "fxaa" || aa == "msaa4") s.antialiasing = aa;
    return s;
}

bool save_graphics_preset(std::string_view name) {
    using namespace graphics_keys;
    GraphicsSettings s;
    if (!graphics_preset(name, s)) return false;
    Store& st = store();
    st.set_string(kPreset, s.preset);
    st.set_int(kShadows, s.shadow_resolution);
    st.set_int(kVegetation, s.vegetation_percent);
    st.set_int(kViewDistance, s.view_distance);
    st.set_string(kAntialiasing, s.antialiasing);
    st.set_int(kGrass, s.grass_percent);
    st.set_int(kRenderScale, s.render_percent);
    // Raised after the last key is set, so a reload prompted by the new count follows the writes.
    ++saves;
    return true;
}

int graphics_settings_version() {
    return saves.load();
}

void GraphicsQuality::Set(std::string preset) {
    if (!save_graphics_preset(preset)) log_warning("unknown graphics quality " + preset);
}

void GraphicsQuality::describe(TypeBuilder<GraphicsQuality>& t) {
    t.op("Set", &GraphicsQuality::Set);
}

ENGINE_REGISTER_COMPONENT(GraphicsQuality)

}  // namespace engine
