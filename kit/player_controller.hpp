#pragma once
// The player's inputs: aim (yaw and pitch of the third-person camera), fire, zoom and movement.
// The front-end or the console sets them; with use_device_input the controller also reads the
// engine's input each frame (pointer axes turn the aim, button 0 fires, button 1 zooms,
// "Horizontal"/"Vertical" move).
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace kit {

class CharacterMotor;
class ThirdPersonCamera;

class PlayerController : public engine::Component {
    ENGINE_COMPONENT(PlayerController)
  public:
    engine::Ref<ThirdPersonCamera> camera;  // the camera the player aims with
    bool use_device_input = false;
    float look_sensitivity = 2.0f;         // degrees per unit of pointer axis
    std::string normal_state = "Default";  // camera state while not zoomed
    std::string zoom_state = "Zoom";       // camera state while zoomed

    /// Turns the aim to yaw and pitch (degrees) at once.
    void set_aim(float yaw, float pitch);
    /// Turns the aim toward a world point at once.
    void aim_at(engine::Vec3 point);
    /// Holds or releases the trigger.
    void set_fire(bool held) { fire_ = held; }
    bool fire_held() const { return fire_; }
    /// Zoomed in (the camera's zoom state) or not.
    void set_zoom(bool zoomed) { zoom_ = zoomed; }
    bool zoomed() const { return zoom_; }
    /// Movement input relative to the aim heading (x right, z forward, each -1..1), for
    /// seconds of scaled time (a negative value: until changed).
    void set_movement(float x, float z, float seconds = -1.0f);
    engine::Vec2 movement() const { return move_; }
    /// One shot of the current gun through the shot resolution now (fire interval respected);
    /// true when a shot was fired.
    bool fire_once();

    /// The camera (the field, else the scene's first ThirdPersonCamera), or nullptr.
    ThirdPersonCamera* aim_camera() const;

    static void describe(engine::TypeBuilder<PlayerController>& t);

  protected:
    void on_update() override;

  private:
    void read_device_input();

    bool fire_ = false;
    bool zoom_ = false;
    engine::Vec2 move_{0.0f};
    float move_left_ = -1.0f;
};

}  // namespace kit
