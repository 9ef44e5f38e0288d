// The player's inputs as the gameplay scene reads them from engine::Input: the back key's pause
// rule, the scope toggle and the trigger (never under a dialog), and the pointer: held in play,
// a cursor over the instruction, dialogs and ads, and let go with Left Alt until a press; no look
// while the bullet camera shows the shot.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/input.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/Objectscontt.hpp"
#include "game/gameplay/player_input.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/game/gameplay/gameplay_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;

class PlayerInputs : public gameplay_test::GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Input::reset();
    }
    void TearDown() override {
        Input::reset();
        GameplayFixture::TearDown();
    }
    /// The level started, with the scope and the input component beside the fixture's scene.
    void start() {
        start_level(1);
        make_object("Overlay").set_active(false);
        scope = make_object("Scope").add_component<RX19_Gun_ZoomIn>();
        scope->ZoomImage = obj("Overlay").ref();
        scope->Gun = make_object("Rifle").ref();
        make_object("Input").add_component<PlayerInput>();
        step();
    }
    /// A key or button pressed and let go before the next frame, which then runs.
    void tap(Key k) {
        Input::set_key(k, true);
        Input::set_key(k, false);
        step();
    }
    void click(int button) {
        Input::set_mouse_button(button, true);
        Input::set_mouse_button(button, false);
        step();
    }
    kit::PlayerController& player() {
        return *obj("Player").get_component<kit::PlayerController>();
    }
    kit::ThirdPersonCamera& camera() {
        return *obj("PlayerCam").get_component<kit::ThirdPersonCamera>();
    }

    RX19_Gun_ZoomIn* scope = nullptr;
};

