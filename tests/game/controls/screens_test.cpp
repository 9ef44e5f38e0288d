// The shipped screens with the keyboard and the pad alone, through engine::Input as the window
// writes it: Tab and the arrows walk every control, Enter and A click, the back key closes the
// settings screen (and only then leaves the pause dialog); the settings screen changes the
// settings at once and keeps them; in play the keys are the game's.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/audio/audio_settings.hpp"
#include "engine/core/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/display.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "game/controls/player_settings.hpp"
#include "game/controls/settings_screen.hpp"
#include "game/gameplay/GameStates.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;
using engine::PadButton;

class Screens : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Input::reset();
        engine::AdPlatform::reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
        engine::set_ui_screen_size({1280, 720});
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Physics::reset();
        engine::AdPlatform::reset_for_tests();
        engine::Display::reset();
        engine::UiFocus::get().set(nullptr, false);
        engine::reset_audio_volumes();
        Input::reset();
    }
    void load(const std::string& scene) {
        rt().load_scene_now(scene);
        step();
    }
    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool shown(const std::string& path) { return obj(path).active_in_hierarchy(); }
    void tap(Key k) {
        Input::set_key(k, true);
        step();
        Input::set_key(k, false);
        step();
    }
    void tap(PadButton b) {
        Input::set_pad_button(b, true);
        step();
        Input::set_pad_button(b, false);
        step();
    }
    std::string focused() {
        const engine::UiFocus& f = engine::UiFocus::get();
        return f.shown() ? f.focused()->object().path() : "none";
    }
    std::set<std::string> focusable() {
        std::set<std::string> out;
        for (engine::Button* b :
             engine::focusable_buttons(engine::UiLayout::compute(engine::ui_screen_size())))
            out.insert(b->object().path());
        return out;
    }
    /// Tab all the way round: every control the pointer could click gets the focus.
    void expect_tab_walks_everything(const std::string& screen) {
        const std::set<std::string> all = focusable();
        ASSERT_FALSE(all.empty()) << screen;
        std::set<std::string> seen;
        for (size_t i = 0; i <= all.size(); ++i) {
            tap(Key::Tab);
            seen.insert(focused());
        }
        EXPECT_EQ(seen, all) << screen;
    }
    /// Moves the focus with the arrow keys until it is on path (at most 20 presses each way).
    void arrows_to(const std::string& path) {
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Up, Key::Down})
            for (int i = 0; i < 20 && focused() != path; ++i) {
                const std::string before = focused();
                tap(k);
                if (focused() == before) break;
            }
        ASSERT_EQ(focused(), path);
    }
    /// The gameplay scene's level 0 in play (Play pressed, the instructions read).
    void in_play() {
        load("Game_Play");
        for (int i = 0; i < 60 * 30; ++i) {
            auto* h = KTOne_ObjectiveHandler::instance.get();
            if (h && h->Started && shown("UI/Play") && rt().time_scale() == 0.0f) break;
            step();
        }
        ASSERT_TRUE(obj("UI/Play").require_component<engine::Button>().click());
        step();
    }
};

TEST_F(Screens, TheMenusAreWalkedWithTheKeysAndEnterClicks) {
    load("Main_Menu");
    expect_tab_walks_everything("main menu");
    arrows_to("Canvas/Main/Settings");
    tap(Key::Return);
    ASSERT_TRUE(shown("Canvas/Settings"));
    // The focus moves to the panel that opened.
    EXPECT_NE(focused().find("Canvas/Settings/Box/"), std::string::npos) << focused();
    expect_tab_walks_everything("settings panel");
    arrows_to("Canvas/Settings/Box/More");
    tap(Key::Return);
    ASSERT_TRUE(shown("Canvas/Options"));
    for (int page = 0; page < static_cast<int>(settings_pages().size()); ++page) {
        obj("Canvas/Options").require_component<SettingsScreen>().ShowPage(page);
        step();
        expect_tab_walks_everything("settings screen, page " + std::to_string(page));
    }
    // Escape closes the screen over the panel, and the panel stays.
    tap(Key::Escape);
    EXPECT_FALSE(shown("Canvas/Options"));
    EXPECT_TRUE(shown("Canvas/Settings"));
    // Shift+Tab goes back round the other way.
    tap(Key::Tab);
    const std::string first = focused();
    Input::set_key(Key::LeftShift, true);
    tap(Key::Tab);
    const std::string last = focused();
    tap(Key::Tab);
    Input::set_key(Key::LeftShift, false);
    EXPECT_NE(last, first);
    tap(Key::Tab);
    tap(Key::Tab);
    EXPECT_EQ(focused(), first) << "one back, one on again";
}

