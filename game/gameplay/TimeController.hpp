#pragma once
// The level's countdown: while enabled it counts the limit down in game time, shows minutes and
// seconds, and opens the time-up dialog once. It sits beside the gameplay controller, which
// writes the limit and enables it when the level starts.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {
class Text;
}  // namespace engine

class TimeController : public engine::Component {
    ENGINE_COMPONENT(TimeController)
  public:
    engine::Ref<engine::Text> timeTM;
    float timeToCompleteLevel = 0.0f;
    static inline bool isTimeOver = false;
    static inline bool isGamePaused = false;
    engine::ObjectRef buttonPaused;
    engine::ObjectRef zoomSprite;
    engine::ObjectRef GameControls;

    static void describe(engine::TypeBuilder<TimeController>& t);
    /// Clears the statics (tests only).
    static void reset() {
        isTimeOver = false;
        isGamePaused = false;
    }

    /// The timer's own pause control: pause dialog, countdown held, time stopped.
    void Pasue();

    /// The display text for t seconds left: "0", minutes, ":", seconds with a leading 0 below 10.
    static std::string format_time(float t);

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;
};
