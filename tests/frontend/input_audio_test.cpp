// Device input to the engine and the player, and the mixer that feeds the speakers.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/core/input.hpp"
#include "frontend/audio_output.hpp"
#include "frontend/input_mapper.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Input;
using engine::Key;

class InputMapperTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        Input::reset();
    }
    void TearDown() override {
        Input::reset();
        RuntimeFixture::TearDown();
    }
    frontend::InputMapper input;
};

TEST_F(InputMapperTest, KeysPointerAndWheelBecomeTheEngineAxes) {
    input.key(Key::W, true);
    input.key(Key::A, true);
    input.pointer_motion(10, 4);
    input.pointer_motion(10, 0);
    input.wheel(2);
    input.pointer_button(1, true);
    input.apply();
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 20 * frontend::kPointerAxisPerPixel);
    // Windows count y downward; the game's axis is positive upward.
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), -4 * frontend::kPointerAxisPerPixel);
    EXPECT_GT(Input::get_axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_TRUE(Input::get_mouse_button(1));
    EXPECT_TRUE(Input::get_key(Key::W));
    // Motion is per frame: nothing moved, nothing read.
    input.apply();
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
}

TEST_F(InputMapperTest, TheGameKeysAreMapped) {
    EXPECT_EQ(frontend::key_for_sdl('w'), Key::W);
    EXPECT_EQ(frontend::key_for_sdl('z'), Key::Z);
    EXPECT_EQ(frontend::key_for_sdl(27), Key::Escape);
    EXPECT_FALSE(frontend::key_for_sdl('q').has_value());
}

struct Player {
    kit::PlayerController* controller;
    kit::ThirdPersonCamera* camera;
};

TEST_F(InputMapperTest, TheFirstClickInTheViewTakesTheAimThenThePointerTurnsAndFires) {
    engine::Object& cam = make_object("Cam");
    auto* tpc = cam.add_component<kit::ThirdPersonCamera>();
    auto* pc = make_object("Player").add_component<kit::PlayerController>();
    pc->camera = tpc;
    step();
    const float yaw = tpc->yaw;

    input.pointer_button(0, true);
    input.apply();
    EXPECT_TRUE(input.aiming());
    EXPECT_FALSE(pc->fire_held());  // that press only took the pointer
    input.pointer_button(0, false);
    input.pointer_motion(100, 0);
    input.apply();
    EXPECT_NEAR(tpc->yaw, yaw + 100 * frontend::kPointerAxisPerPixel * pc->look_sensitivity, 1e-3f);

    input.pointer_button(0, true);
    input.apply();
    EXPECT_TRUE(pc->fire_held());
    input.pointer_button(0, false);
    input.apply();
    EXPECT_FALSE(pc->fire_held());
    // A press on the interface never fires.
    input.pointer_button(0, true, true);
    input.apply();
    EXPECT_FALSE(pc->fire_held());

    input.key(Key::D, true);
    input.apply();
    EXPECT_EQ(pc->movement(), engine::Vec2(1, 0));
    input.key(Key::D, false);
    input.apply();
    EXPECT_EQ(pc->movement(), engine::Vec2(0, 0));

    input.key(Key::LeftAlt, true);
    input.apply();
    EXPECT_FALSE(input.aiming());
}

TEST_F(InputMapperTest, RightButtonOrZTogglesTheScope) {
    engine::Object& holder = make_object("Zoom");
    auto* zoom = holder.add_component<RX19_Gun_ZoomIn>();
    engine::Object& overlay = make_object("ZoomImage");
    engine::Object& gun = make_object("Gun");
    zoom->ZoomImage = &overlay;
    zoom->Gun = &gun;
    overlay.set_active(false);
    input.pointer_button(1, true);
    input.apply();
    EXPECT_TRUE(zoom->IsZoomed);
    EXPECT_TRUE(overlay.active_self());
    EXPECT_FALSE(gun.active_self());
    input.pointer_button(1, false);
    input.apply();
    EXPECT_TRUE(zoom->IsZoomed);  // a release is no second toggle
    input.key(Key::Z, true);
    input.apply();
    EXPECT_FALSE(zoom->IsZoomed);
    EXPECT_TRUE(gun.active_self());
}