TEST_F(Screens, ThePointerHidesTheFocusAndTheNextKeyShowsItWhereItWas) {
    load("Main_Menu");
    tap(Key::Down);
    tap(Key::Down);
    const std::string at = focused();
    ASSERT_NE(at, "none");
    Input::set_axis("Mouse X", 0.3f);
    step();
    Input::set_axis("Mouse X", 0.0f);
    EXPECT_EQ(focused(), "none");
    tap(Key::Down);
    EXPECT_EQ(focused(), at) << "the first key shows the focus, it does not move it";
}

TEST_F(Screens, ThePadWorksTheScreens) {
    load("Main_Menu");
    tap(PadButton::DpadDown);
    ASSERT_NE(focused(), "none");
    for (int i = 0; i < 20 && focused() != "Canvas/Main/Settings"; ++i) tap(PadButton::DpadDown);
    ASSERT_EQ(focused(), "Canvas/Main/Settings");
    tap(PadButton::A);
    ASSERT_TRUE(shown("Canvas/Settings"));
    // The left stick moves the focus too, and repeats while held.
    const std::string before = focused();
    Input::set_axis("Pad Left Y", -1.0f);
    step(40);  // two thirds of a second: a move, then a repeat or two
    Input::set_axis("Pad Left Y", 0.0f);
    step();
    EXPECT_NE(focused(), before);
    obj("Canvas/Options").set_active(true);
    step();
    tap(PadButton::B);
    EXPECT_FALSE(shown("Canvas/Options")) << "B is the back key";
}

TEST_F(Screens, TheSettingsScreenChangesSettingsAtOnceAndKeepsThemInTheStore) {
    load("Main_Menu");
    obj("Canvas/Options").set_active(true);
    step();
    auto click = [&](const std::string& path) {
        ASSERT_TRUE(obj(path).require_component<engine::Button>().click()) << path;
        step();
    };
    const std::string controls = "Canvas/Options/Box/Pages/Controls/";
    click(controls + "LookSensitivity/More");
    click(controls + "ScopedSensitivity/Less");
    click(controls + "InvertLook/More");
    click(controls + "FieldOfView/More");
    EXPECT_EQ(player_settings().look_sensitivity, 110);
    EXPECT_EQ(player_settings().scoped_sensitivity, 30);
    EXPECT_TRUE(player_settings().invert_look);
    EXPECT_EQ(player_settings().field_of_view, 65);
    EXPECT_EQ(engine::store().get_int("ridgeline.controls.look_sensitivity", 0), 110);
    EXPECT_EQ(obj(controls + "FieldOfView/Value").require_component<engine::Text>().text,
              "65\u00b0");
    // At the end of its range a value stays.
    for (int i = 0; i < 10; ++i) click(controls + "FieldOfView/More");
    EXPECT_EQ(player_settings().field_of_view, 80);

    // A key binding: clicked, it waits for the next key; that key is the binding.
    const std::string keys = "Canvas/Options/Box/Pages/Keys/";
    click("Canvas/Options/Box/Tabs/Keys");
    click(keys + "Fire/OtherKey");
    EXPECT_EQ(obj(keys + "Fire/OtherKey").require_component<engine::Text>().text, "PRESS A KEY");
    tap(Key::F);
    EXPECT_EQ(player_settings().binding(Action::Fire, 1), Binding::of_key(Key::F));
    EXPECT_EQ(engine::store().get_string("ridgeline.keys.fire.alt", ""), "F");
    EXPECT_EQ(obj(keys + "Fire/OtherKey").require_component<engine::Text>().text, "F");
    // Escape cancels a wait, and its release does not close the screen.
    click(keys + "Zoom/Key");
    tap(Key::Escape);
    EXPECT_EQ(player_settings().binding(Action::Zoom, 0), Binding::of_mouse(1));
    EXPECT_TRUE(shown("Canvas/Options"));
    // Backspace clears; a pointer button binds, and its release clicks nothing.
    click(keys + "Zoom/OtherKey");
    tap(Key::Backspace);
    EXPECT_EQ(player_settings().binding(Action::Zoom, 1).kind, Binding::Kind::None);
    click(keys + "Pause/OtherKey");
    Input::set_mouse_button(2, true);
    step();
    EXPECT_EQ(player_settings().binding(Action::Pause, 1), Binding::of_mouse(2));
    obj(keys + "Pause/OtherKey").require_component<engine::Button>().click();  // the release
    Input::set_mouse_button(2, false);
    step();
    EXPECT_FALSE(SettingsScreen::capturing());
    EXPECT_EQ(obj(keys + "Pause/OtherKey").require_component<engine::Text>().text, "Middle Mouse");

    // The window's display follows the display page at once.
    click("Canvas/Options/Box/Tabs/Display");
    click("Canvas/Options/Box/Pages/Display/WindowMode/More");
    EXPECT_TRUE(engine::Display::wanted().fullscreen);
    click("Canvas/Options/Box/Pages/Display/WindowSize/More");
    EXPECT_EQ(engine::Display::wanted().width, 1366);

    // The engine's picture quality and sound volumes, shown and changed here too.
    click("Canvas/Options/Box/Pages/Display/Quality/More");
    EXPECT_EQ(engine::store().get_string("ridgeline.graphics.preset", ""), "high");
    EXPECT_EQ(obj("Canvas/Options/Box/Pages/Display/Quality/Value")
                  .require_component<engine::Text>()
                  .text,
              "HIGH");
    click("Canvas/Options/Box/Tabs/Sound");
    click("Canvas/Options/Box/Pages/Sound/Master/Less");
    click("Canvas/Options/Box/Pages/Sound/Effects/Less");
    click("Canvas/Options/Box/Pages/Sound/Effects/Less");
    EXPECT_EQ(engine::store().get_int("ridgeline.audio.master", 0), 90);
    EXPECT_NEAR(engine::audio_volumes().effects, 0.8f, 1e-4f) << "the mixer hears it at once";

    click("Canvas/Options/Box/Reset");
    EXPECT_EQ(player_settings(), PlayerSettings{});
    EXPECT_EQ(engine::store().get_int("ridgeline.audio.master", 0), 100);
    EXPECT_EQ(engine::store().get_string("ridgeline.graphics.preset", ""), "medium");
    EXPECT_EQ(engine::store().get_string("ridgeline.keys.fire.alt", "?"), "");
    EXPECT_FALSE(engine::Display::wanted().fullscreen);
    click("Canvas/Options/Box/Back");
    EXPECT_FALSE(shown("Canvas/Options"));
}

