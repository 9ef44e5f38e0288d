#pragma once
// What the player is to do now, on the HUD: one line with the current objective's step (its own
// text from the level's content, with the targets still standing for a kill), a short "done"
// line and a sound when an objective is completed, and a marker on the place of a secure or
// rescue objective (the prisoner, the radio, the helicopter ...), which the window draws in the
// view, or at the screen's edge toward it when it lies outside. It also shows what the player
// carries between a secure and a rescue objective, and what a completed objective leaves behind
// (the rescued hostage in the helicopter). It only reads the objective handler; everything here
// is worked out headless, the window only draws the marker where this says.
#include <optional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {
class Camera;
class Canvas;
class Text;
}  // namespace engine

struct Objective;

/// Where the marker of a world point goes on a screen of screen pixels (x right, y down).
struct MarkerPlacement {
    engine::Vec2 at{0.0f};      // the marker's centre, in window pixels
    bool on_screen = false;     // the point is in view; otherwise `at` lies on the edge inset
    engine::Vec2 toward{0.0f};  // off screen: the unit direction (screen pixels) to the point
};

/// The marker of point seen through camera on a screen of `screen` pixels: at the point when it
/// is in view at least `margin` pixels inside the edges, else on the rect `margin` inside the
/// edges, in the direction of the point from the screen's centre (a point behind the camera at
/// the bottom edge, or the side edge when it lies more beside than behind).
MarkerPlacement place_marker(const engine::Camera& camera, engine::Vec3 point, engine::Vec2 screen,
                             float margin);

class ObjectiveGuide : public engine::Component {
    ENGINE_COMPONENT(ObjectiveGuide)
  public:
    static inline engine::Ref<ObjectiveGuide> instance;

    engine::Ref<engine::Text> stepText;  // the HUD line
    engine::ObjectRef plate;     // a dark plate under the line (a Rect and an Image), as wide as it
    float platePadding = 28.0f;  // reference pixels beside the words
    engine::Ref<engine::Canvas> hud;  // no marker while the HUD is off (dialogs, intro)
    engine::ObjectRef scope;          // nothing at all while the scope picture is up
    std::string doneMessage = "OBJECTIVE COMPLETE";  // when an objective has no Done text
    float doneSeconds = 2.5f;                        // real time
    engine::Vec4 stepColor{1.0f, 0.86f, 0.45f, 1.0f};
    engine::Vec4 doneColor{0.55f, 0.95f, 0.5f, 1.0f};
    engine::AudioClipRef doneSound;  // played on this object's audio source, when both are set
    float markerHeight = 2.2f;       // metres above the marked object's origin

    /// The HUD line as it is now.
    const std::string& step_line() const { return line_; }
    /// The world point to mark now, if any.
    std::optional<engine::Vec3> marker_point() const { return marker_; }
    /// Metres from the player to the marked point (0 without a player).
    float marker_distance() const { return distance_; }
    /// Objectives completed since the level started, as this guide saw them.
    int completions() const { return completions_; }

    static void describe(engine::TypeBuilder<ObjectiveGuide>& t);
    static void reset() { instance = nullptr; }

  protected:
    void on_create() override;
    void on_destroy() override;
    void on_update() override;

  private:
    void completed(const Objective& o);
    void show_carried(const std::vector<Objective>& all, int progress);

    int seen_progress_ = 0;
    bool seen_complete_ = false;
    int completions_ = 0;
    double done_until_ = -1.0;
    std::string done_text_;
    std::string line_;
    std::optional<engine::Vec3> marker_;
    float distance_ = 0.0f;
};
