// The player's inputs by the player's settings: the look scaled by each sensitivity and turned
// the same at any frame rate, the inverted look, the field of view, hold-to-zoom, a rebound
// key, and the gamepad (sticks through their dead zone, triggers, Start and B, the rumble).
#include <gtest/gtest.h>

#include "engine/core/input.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/controls/player_actions.hpp"
#include "game/controls/player_settings.hpp"
#include "game/gameplay/player_input.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;
using engine::PadButton;

class SettingsInput : public gameplay_test::GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Input::reset();
    }
    void TearDown() override {
        Input::reset();
        GameplayFixture::TearDown();
    }
    /// The level in play with the scope, the input component and a view camera; the pointer
    /// held by the game.
    void start(const PlayerSettings& s = PlayerSettings{}) {
        apply_player_settings(s);
        start_level(1);
        make_object("Overlay").set_active(false);
        scope = make_object("Scope").add_component<RX19_Gun_ZoomIn>();
        scope->ZoomImage = obj("Overlay").ref();
        scope->Gun = make_object("RifleModel").ref();
        obj("PlayerCam").add_component<engine::Camera>();
        make_object("Input").add_component<PlayerInput>();
        step();
        Input::set_pointer_locked(true);
    }
    void tap(Key k) {
        Input::set_key(k, true);
        Input::set_key(k, false);
        step();
    }
    void tap(PadButton b) {
        Input::set_pad_button(b, true);
        Input::set_pad_button(b, false);
        step();
    }
    kit::PlayerController& player() {
        return *obj("Player").get_component<kit::PlayerController>();
    }
    kit::ThirdPersonCamera& camera() {
        return *obj("PlayerCam").get_component<kit::ThirdPersonCamera>();
    }
    /// Degrees the view turned (yaw, pitch) over frames of dt with the axis held at value.
    engine::Vec2 turn(const char* axis, float value, int frames, float dt) {
        const float yaw = camera().yaw, pitch = camera().pitch;
        Input::set_axis(axis, value);
        step(frames, dt);
        Input::set_axis(axis, 0.0f);
        return {camera().yaw - yaw, camera().pitch - pitch};
    }

    RX19_Gun_ZoomIn* scope = nullptr;
};

TEST_F(SettingsInput, ThePointerTurnsBySensitivityTheScopedOneWhileZoomedAtAnyFrameRate) {
    PlayerSettings s;
    s.look_sensitivity = 150;
    s.scoped_sensitivity = 30;
    start(s);
    const float base = player().look_sensitivity;
    // The same motion turns the same whether it came in a long frame or a short one.
    EXPECT_NEAR(turn("Mouse X", 4.0f, 1, 1.0f / 30.0f).x, 4.0f * base * 1.5f, 1e-3f);
    EXPECT_NEAR(turn("Mouse X", 4.0f, 1, 1.0f / 240.0f).x, 4.0f * base * 1.5f, 1e-3f);
    // Up looks up (pitch is positive down).
    EXPECT_NEAR(turn("Mouse Y", 1.0f, 1, 1.0f / 60.0f).y, -1.0f * base * 1.5f, 1e-3f);
    tap(Key::Z);
    ASSERT_TRUE(player().zoomed());
    EXPECT_NEAR(turn("Mouse X", 4.0f, 1, 1.0f / 60.0f).x, 4.0f * base * 0.3f, 1e-3f);

    s.invert_look = true;
    apply_player_settings(s);  // takes effect in the next frame, without a restart
    EXPECT_NEAR(turn("Mouse Y", 1.0f, 1, 1.0f / 60.0f).y, 1.0f * base * 0.3f, 1e-3f);
}

TEST_F(SettingsInput, TheAimStickTurnsAtARateOverRealTimeTheSameAtAnyFrameRate) {
    start();
    Input::set_pointer_locked(false);   // the pad needs no pointer
    const float full = kStickTurnRate;  // degrees per second at 100 %
    const engine::Vec2 slow = turn("Pad Right X", 1.0f, 30, 1.0f / 30.0f);
    const engine::Vec2 fast = turn("Pad Right X", 1.0f, 240, 1.0f / 240.0f);
    EXPECT_NEAR(slow.x, full, 0.5f);
    EXPECT_NEAR(fast.x, full, 0.5f);
    // Inside the dead zone nothing turns; half way, the curve turns it a quarter as fast or less.
    EXPECT_EQ(turn("Pad Right X", 0.1f, 30, 1.0f / 30.0f).x, 0.0f);
    const float half = turn("Pad Right X", 0.5f, 30, 1.0f / 30.0f).x;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, full * 0.25f);
    // Slow motion does not slow the aim.
    engine::set_time_scale(0.3f);
    EXPECT_NEAR(turn("Pad Right X", 1.0f, 30, 1.0f / 30.0f).x, full, 0.5f);
}

