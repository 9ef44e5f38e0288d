#pragma once
// Keyboard and gamepad navigation of a scene's screens: the arrow keys, the d-pad and the left
// stick move the focus among the buttons a pointer could click now (engine/ui/focus.hpp), Tab
// and Shift+Tab go through them in reading order, and Enter or the pad's A clicks the focused
// one. The focus shows (the window draws a ring) once a key or the pad navigates, and hides
// when the pointer moves or clicks. While the level is in play the keys and the pad are the
// game's: only a screen laid over the play (one with its own dimmed backdrop) is navigated.
// Each scene of the game carries one.
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/focus.hpp"

class ScreenNavigation : public engine::Component {
    ENGINE_COMPONENT(ScreenNavigation)
  public:
    static void describe(engine::TypeBuilder<ScreenNavigation>& t);

    /// Seconds a direction is held before it repeats, and between repeats (real time).
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.12f;

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    /// The direction asked for this frame: a press, or a hold that repeats.
    std::optional<engine::FocusDirection> direction();

    std::optional<engine::FocusDirection> held_;   // the direction that repeats while held
    std::optional<engine::FocusDirection> stick_;  // where the stick was pushed last frame
    float held_for_ = 0.0f;
    float next_repeat_ = 0.0f;
};