TEST_F(Screens, OverThePauseDialogTheBackKeyFirstClosesTheSettingsScreen) {
    in_play();
    // The instructions' OK, by the keys (they lie over the play): the first key shows the
    // focus, the next clicks.
    tap(Key::Return);
    tap(Key::Return);
    ASSERT_FALSE(shown("UI/Instruction"));
    EXPECT_EQ(RX19_Game_Controller::instance->State, GameStates::Start);
    // In play the arrow keys walk the player, and no control takes the focus.
    tap(Key::Down);
    EXPECT_EQ(focused(), "none");
    tap(Key::Escape);
    ASSERT_TRUE(shown("UI/Dialogs/Paused"));
    expect_tab_walks_everything("pause dialog");
    arrows_to("UI/Dialogs/Paused/Settings");
    tap(Key::Return);
    ASSERT_TRUE(shown("UI/Dialogs/Options"));
    tap(Key::Escape);
    EXPECT_FALSE(shown("UI/Dialogs/Options"));
    EXPECT_EQ(RX19_Game_Controller::instance->State, GameStates::Paused) << "still paused";
    tap(Key::Escape);
    EXPECT_EQ(RX19_Game_Controller::instance->State, GameStates::Start);
}

// A full-screen ad covers whatever screen it opens over: the keys and the pad close it as its
// close control does, and the screen below sees none of those presses.
TEST_F(Screens, TheKeysAndThePadCloseAFullScreenAdAndNothingBelowIt) {
    in_play();
    tap(Key::Return);  // the instructions: the first key shows the focus, the next clicks
    tap(Key::Return);
    ASSERT_FALSE(shown("UI/Instruction"));
    if (!engine::AdPlatform::is_initialised()) {
        engine::AdPlatform::initialise("manager-unit");
        step();
    }
    struct Close {
        const char* what;
        std::function<void()> press;
    };
    const Close closes[] = {
        {"Escape", [&] { tap(Key::Escape); }},
        {"Enter", [&] { tap(Key::Return); }},
        {"the pad's B", [&] { tap(PadButton::B); }},
        {"the pad's A", [&] { tap(PadButton::A); }},
    };
    for (const Close& c : closes) {
        engine::AdPlatform::request_interstitial("test-ad");
        ASSERT_TRUE(engine::AdPlatform::show_interstitial("test-ad")) << c.what;
        step();
        c.press();
        EXPECT_EQ(engine::AdPlatform::interstitial_showing(), std::nullopt) << c.what;
        EXPECT_EQ(RX19_Game_Controller::instance->State, GameStates::Start)
            << c.what << " reached the play below the ad";
        EXPECT_FALSE(shown("UI/Dialogs/Paused")) << c.what;
    }
    // With no ad up the back key pauses again.
    tap(Key::Escape);
    EXPECT_TRUE(shown("UI/Dialogs/Paused"));
}

}  // namespace
