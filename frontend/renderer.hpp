#pragma once
// The 3D view in OpenGL 3.3 core: every enabled camera by depth (field of view, culling mask;
// one that sees every layer clears with its sky, one with a narrower mask overlays),
// flat-shaded models under a directional and an ambient light, distance fog and a sky gradient,
// drawn into an offscreen picture that the main camera's screen effects (vignette with colour
// fringes, grayscale, blur) then put on screen. Needs a current GL context.
#include <memory>

#include "frontend/scene_view.hpp"

namespace frontend {

class Renderer {
  public:
    /// Compiles the shaders; throws std::runtime_error with the driver's message on failure.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the scene into the default framebuffer of width x height pixels.
    void render(int width, int height);
    /// Models drawn by the last render (all cameras).
    int last_draw_count() const;
    MeshLibrary& meshes();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
