#pragma once
// The damped follow camera that the intro sequencers drive: it trails its target at a set
// distance and height, easing its yaw and height toward the target's.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

enum class SmoothFollowUpdateMode : std::int32_t {
    Late = 0,   // after every frame
    Fixed = 1,  // every physics step
};
ENGINE_ENUM_NAMES(SmoothFollowUpdateMode, {{0, "Late"}, {1, "Fixed"}})

class SmoothFollow : public engine::Component {
    ENGINE_COMPONENT(SmoothFollow)
  public:
    engine::ObjectRef target;
    engine::Vec3 offset{0.0f, 0.0f, 0.0f};
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    float X = 0.0f;
    float Y = 0.0f;
    SmoothFollowUpdateMode Mode = SmoothFollowUpdateMode::Late;

    static void describe(engine::TypeBuilder<SmoothFollow>& t);

    /// Kept for the scene's bindings; it changes nothing.
    void CameraSwitch(engine::ObjectRef setcam, float setdistance, float setheight);
    /// One follow step with the engine's current frame time (does nothing without a target).
    void follow_step();

  protected:
    void on_late_update() override;
    void on_fixed_update() override;
};
