#pragma once
// Orbit camera around a target: drag to orbit, drag or wheel to zoom, a slow automatic turn
// when idle.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class CameraRotate : public engine::Component {
    ENGINE_COMPONENT(CameraRotate)
  public:
    engine::ObjectRef targetObject;
    engine::Vec3 targetOffset{0.0f};
    float averageDistance = 5.0f;
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 200.0f;
    float ySpeed = 200.0f;
    int yMinLimit = -80;
    int yMaxLimit = 80;
    int zoomSpeed = 40;
    float panSpeed = 0.3f;  // kept for the scene
    float zoomDampening = 5.0f;
    float rotateOnOff = 1.0f;
    float xDeg = 0.0f;
    float yDeg = 0.0f;
    float currentDistance = 0.0f;
    float desiredDistance = 0.0f;
    engine::Quat currentRotation{1, 0, 0, 0};
    engine::Quat desiredRotation{1, 0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 position{0.0f};
    float idleTimer = 0.0f;
    float idleSmooth = 0.0f;

    /// The fixed step per rendered frame (the camera's speeds follow the frame rate).
    static constexpr float kStep = 0.02f;

    void Init();
    static float ClampAngle(float angle, float min, float max);

    static void describe(engine::TypeBuilder<CameraRotate>& t);

  protected:
    void on_enable() override { Init(); }
    void on_start() override { Init(); }
    void on_late_update() override;
};
