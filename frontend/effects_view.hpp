#pragma once
// Draws the effects playing now (engine/effects: flashes, tracers, impacts, explosions) and the
// trails of moving things, for one camera: soft round sprites facing the camera and lit
// ribbons, blended over the picture already drawn, hidden where the scene is nearer, writing
// no depth. Light (flames, sparks, tracers) is added to the picture; dust, smoke and blood
// cover it. Needs a current GL context; the renderer calls it in its effects pass.
#include <memory>

#include "engine/core/math.hpp"

namespace engine {
class Camera;
}

namespace frontend {

class EffectsView {
  public:
    /// Compiles its shader; throws std::runtime_error with the driver's message on failure.
    EffectsView();
    ~EffectsView();
    EffectsView(const EffectsView&) = delete;
    EffectsView& operator=(const EffectsView&) = delete;

    /// Draws into the bound framebuffer with view_proj, the camera's projection times its view.
    void draw(const engine::Camera& camera, const engine::Mat4& view_proj);
    /// Sprites and ribbon pieces the last draw sent (both kinds).
    int last_quad_count() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