TEST_F(PlayerInputs, TheBackKeyPausesAndResumesPlayButNeverLeavesAResultDialog) {
    start();
    tap(Key::Escape);
    EXPECT_TRUE(active("MainCamera/Paused"));
    EXPECT_EQ(controller().State, GameStates::Paused);
    EXPECT_EQ(engine::time_scale(), 0.0f);
    tap(Key::Escape);
    EXPECT_FALSE(active("MainCamera/Paused"));
    EXPECT_EQ(controller().State, GameStates::Start);
    EXPECT_EQ(engine::time_scale(), 1.0f);

    // Over a result dialog the key does nothing: no pause on top, no resume underneath.
    struct Case {
        const char* name;
        std::function<void(RX19_Game_Controller&)> open;
        const char* panel;
    };
    const Case cases[] = {
        {"time up", [](RX19_Game_Controller&) { RX19_Panels_Handler::instance->Dia_TimesUp(); },
         "MainCamera/TimeUp"},
        {"success", [](RX19_Game_Controller& c) { c.OnSuccess(); }, "MainCamera/Success"},
        {"failure", [](RX19_Game_Controller& c) { c.OnFail(); }, "MainCamera/Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.open(controller());
        const GameStates state = controller().State;
        tap(Key::Escape);
        tap(Key::Escape);
        EXPECT_TRUE(active(c.panel));
        EXPECT_FALSE(active("MainCamera/Paused"));
        EXPECT_EQ(controller().State, state);
        EXPECT_EQ(engine::time_scale(), 0.0f);
    }
}

TEST_F(PlayerInputs, AtThePlayControlTheBackKeyPausesAndResumingGoesBackToTheWait) {
    load(1);
    obj("MainCamera/PauseBtn").set_active(false);  // as the game's scene has it until Play
    end_intro();
    engine::set_time_scale(0.0f);  // as the intro's end leaves it
    make_object("Input").add_component<PlayerInput>();
    step();
    ASSERT_TRUE(active("UI/Play"));
    const GameStates waiting = controller().State;

    // Escape, and the pause dialog's own Resume: the same pause, and the same way back.
    const std::function<void()> resumes[] = {[&] { tap(Key::Escape); },
                                             [&] { controller().OnTapResume(); }};
    for (const auto& resume : resumes) {
        tap(Key::Escape);
        EXPECT_TRUE(active("MainCamera/Paused"));
        EXPECT_FALSE(active("UI/Play")) << "no Play under the dialog";
        EXPECT_EQ(controller().State, GameStates::Paused);
        resume();
        step();
        EXPECT_FALSE(active("MainCamera/Paused"));
        EXPECT_TRUE(active("UI/Play"));
        EXPECT_FALSE(active("MainCamera/PauseBtn")) << "the controls wait for Play";
        EXPECT_FALSE(active("UI/GameControls"));
        EXPECT_EQ(controller().State, waiting);
        EXPECT_EQ(engine::time_scale(), 0.0f);
        EXPECT_FALSE(controller().game_started());
    }

    // Play then starts the level as ever, and the key pauses it the usual way.
    controller().StartGame();
    step();
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
    EXPECT_EQ(engine::time_scale(), 1.0f);
    tap(Key::Escape);
    tap(Key::Escape);
    EXPECT_FALSE(active("MainCamera/Paused"));
    EXPECT_FALSE(active("UI/Play"));
    EXPECT_TRUE(active("MainCamera/PauseBtn"));
    EXPECT_EQ(engine::time_scale(), 1.0f);
}

TEST_F(PlayerInputs, ZOrTheSecondaryButtonZoomsAsTheScopeToggleDoesButNotUnderADialog) {
    start();
    tap(Key::Z);
    EXPECT_TRUE(scope->IsZoomed);
    EXPECT_TRUE(active("Overlay"));
    EXPECT_TRUE(player().zoomed());
    step();
    EXPECT_TRUE(camera().ISSZooom) << "the aim camera is in its zoom state";
    click(1);
    EXPECT_FALSE(scope->IsZoomed);
    EXPECT_FALSE(player().zoomed());

    // The on-screen control calls the scope alone; the camera follows it all the same.
    scope->Zoom_Active();
    step();
    EXPECT_TRUE(player().zoomed());
    scope->Zoom_Active();
    step();

    RX19_Panels_Handler::instance->Dia_TimesUp();
    tap(Key::Z);
    click(1);
    EXPECT_FALSE(scope->IsZoomed);
    EXPECT_FALSE(active("Overlay"));
    EXPECT_TRUE(gameplay_dialog_up());
}

TEST_F(PlayerInputs, AResultDialogBringsTheScopeDownAtOnceAndTheReticleShowsOnlyWhileAiming) {
    start();
    EXPECT_FALSE(camera().crosshair_shown) << "the instruction is over the view";
    controller().Inst_Readed();
    step();
    EXPECT_TRUE(camera().crosshair_shown);
    // A pause hides the reticle and keeps the scope; resuming brings both back.
    tap(Key::Z);
    controller().OnTapPause();
    step();
    EXPECT_FALSE(camera().crosshair_shown);
    EXPECT_TRUE(scope->IsZoomed);
    controller().OnTapResume();
    step();
    EXPECT_TRUE(camera().crosshair_shown) << "on, though the zoom state keeps it from the view";
    EXPECT_TRUE(camera().ISSZooom);

    // Each result dialog, over the scope: the scope comes down and the view is the plain one
    // at once, though time stands still under the dialog.
    using Open = void (RX19_Panels_Handler::*)();
    for (const Open open : {&RX19_Panels_Handler::Dia_TimesUp, &RX19_Panels_Handler::Dia_Failed,
                            &RX19_Panels_Handler::Dia_Success}) {
        start();
        controller().Inst_Readed();
        auto* view = obj("PlayerCam").add_component<engine::Camera>();
        view->fov = 60.0f;
        tap(Key::Z);
        step(30);
        ASSERT_LT(view->fov, 30.0f) << "eased into the scope";
        (RX19_Panels_Handler::instance.get()->*open)();
        step();
        EXPECT_FALSE(scope->IsZoomed);
        EXPECT_FALSE(active("Overlay"));
        EXPECT_FALSE(player().zoomed());
        EXPECT_FALSE(camera().ISSZooom);
        EXPECT_FLOAT_EQ(view->fov, 60.0f);
        EXPECT_FALSE(camera().crosshair_shown);
    }
}

TEST_F(PlayerInputs, NothingCountsBeforePlay) {
    load(1);
    end_intro();
    make_object("Input").add_component<PlayerInput>();
    step();
    auto* scope_ = make_object("Scope").add_component<RX19_Gun_ZoomIn>();
    scope_->ZoomImage = make_object("Overlay").ref();
    scope_->Gun = make_object("Rifle").ref();
    click(0);
    tap(Key::Z);
    EXPECT_FALSE(Input::pointer_locked()) << "the Play control stays in reach";
    EXPECT_FALSE(scope_->IsZoomed);
    EXPECT_FALSE(obj("PlayerCam").get_component<kit::ThirdPersonCamera>()->crosshair_shown);
    controller().StartGame();
    click(0);
    EXPECT_TRUE(Input::pointer_locked());
}

TEST_F(PlayerInputs, ThePointerLooksAndFiresOnlyOnceTaken) {
    start();
    const float yaw = camera().yaw;
    Input::set_axis("Mouse X", 5.0f);
    step();
    EXPECT_FLOAT_EQ(camera().yaw, yaw) << "a free pointer is a cursor";

    Input::set_mouse_button(0, true);
    step();
    EXPECT_TRUE(Input::pointer_locked());
    EXPECT_FALSE(player().fire_held()) << "the press that took the pointer is no shot";
    EXPECT_NEAR(camera().yaw, yaw + 5.0f * player().look_sensitivity, 1e-3f);
    Input::set_axis("Mouse X", 0.0f);
    Input::set_mouse_button(0, false);
    step();

    Input::set_mouse_button(0, true);
    step();
    EXPECT_TRUE(player().fire_held());
    Input::set_mouse_button(0, false);
    step();
    EXPECT_FALSE(player().fire_held());
    // A click quicker than a frame still holds the trigger for one.
    Input::set_mouse_button(0, true);
    Input::set_mouse_button(0, false);
    step();
    EXPECT_TRUE(player().fire_held());
    step();
    EXPECT_FALSE(player().fire_held());

    tap(Key::LeftAlt);
    EXPECT_FALSE(Input::pointer_locked());
    // Taken again, and the next press follows before any frame saw the button up: that one
    // is a shot.
    Input::set_mouse_button(0, true);
    step();
    EXPECT_TRUE(Input::pointer_locked());
    EXPECT_FALSE(player().fire_held());
    Input::set_mouse_button(0, false);
    Input::set_mouse_button(0, true);
    step();
    EXPECT_TRUE(player().fire_held());
    Input::set_mouse_button(0, false);
    step();
    // A dialog gives the pointer back, and a press under it takes nothing.
    tap(Key::Escape);
    EXPECT_FALSE(Input::pointer_locked());
    click(0);
    EXPECT_FALSE(Input::pointer_locked());
    EXPECT_FALSE(player().fire_held());
}

TEST_F(PlayerInputs, WhileTheBulletCameraShowsTheShotTheHandsLookIsDroppedNotKept) {
    start();
    engine::Object& bulletcam = make_object("BulletCam");
    bulletcam.set_active(false);
    make_object("Objects").add_component<Objectscontt>()->Bulletcam = bulletcam.ref();
    Input::set_mouse_button(0, true);  // the pointer taken
    step();
    Input::set_mouse_button(0, false);
    step();
    ASSERT_TRUE(Input::pointer_locked());
    const float yaw = camera().yaw, pitch = camera().pitch;

    // The killing shot's flight: the mouse and the aim stick move, frame after frame.
    bulletcam.set_active(true);
    for (int i = 0; i < 5; ++i) {
        Input::set_axis("Mouse X", 40.0f);
        Input::set_axis("Mouse Y", -25.0f);
        Input::set_axis("Pad Right X", 1.0f);
        step();
    }
    Input::set_axis("Mouse X", 0.0f);
    Input::set_axis("Mouse Y", 0.0f);
    Input::set_axis("Pad Right X", 0.0f);
    step();
    EXPECT_FLOAT_EQ(camera().yaw, yaw);
    EXPECT_FLOAT_EQ(camera().pitch, pitch);

    // Back at the main camera: the view is the one left, and the mouse turns it again.
    bulletcam.set_active(false);
    step();
    EXPECT_FLOAT_EQ(camera().yaw, yaw);
    EXPECT_FLOAT_EQ(camera().pitch, pitch);
    Input::set_axis("Mouse X", 5.0f);
    step();
    EXPECT_NEAR(camera().yaw, yaw + 5.0f * player().look_sensitivity, 1e-3f);
}

TEST_F(PlayerInputs, InPlayThePointerIsHeldUntilSomethingOnScreenWantsACursor) {
    engine::AdPlatform::reset_for_tests();
    engine::AdPlatform::initialise("manager-unit");
    start();
    EXPECT_FALSE(Input::pointer_locked()) << "a cursor for the instruction's OK";
    controller().Inst_Readed();
    step();
    EXPECT_TRUE(Input::pointer_locked()) << "held without a press once the instruction is read";

    // Left Alt, or the window letting go (it went to the background), leaves a cursor until a
    // press in the view, which is no shot.
    for (const bool by_alt : {true, false}) {
        SCOPED_TRACE(by_alt ? "Left Alt" : "the window");
        if (by_alt)
            tap(Key::LeftAlt);
        else
            Input::set_pointer_locked(false);
        step(3);
        EXPECT_FALSE(Input::pointer_locked());
        Input::set_mouse_button(0, true);
        step();
        EXPECT_TRUE(Input::pointer_locked());
        EXPECT_FALSE(player().fire_held());
        Input::set_mouse_button(0, false);
        step();
    }

    // A full-screen ad and the pause dialog each want a cursor, and a press over them takes
    // nothing; once they go the pointer is held again.
    engine::AdPlatform::request_interstitial("i1");
    step();
    ASSERT_TRUE(engine::AdPlatform::show_interstitial("i1"));
    step();
    EXPECT_FALSE(Input::pointer_locked());
    click(0);
    EXPECT_FALSE(Input::pointer_locked());
    engine::AdPlatform::close_interstitial();
    step();
    EXPECT_TRUE(Input::pointer_locked());
    tap(Key::Escape);
    EXPECT_FALSE(Input::pointer_locked());
    click(0);
    EXPECT_FALSE(Input::pointer_locked());
    tap(Key::Escape);
    step();
    EXPECT_TRUE(Input::pointer_locked());
    engine::AdPlatform::reset_for_tests();
}

TEST_F(PlayerInputs, StillKeysLeaveAScriptsMovementAlone) {
    start();
    player().set_movement(0.0f, 1.0f, 2.0f);
    step(5);
    EXPECT_EQ(player().movement(), engine::Vec2(0, 1));
    Input::set_key(Key::D, true);
    step();
    EXPECT_EQ(player().movement(), engine::Vec2(1, 0));
    Input::set_key(Key::D, false);
    step();
    EXPECT_EQ(player().movement(), engine::Vec2(0, 0));
}

}  // namespace
