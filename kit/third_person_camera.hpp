#pragma once
// The third-person camera: it orbits a pivot on its target by yaw and pitch, and eases the
// field of view of the Camera on its object and its orbit distance toward the current camera
// state's (factor 6 x frame time); it never eases through the target's body. The game's members:
// AimImg is active after each frame exactly while a zoom state is in use (ISSZooom); GotEnemy says
// whether the view ray's first hit is tagged "Enemy", and the crosshair is drawn red while it is.
// The crosshair is drawn at the screen centre, where the player's shot goes, while
// crosshair_shown is set and no zoom state is in use (the game says when aiming counts).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"

namespace kit {

/// A camera state: a name, a field of view, an orbit distance and whether it is a zoom state.
struct CameraState {
    std::string name;
    float fov = 60.0f;
    float distance = 3.0f;
    bool zoom = false;
    static void describe(engine::RecordBuilder<CameraState>& r);
};

class ThirdPersonCamera : public engine::Component {
    ENGINE_COMPONENT(ThirdPersonCamera)
  public:
    engine::ObjectRef target;  // the character followed (unset: the camera stays put)
    engine::Vec3 pivot_offset{0.0f, 1.6f, 0.0f};  // from the target, turned with the heading
    float yaw = 0.0f;                             // degrees
    float pitch = 0.0f;                           // degrees, positive looks down
    float min_pitch = -60.0f;
    float max_pitch = 70.0f;
    std::vector<CameraState> states{{"Default", 60.0f, 3.0f, false}, {"Zoom", 20.0f, 0.0f, true}};
    std::string current_state = "Default";
    float hit_distance = 1000.0f;  // length of the view ray
    engine::LayerMask hit_layers = ~engine::layer_bit(2);
    engine::TextureRef crosshair;
    bool crosshair_shown = true;  // the crosshair is drawn while set and not in a zoom state
    engine::Vec4 interface_color{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vec4 enemy_color{1.0f, 0.0f, 0.0f, 1.0f};

    // --- the game's members ------------------------------------------------------------
    engine::ObjectRef AimImg;
    bool ISSZooom = false;
    bool GotEnemy = false;

    /// Sets the heading (degrees) and puts the camera there now.
    void set_yaw(float y);
    /// Sets the pitch (clamped) and puts the camera there now.
    void set_pitch(float p);
    /// Selects a camera state by name (an unknown name keeps the current one); ISSZooom
    /// follows the state's zoom flag.
    void set_state(const std::string& name);
    /// A shot's recoil: the view kicks up by degrees and settles back within a quarter of a
    /// second, then dips a little as the bolt is worked (real time, so a pause does not hold it).
    void kick(float degrees);
    /// The recoil's pitch (up, degrees) and yaw offsets now.
    engine::Vec2 recoil_offset() const;
    /// The current state (the first one when the name is unknown), or nullptr when none.
    const CameraState* state() const;
    /// The crosshair colour now: red on an enemy, else the interface colour.
    engine::Vec4 crosshair_color() const { return GotEnemy ? enemy_color : interface_color; }
    /// Places and turns the camera for the current yaw, pitch and state now.
    void apply_pose();
    /// Puts the field of view and the orbit distance at the current state's at once, where
    /// easing cannot get there (time stands still), and places the camera.
    void settle();

    static void describe(engine::TypeBuilder<ThirdPersonCamera>& t);

  protected:
    void on_start() override;
    void on_update() override;
    void on_late_update() override;

  private:
    /// The point the camera orbits: body's position plus pivot_offset turned with the heading.
    engine::Vec3 pivot_of(const engine::Object& body) const;
    /// How close to the pivot, along the view, the camera would be inside the followed
    /// character's body (its colliders, plus the near clip); 0 when the view misses the body.
    float body_clearance() const;
    /// The orbit distance one late update after distance_, on its way to goal.
    float next_distance(float goal, float k) const;

    float distance_ = -1.0f;   // eased orbit distance
    float kick_ = 0.0f;        // degrees of the last shot's recoil
    double kicked_at_ = -1e9;  // real time of that shot
};

}  // namespace kit