TEST_F(InputMapperTest, EscapePausesALevelInPlayAndResumesItOnlyWhenPaused) {
    // A controller without its scene: its steps fail part-way, each inside its own call (and
    // logged), which shows which one the key asked for.
    expect_error_lines();
    auto* game = make_object("GameController").add_component<RX19_Game_Controller>();
    auto press_escape = [&] {
        input.key(Key::Escape, true);
        input.apply();
        input.key(Key::Escape, false);
        input.apply();
    };
    auto mentions = [&](const std::string& op) {
        for (const std::string& l : log.lines())
            if (l.find(op) != std::string::npos) return true;
        return false;
    };
    game->State = GameStates::None;  // no level in play (a dialog, the intro): nothing to do
    press_escape();
    EXPECT_FALSE(mentions("OnTap")) << ::testing::PrintToString(log.lines());

    game->State = GameStates::Start;
    press_escape();
    EXPECT_TRUE(mentions("OnTapPause")) << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(mentions("OnTapResume"));

    game->State = GameStates::Paused;
    engine::set_time_scale(0.0f);
    press_escape();
    EXPECT_EQ(engine::time_scale(), 1.0f);  // the resume's first step
}

// --- the mixer --------------------------------------------------------------------------------

engine::Voice voice_of(std::vector<float> samples, int rate, bool loop = false) {
    engine::Voice v;
    v.clip = engine::AudioClip::create("t", rate, std::move(samples));
    v.loop = loop;
    return v;
}

TEST(MixingMixer, AOneShotPlaysItsSamplesOnBothChannelsThenEnds) {
    frontend::MixingMixer m(4);
    engine::Voice v = voice_of({0.1f, 0.2f, 0.3f, 0.4f}, 4);
    v.volume = 0.5f;
    m.play(v, 0.0);
    std::vector<float> out(2 * 6, 0.0f);
    m.render(out.data(), 6);
    const std::vector<float> want{0.05f, 0.05f, 0.1f, 0.1f, 0.15f, 0.15f, 0.2f, 0.2f, 0, 0, 0, 0};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-6f) << i;
    std::vector<float> again(4, 0.0f);
    m.render(again.data(), 2);
    EXPECT_EQ(again, std::vector<float>(4, 0.0f));
}

TEST(MixingMixer, LoopsWrapStopSilencesAndVoicesAddUpClamped) {
    frontend::MixingMixer m(2);
    const auto id = m.play(voice_of({1.0f, -1.0f}, 2, true), 0.0);
    m.play(voice_of({0.5f, 0.5f, 0.5f}, 2), 0.0);
    std::vector<float> out(2 * 4, 0.0f);
    m.render(out.data(), 4);
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);   // 1 + 0.5, clamped
    EXPECT_NEAR(out[2], -0.5f, 1e-6f);  // -1 + 0.5
    EXPECT_NEAR(out[4], 1.0f, 1e-6f);   // the loop again, clamped
    EXPECT_NEAR(out[6], -1.0f, 1e-6f);  // the one-shot has ended
    m.stop(id);
    std::vector<float> silent(4, 0.0f);
    m.render(silent.data(), 2);
    EXPECT_EQ(silent, std::vector<float>(4, 0.0f));
}

TEST(MixingMixer, AClipAtHalfTheOutputRateIsStretched) {
    frontend::MixingMixer m(4);
    m.play(voice_of({0.0f, 1.0f}, 2), 0.0);
    std::vector<float> out(2 * 4, 0.0f);
    m.render(out.data(), 4);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.5f, 1e-6f);
    EXPECT_NEAR(out[4], 1.0f, 1e-6f);
    EXPECT_NEAR(out[6], 0.5f, 1e-6f);
}

TEST(MixingMixer, TheGameSeesTheSameTimingAsWithTheSilentMixer) {
    frontend::MixingMixer m(44100);
    engine::SilentMixer silent;
    const engine::Voice v = voice_of(std::vector<float>(22050, 0.1f), 22050);  // one second
    const auto a = m.play(v, 10.0), b = silent.play(v, 10.0);
    for (double t : {10.0, 10.5, 10.999, 11.0, 12.0}) {
        EXPECT_EQ(m.is_playing(a, t), silent.is_playing(b, t)) << t;
        EXPECT_EQ(m.voice_count(t), silent.voice_count(t)) << t;
    }
    m.mix(11.5);
    std::vector<float> out(2 * 8, 0.0f);
    m.render(out.data(), 8);
    EXPECT_EQ(out, std::vector<float>(16, 0.0f));  // ended for the game, so quiet
}

TEST(MixingMixer, SpatialVoicesPanTowardTheirSide) {
    frontend::MixingMixer m(1);
    engine::Voice v = voice_of({1.0f}, 1);
    v.spatial = true;
    v.position = {5, 0, 0};  // to the listener's right
    m.set_listener({0, 0, 0}, engine::Quat(1, 0, 0, 0));
    m.play(v, 0.0);
    float out[2] = {0, 0};
    m.render(out, 1);
    EXPECT_GT(out[1], out[0]);
    EXPECT_LT(out[1], 1.0f);  // and quieter with distance
}

}  // namespace
