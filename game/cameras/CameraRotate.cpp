/*
 * Holds a camera at an eased distance and angle round a target, steered by mouse drags, the wheel
 * and an idle turn. Init prepares the target, distance and angles, and runs on enable and again on
 * start. Each late update then takes one of three branches, zoom drag, orbit drag or idle, before
 * the wheel zoom and the final placement that all three share. Input alters the desired values,
 * and the actual pose closes part of the gap each frame.
 */
#include "game/cameras/CameraRotate.hpp"

#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"

void CameraRotate::Init() {
    engine::Object& cam = object();
    // 1. Without a target, orbit a point in front of the camera.
    if (!targetObject) {
        // Placed straight ahead at averageDistance, so the orbit begins without a jump when
        // targetOffset is zero. The reference is kept, so the second Init reuses this object.
        engine::Object& t = engine::runtime().create_object("Cam Target");
        t.set_position(cam.position() + cam.forward() * averageDistance);
        targetObject = engine::ObjectRef(&t);
    }
    // 2. The distance starts at the average.
    currentDistance = desiredDistance = averageDistance;
    // 3. The pose starts at the camera's own.
    position = cam.position();
    rotation = currentRotation = desiredRotation = cam.rotation();
    // 4. The angles the camera stands at.
    xDeg = engine::angle_between(engine::kRight, cam.right());
    yDeg = engine::angle_between(engine::kUp, cam.up());
    // 5. Stored, not applied.
    position =
        targetObject->position() - (rotation * engine::kForward * currentDistance + targetOffset);
}

float CameraRotate::ClampAngle(float angle, float min, float max) {
    // At most one turn is added or removed before the limits apply: with -80 to 80, 370 becomes 10
    // and 100 becomes 80.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return engine::clamp(angle, min, max);
}

void CameraRotate::on_late_update() {
    using engine::Input;
    using engine::Key;
    engine::Object& cam = object();
    const float s = kStep;
    // Tested first, so the left button cannot orbit during a zoom drag; the rotation and the idle
    // timer both hold still meanwhile.
    if (Input::get_mouse_button(2) && Input::get_key(Key::LeftAlt) &&
        Input::get_key(Key::LeftControl)) {
        // 1. Zoom drag.
        desiredDistance -= Input::get_axis("Mouse Y") * s * static_cast<float>(zoomSpeed) * 0.125f *
                           std::fabs(desiredDistance);
    } else if (Input::get_mouse_button(0)) {
        // 2. Orbit drag.
        xDeg += Input::get_axis("Mouse X") * xSpeed * s;
        yDeg -= Input::get_axis("Mouse Y") * ySpeed * s;
        // Only the pitch is limited; xDeg may run past a full turn.
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        desiredRotation = engine::euler(yDeg, xDeg, 0.0f);
        currentRotation = cam.rotation();
        // With the default dampening the factor is 5 * 0.02 = 0.1, a tenth of the way per frame.
        rotation = engine::lerp(currentRotation, desiredRotation, zoomDampening * s);
        cam.set_rotation(rotation);
        // Both are cleared so that the next idle turn waits its full delay and builds up from
        // rest.
        idleTimer = 0.0f;
        idleSmooth = 0.0f;
    } else {
        // 3. Idle: after a while, a slow turn.
        idleTimer += s;
        // rotateOnOff is both delay and switch: 1 waits about 50 frames at 0.02 each, and zero or
        // less disables the turn.
        if (idleTimer > rotateOnOff && rotateOnOff > 0.0f) {
            // The ramp feeds on itself: the first step adds 0.02 * 0.005 = 0.0001, later ones
            // more, up to 1, where the default xSpeed adds 0.2 to xDeg per frame.
            idleSmooth = engine::clamp(idleSmooth + (idleSmooth + s) * 0.005f, 0.0f, 1.0f);
            xDeg += xSpeed * idleSmooth * 0.001f;
        }
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        desiredRotation = engine::euler(yDeg, xDeg, 0.0f);
        currentRotation = cam.rotation();
        rotation = engine::lerp(currentRotation, desiredRotation, zoomDampening * s * 2.0f);
        cam.set_rotation(rotation);
    }
    // 4. Always.
    desiredDistance -= Input::get_axis("Mouse ScrollWheel") * s * static_cast<float>(zoomSpeed) *
                       std::fabs(desiredDistance);
    // Clamped after drag and wheel alike, so both obey the same limits. Zoom steps scale with
    // distance: at 5, a wheel value of 0.1 removes 0.1 * 0.02 * 40 * 5 = 0.4.
    desiredDistance = engine::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = engine::lerp(currentDistance, desiredDistance, zoomDampening * s);
    position =
        targetObject->position() - (rotation * engine::kForward * currentDistance + targetOffset);
    cam.set_position(position);
}

void CameraRotate::describe(engine::TypeBuilder<CameraRotate>& t) {
    t.field("targetObject", &CameraRotate::targetObject);
    t.field("targetOffset", &CameraRotate::targetOffset);
    t.field("averageDistance", &CameraRotate::averageDistance);
    t.field("maxDistance", &CameraRotate::maxDistance);
    t.field("minDistance", &CameraRotate::minDistance);
    t.field("xSpeed", &CameraRotate::xSpeed);
    t.field("ySpeed", &CameraRotate::ySpeed);
    t.field("yMinLimit", &CameraRotate::yMinLimit);
    t.field("yMaxLimit", &CameraRotate::yMaxLimit);
    t.field("zoomSpeed", &CameraRotate::zoomSpeed);
    t.field("panSpeed", &CameraRotate::panSpeed);
    t.field("zoomDampening", &CameraRotate::zoomDampening);
    t.field("rotateOnOff", &CameraRotate::rotateOnOff);
    t.field("xDeg", &CameraRotate::xDeg);
    t.field("yDeg", &CameraRotate::yDeg);
    t.field("currentDistance", &CameraRotate::currentDistance);
    t.field("desiredDistance", &CameraRotate::desiredDistance);
    t.field("position", &CameraRotate::position);
    t.field("idleTimer", &CameraRotate::idleTimer);
    t.field("idleSmooth", &CameraRotate::idleSmooth);
}
ENGINE_REGISTER_COMPONENT(CameraRotate)
