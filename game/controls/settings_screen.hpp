#pragma once
// The settings screen: the player's settings in pages (controls, keys, display with the picture
// quality, sound volumes; see settings_pages()), each
// row with its value and the buttons that change it, a reset to defaults and a way back. It
// builds its controls when it is first shown, as objects with Rects under its own object, so
// the one layout places them and the pointer, the keyboard and the pad reach them as any other
// button. Changes apply at once and are kept in the store (player_settings.hpp).
//
// Layout, in pixels of a 720 px high window: a box of 900 x 660 in the middle (it fits the
// narrowest window shape, 4:3), the title and the page tabs at its top, up to seven rows of
// 52 px, a line of help, and RESET TO DEFAULTS and BACK at its bottom.
//
// A key binding's button waits for the next key or pointer button once clicked: Escape (or the
// pad's B) cancels, Backspace clears. The back key closes the screen.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"
#include "game/controls/player_settings.hpp"

/// One row of a page: a label, its value as shown, and either a step (the row's "<" and ">"
/// buttons call it with -1 and +1) or a key binding (two buttons, one per slot).
struct SettingsRow {
    std::string name;   // its object's name ("LookSensitivity")
    std::string label;  // as shown ("LOOK SENSITIVITY")
    std::function<std::string()> value;
    std::function<void(int delta)> step;
    bool binding = false;
    Action action = Action::Fire;
};

struct SettingsPage {
    std::string name;   // its object's and tab's name ("Controls")
    std::string title;  // the tab's text ("CONTROLS")
    std::vector<SettingsRow> rows;
};

/// The pages the screen shows, in order: the one place that lists what can be set (the
/// player's settings, the engine's sound volumes and picture quality).
std::vector<SettingsPage> settings_pages();
/// Every setting the screen shows back to its default, in the store: the player's settings,
/// full volume on every bus, the medium picture quality.
void reset_all_settings();

class SettingsScreen : public engine::Component {
    ENGINE_COMPONENT(SettingsScreen)
  public:
    int page = 0;  // index of the page shown

    /// Hides the screen (its object).
    void Close();
    /// Every setting back to its default.
    void ResetToDefaults();
    /// Shows page index (an index out of range shows the first).
    void ShowPage(int index);

    /// True while a settings screen is shown (it takes the back key).
    static bool any_open();
    /// True while a binding's button waits for a key (screens leave the keys to it).
    static bool capturing();

    static void describe(engine::TypeBuilder<SettingsScreen>& t);

  protected:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;

  private:
    struct RowTexts {
        engine::Ref<engine::Text> value;                             // a stepped row's value
        std::array<engine::Ref<engine::Text>, kBindingSlots> slots;  // a binding row's keys
        SettingsRow row;
    };
    void build();
    void refresh();
    void click();
    void start_capture(Action action, int slot);
    void capture_input();
    void end_capture();

    std::vector<SettingsPage> pages_;
    std::vector<engine::ObjectRef> page_objects_;
    std::vector<engine::ObjectRef> tab_objects_;
    std::vector<RowTexts> rows_;
    engine::Ref<engine::Text> hint_;
    bool built_ = false;
    // A binding waiting for its key: which one, and the frame it began (that frame's own
    // key presses started it and do not count).
    bool capturing_ = false;
    Action capture_action_ = Action::Fire;
    int capture_slot_ = 0;
    long capture_frame_ = -1;
    bool swallow_back_ = false;   // the back key that cancelled a capture is not a close
    bool swallow_click_ = false;  // nor is the click of the pointer button just bound
};
