#pragma once
// The 3D view in OpenGL 3.3 core. A frame, pass by pass:
//   1. shadow cascades: the sun's depth from the eye out to the far tree line, in three maps;
//   2. opaque: the terrain (chunks at a level of detail by distance), the scenery, the grass
//      near the eye, then the models
//      (props, buildings, characters) of every enabled camera by depth (a camera that sees
//      every layer draws the world, one with a narrower mask overlays its layers);
//   3. the sky, last at the far plane (only where nothing was drawn);
//   4. effects: water surfaces (and, later, particles), blended;
//   5. post effects, only when one is on: anti-aliasing, the main camera's vignette with
//      colour fringes, grayscale and blur; otherwise the picture is copied as it is. A scene
//      drawn at less than the window's resolution is scaled up to it on the way.
// The interface is drawn over it afterwards by the window. Needs a current GL context.
#include <memory>
#include <string>
#include <vector>

#include "frontend/scene_view.hpp"

namespace frontend {

enum class Antialiasing { None, Fxaa, Msaa4 };

/// What the renderer spends its time on (a quality preset sets these).
struct RenderSettings {
    int shadow_resolution = 1024;   // texels along a side of each cascade's map; 0: no shadows
    float view_distance = 3000.0f;  // metres to the far plane of the world's camera
    Antialiasing antialiasing = Antialiasing::Fxaa;
    float vegetation_density = 1.0f;  // share of the scenery's instances drawn
    float grass_density = 0.6f;       // grass near the eye: tufts in a share of its cells; 0: none
    float grass_reach = 26.0f;        // metres from the eye that grass grows within
    // The 3D scene's resolution as a share of the window's (0.25..1), scaled up to the window
    // by the post pass; the interface is drawn over it at the window's own.
    float render_scale = 1.0f;
};

/// GPU time of each pass of the last timed frame, milliseconds.
struct PassTimes {
    double shadows = 0, terrain = 0, vegetation = 0, grass = 0, characters = 0, sky = 0,
           effects = 0, post = 0;
};

/// Triangles each pass drew in the last render (an instanced draw counts each copy).
struct PassTriangles {
    long shadows = 0, terrain = 0, vegetation = 0, grass = 0, characters = 0, sky = 0, effects = 0,
         post = 0;
};

class Renderer {
  public:
    /// Compiles the shaders; throws std::runtime_error with the driver's message on failure.
    explicit Renderer(RenderSettings settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the scene into the default framebuffer of width x height pixels.
    void render(int width, int height);
    void set_settings(const RenderSettings& s);
    const RenderSettings& settings() const;
    /// Draw calls issued by the last render (every pass).
    int last_draw_count() const;
    /// Triangles drawn by the last render (every pass; an instanced draw counts each copy).
    long last_triangle_count() const;
    /// The same, pass by pass.
    PassTriangles last_pass_triangles() const;
    /// Times each pass with GL timer queries from now on (benchmarks); read by pass_times().
    void enable_pass_timing(bool on);
    /// The pass times of the most recent frame whose queries have come back.
    PassTimes pass_times() const;
    MeshLibrary& meshes();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