TEST_F(SettingsInput, TheUnzoomedViewTakesTheFieldOfViewAtOnceAndTheScopeKeepsItsOwn) {
    PlayerSettings s;
    s.field_of_view = 75;
    start(s);
    auto* view = obj("PlayerCam").get_component<engine::Camera>();
    EXPECT_FLOAT_EQ(view->fov, 75.0f);
    for (const kit::CameraState& st : camera().states)
        EXPECT_FLOAT_EQ(st.fov, st.zoom ? 20.0f : 75.0f) << st.name;
    // Zoomed, the kit eases toward the scope's own field of view.
    tap(Key::Z);
    step(120);
    EXPECT_NEAR(view->fov, 20.0f, 0.5f);
    s.field_of_view = 55;
    apply_player_settings(s);
    step();
    EXPECT_NEAR(view->fov, 20.0f, 0.5f) << "a change while zoomed leaves the scope's view";
    tap(Key::Z);
    step(120);
    EXPECT_NEAR(view->fov, 55.0f, 0.5f);
}

TEST_F(SettingsInput, HoldToZoomRaisesTheScopeWhileHeldAndToggleFlipsItOnEachPress) {
    PlayerSettings s;
    s.hold_to_zoom = true;
    start(s);
    Input::set_mouse_button(1, true);
    step();
    EXPECT_TRUE(scope->IsZoomed);
    step(5);
    EXPECT_TRUE(scope->IsZoomed);
    Input::set_mouse_button(1, false);
    step();
    EXPECT_FALSE(scope->IsZoomed);
    // The pad's left trigger, the same way.
    Input::set_axis("Pad Left Trigger", 1.0f);
    step();
    EXPECT_TRUE(scope->IsZoomed);
    Input::set_axis("Pad Left Trigger", 0.0f);
    step();
    EXPECT_FALSE(scope->IsZoomed);

    s.hold_to_zoom = false;
    apply_player_settings(s);
    Input::set_axis("Pad Left Trigger", 1.0f);
    step(3);
    Input::set_axis("Pad Left Trigger", 0.0f);
    step();
    EXPECT_TRUE(scope->IsZoomed) << "a pull toggles it up";
    tap(Key::Z);
    EXPECT_FALSE(scope->IsZoomed);
}

TEST_F(SettingsInput, AReboundKeyReachesTheGameAndTheOldOneNoLonger) {
    start();
    bind_action(Action::Fire, 0, Binding::of_key(Key::F));
    Input::set_key(Key::F, true);
    step();
    EXPECT_TRUE(player().fire_held()) << "F fires, without the pointer's say";
    Input::set_key(Key::F, false);
    step();
    EXPECT_FALSE(player().fire_held());
    Input::set_mouse_button(0, true);
    step();
    EXPECT_FALSE(player().fire_held()) << "the left button no longer fires";
    Input::set_mouse_button(0, false);

    bind_action(Action::Forward, 1, Binding::of_key(Key::I));
    Input::set_key(Key::I, true);
    step();
    EXPECT_EQ(player().movement(), engine::Vec2(0, 1));
    Input::set_key(Key::I, false);
    step();
    bind_action(Action::Pause, 1, Binding::of_key(Key::Q));
    tap(Key::Q);
    EXPECT_EQ(controller().State, GameStates::Paused);
    tap(Key::Q);
    EXPECT_EQ(controller().State, GameStates::Start);
}

TEST_F(SettingsInput, ThePadWalksFiresAndPausesAndItsBButtonIsTheBackKey) {
    start();
    Input::set_pointer_locked(false);
    Input::set_axis("Pad Left Y", 0.05f);  // a worn stick at rest
    step();
    EXPECT_EQ(player().movement(), engine::Vec2(0, 0));
    Input::set_axis("Pad Left Y", 1.0f);
    step();
    EXPECT_EQ(player().movement(), engine::Vec2(0, 1));
    Input::set_axis("Pad Left Y", 0.0f);
    step();
    Input::set_axis("Pad Right Trigger", 0.9f);
    step();
    EXPECT_TRUE(player().fire_held());
    Input::set_axis("Pad Right Trigger", 0.4f);  // let go a little: still pulled
    step();
    EXPECT_TRUE(player().fire_held());
    Input::set_axis("Pad Right Trigger", 0.0f);
    step();
    EXPECT_FALSE(player().fire_held());

    tap(PadButton::Start);
    EXPECT_EQ(controller().State, GameStates::Paused);
    tap(PadButton::B);
    EXPECT_EQ(controller().State, GameStates::Start);
}

TEST_F(SettingsInput, AShotRumblesAConnectedPadUnlessTheSettingsSayNot) {
    start();
    engine::Object& rifle = make_object("Rifle", &obj("Player"));
    auto* gun = rifle.add_component<kit::Gun>();
    gun->fire_interval = 0.0f;
    step();
    auto shoot = [&] {
        gun->fire();
        step();
        return Input::take_rumble();
    };
    EXPECT_FALSE(shoot().has_value()) << "no pad, no rumble";
    Input::set_pad_connected(true);
    const auto r = shoot();
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->seconds, kShotRumbleSeconds);
    EXPECT_FALSE(Input::take_rumble().has_value()) << "one shot, one rumble";
    step(3);
    EXPECT_FALSE(Input::take_rumble().has_value()) << "no shot, no rumble";
    PlayerSettings s = player_settings();
    s.vibration = false;
    apply_player_settings(s);
    EXPECT_FALSE(shoot().has_value());
}

}  // namespace
