#pragma once
// The bullet camera's flight: every rendered frame the camera and the bullet model turn to the
// hit marker and move ahead by a fixed distance, whatever the frame time or time scale. The
// flight watches its own arrival (the whole stretch the bullet covers in a frame is swept),
// so it never passes through its target.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class Bullet_Anim : public engine::Component {
    ENGINE_COMPONENT(Bullet_Anim)
  public:
    float speed = 0.0f;
    float speedbullet = 0.0f;
    engine::ObjectRef position;  // the flight target (the hit marker)
    engine::ObjectRef bullet;    // the bullet model
    /// Real seconds the view stays on the target after the impact, while it falls, before
    /// the main view comes back (when the level goes on).
    float hold = 1.5f;

    /// Waits 2 s of scaled time, then sets the time scale to 0.1 (nothing starts it).
    engine::Routine settimescale();

    /// Ends a flight whose kill has landed while the level goes on: the main camera, its aim
    /// image and the player's controls come back, and the bullet camera is made ready for its
    /// next flight (poses, bullet model and its effect restored, old marker removed).
    void return_to_main_view();
    /// Flights that have reached their target since the scene loaded.
    int flights_landed() const { return landed_; }
    /// Counts a flight that reached its target (the impact calls it).
    void landed() {
        ++landed_;
        last_flight_frames_ = frames_;
    }
    /// Rendered frames the last flight that landed took.
    int last_flight_frames() const { return last_flight_frames_; }

    static void describe(engine::TypeBuilder<Bullet_Anim>& t);

  protected:
    void on_create() override;
    void on_start() override;
    void on_enable() override;
    void on_update() override;

  private:
    void find_target();
    void abort_flight();
    bool arrived(engine::Vec3 to);

    bool rearmed_ = false;
    int landed_ = 0;
    int frames_ = 0;  // of the flight under way
    bool has_swept_ = false;
    engine::Vec3 swept_from_{0.0f};  // the bullet at the end of the last frame
    int last_flight_frames_ = 0;
    bool poses_saved_ = false;
    engine::Vec3 cam_start_pos_{0.0f};
    engine::Quat cam_start_rot_{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 bullet_start_pos_{0.0f};
    engine::Quat bullet_start_rot_{1.0f, 0.0f, 0.0f, 0.0f};
};
