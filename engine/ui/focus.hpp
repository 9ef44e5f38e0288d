#pragma once
// Keyboard and gamepad focus over the one layout: the buttons a focus can land on (those a
// pointer could click now), where a direction leads from one (by their rects on screen), the
// reading order a Tab key follows, and the one focused button, which the window draws a ring
// around. What moves the focus (keys, a pad) is the game's to decide.
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

enum class FocusDirection { Up, Down, Left, Right };

/// A point of the button's drawn rect where a pointer reaches that button (its middle first),
/// or nullopt when it is not drawn or covered everywhere.
std::optional<Vec2> reachable_point(const UiLayout& layout, const Button& button);

/// The buttons a focus can land on now, in reading order (rows top to bottom, each left to
/// right): interactable buttons a pointer could click, drawn on layer min_layer or above. Each
/// whole-window image that takes the pointer (a dimmed screen behind a dialog) starts a new
/// layer; the first is 0.
std::vector<Button*> focusable_buttons(const UiLayout& layout, int min_layer = 0);

/// Where a move in direction from `from` lands among candidates: of those whose middle lies
/// that way, the nearest edge to edge (a gap along the move and one across it count alike, so
/// one in line with it, in the same row or column, wins at the same distance); nullptr when
/// none lies that way.
Button* focus_neighbour(const UiLayout& layout, const std::vector<Button*>& candidates,
                        const Button& from, FocusDirection direction);

/// The focused button, process-wide (the window draws it; the game moves it).
class UiFocus {
  public:
    static UiFocus& get();
    /// The focused button, or nullptr when none (or it is gone).
    Button* focused() const;
    /// True while the keyboard or the pad navigates: the ring shows wherever the focus is.
    bool active() const { return shown_; }
    /// True while the focus ring is drawn (active, on a focused button).
    bool shown() const { return shown_ && focused(); }
    /// Focuses button (nullptr: none) and makes the focus active or not.
    void set(Button* button, bool active);
    /// Hides the ring, keeping the focus (the pointer is in use).
    void hide() { shown_ = false; }

  private:
    Ref<Button> focused_;
    bool shown_ = false;
};

}  // namespace engine
