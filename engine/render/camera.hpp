#pragma once
// Cameras and the screen effects on them. The front-end renders them; headless they are data.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
  public:
    float fov = 60.0f;  // vertical, degrees
    LayerMask culling_mask = LayerMask::everything();
    float depth = 0.0f;  // higher draws later (on top)
    Vec4 clear_color{0.19f, 0.3f, 0.47f, 1.0f};
    float near_clip = 0.3f;
    float far_clip = 1000.0f;

    /// The enabled camera on the first active object tagged "MainCamera", or nullptr.
    static Camera* main();
    /// Every enabled camera on an active object, lowest depth first.
    static std::vector<Camera*> all_enabled();

    /// World-to-camera transform (the camera looks along its object's +z).
    Mat4 view_matrix() const;
    /// Perspective projection for a width/height aspect ratio.
    Mat4 projection_matrix(float aspect) const;
    /// A world point in viewport fractions (x, y from the bottom-left; z = distance ahead).
    Vec3 world_to_viewport_point(Vec3 world, float aspect) const;
    /// Origin and unit direction of the ray through viewport point (x, y fractions).
    std::pair<Vec3, Vec3> viewport_point_to_ray(Vec2 viewport, float aspect) const;
    /// True when layer is drawn by this camera.
    bool sees_layer(int layer) const;

    static void describe(TypeBuilder<Camera>& t);
};

/// Darkened screen edges with optional colour fringes.
class VignetteEffect : public Component {
    ENGINE_COMPONENT(VignetteEffect)
  public:
    float intensity = 0.4f;
    float smoothness = 0.5f;
    float chromatic_aberration = 0.0f;
    static void describe(TypeBuilder<VignetteEffect>& t);
};

/// Desaturates the picture by amount (0..1).
class GrayscaleEffect : public Component {
    ENGINE_COMPONENT(GrayscaleEffect)
  public:
    float amount = 1.0f;
    static void describe(TypeBuilder<GrayscaleEffect>& t);
};

/// Blurs the picture with a radius in pixels.
class BlurEffect : public Component {
    ENGINE_COMPONENT(BlurEffect)
  public:
    float radius = 2.0f;
    static void describe(TypeBuilder<BlurEffect>& t);
};

}  // namespace engine
