// Sound recipes and audio sources over the silent mixer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Plays short made-up clips through AudioSource components on a mixer that makes no sound, and
// checks which voices count as playing as frames are stepped. The fixture installs a new mixer
// before each test and reads its voice count at the runtime's real time. The clip helper both
// registers a clip under its name and returns it, so a test can assign it directly or let scene
// text name it. The recipe tests need no source: they load or build a clip and look at its samples
// or its error text.
engine::AudioClipRef clip_of(float seconds, const std::string& name = "test_clip") {
    // Rounded, not truncated, so a float product just under a whole number loses no sample: 0.2 s
    // gives 4410.
    auto c = engine::AudioClip::create(
        name, 22050, std::vector<float>(static_cast<size_t>(std::lround(seconds * 22050)), 0.1f));
    engine::register_audio_clip(name, c);
    return c;
}

// Frames are counted (not timed with run_for) so that each clip ends on a known frame.
class Audio : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::AudioMixer::install(nullptr);  // a fresh silent mixer per test
    }
    engine::AudioSource& source(bool play_on_awake = false) {
        auto* s = make_object("Speaker").add_component<engine::AudioSource>();
        s->play_on_awake = play_on_awake;
        return *s;
    }
    // Asked at real time, not scaled game time, so the count stays right while a test holds the
    // time scale at 0.
    int voices() { return engine::AudioMixer::get().voice_count(rt().real_time()); }
};

TEST_F(Audio, EveryGameSoundLoadsFromItsRecipe) {
    for (const char* name : {"gunshot", "explosion", "click", "level_complete", "level_failed",
                             "timer_loop", "ambient_wind", "deer_run", "hit"}) {
        engine::AudioClipRef c = engine::load_audio_clip(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_TRUE(c->sample_rate == 22050 || c->sample_rate == 44100) << name;
        EXPECT_GT(c->length(), 0.0f) << name;
        float peak = 0.0f;
        // The largest absolute sample shows that a recipe is neither near silence nor beyond full
        // scale.
        for (float s : c->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_EQ(engine::load_audio_clip(name), c) << name;  // cached
    }
    EXPECT_NEAR(engine::load_audio_clip("gunshot")->length(), 1.4f, 1e-3f);
    EXPECT_THROW(engine::load_audio_clip("no_such_sound"), engine::ContentError);
}

TEST_F(Audio, ToneRecipeHasItsPitchAndLength) {
    auto c = engine::make_clip_from_recipe(
        engine::Data::parse_text("type: tone\nfreq: 440\nduration: 0.5\nsample_rate: 44100\n", "t"),
        "t");
    ASSERT_EQ(c->sample_rate, 44100);
    EXPECT_EQ(c->samples().size(), 22050u);
    int rising = 0;  // upward zero crossings: one per period
    // Half a second at 440 Hz holds 220 periods. The tolerance of 2 allows for the ends, where a
    // crossing may lack a negative sample before it.
    for (size_t i = 1; i < c->samples().size(); ++i)
        if (c->samples()[i - 1] < 0.0f && c->samples()[i] >= 0.0f) ++rising;
    EXPECT_NEAR(rising, 220, 2);
}

TEST_F(Audio, BadRecipesNameTheProblem) {
    // Parsing and building both run inside the try, so a ContentError from either counts. The
    // message need only contain the expected fragment.
    auto bad = [](const std::string& yaml, const std::string& expect) {
        try {
            engine::make_clip_from_recipe(engine::Data::parse_text(yaml, "r"), "r");
            ADD_FAILURE() << "no error for " << yaml;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
        }
    };
    bad("type: tone\nsample_rate: 8000\n", "sample_rate");
    bad("type: whistle\n", "unknown sound type 'whistle'");
    bad("type: tone\nduration: 0\n", "duration");
    bad("type: chord\n", "freqs");
    // A misspelt key has to be an error; if it were ignored, the tone would quietly play at some
    // other pitch.
    bad("type: tone\nfrequency: 3\n", "unknown recipe key 'frequency'");
}

TEST_F(Audio, SourcePlaysForItsClipLengthOfRealTime) {
    auto& s = source();
    s.clip = clip_of(0.5f);
    EXPECT_FALSE(s.is_playing());
    s.play();
    EXPECT_TRUE(s.is_playing());
    rt().set_time_scale(0.0f);  // a paused game does not stop sounds
    // Nine frames reach 0.45 s of the 0.5 s clip, and the tenth ends it. Game time stands still
    // here, so only real time can bring that end.
    step(9, 0.05f);
    EXPECT_TRUE(s.is_playing());
    step(1, 0.05f);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(voices(), 0);
}

TEST_F(Audio, PlayRestartsStopEndsAndLoopKeepsGoing) {
    auto& s = source();
    s.clip = clip_of(0.2f);
    s.play();
    step(3, 0.05f);
    s.play();  // from the start again
    // 0.3 s after the first play but 0.15 s after the second: a 0.2 s clip still sounds only if
    // play went back to the start. The single voice shows that the first was replaced, not
    // layered.
    step(3, 0.05f);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(voices(), 1);
    s.stop();
    EXPECT_FALSE(s.is_playing());

    s.loop = true;
    s.play();
    // 3 s, fifteen times the clip's length.
    step(60, 0.05f);
    EXPECT_TRUE(s.is_playing());
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(voices(), 0);
}

TEST_F(Audio, OneShotsLayerOverTheClipAndStopWithTheSource) {
    auto& s = source();
    auto shot = clip_of(0.3f, "shot");
    s.play_one_shot(shot);
    s.play_one_shot(shot, 0.5f);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(voices(), 2);
    // Six frames make 0.3 s, the length of the shot, so both layers end together.
    step(6, 0.05f);
    EXPECT_FALSE(s.is_playing());

    s.play_one_shot(shot);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    s.play_one_shot(nullptr);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Audio, PlayOnAwakeAndDeactivation) {
    // Registered before the scene loads, because a scene that names an unknown clip fails with a
    // ContentError.
    clip_of(1.0f, "wind");
    load_scene_text(R"(
objects:
  - name: Ambience
    components:
      - AudioSource: {clip: wind, loop: true, volume: 0.5}
  - name: Quiet
    components:
      - AudioSource: {clip: wind, play_on_awake: false}
)");
    auto& amb = *rt().find_path("Ambience")->get_component<engine::AudioSource>();
    auto& quiet = *rt().find_path("Quiet")->get_component<engine::AudioSource>();
    // The scene leaves play_on_awake out for this source, so its default has to be true.
    EXPECT_TRUE(amb.is_playing());
    EXPECT_FALSE(quiet.is_playing());
    EXPECT_FLOAT_EQ(amb.volume, 0.5f);

    amb.object().set_active(false);  // an inactive source falls silent and refuses to play
    EXPECT_FALSE(amb.is_playing());
    amb.play();
    EXPECT_FALSE(amb.is_playing());
    amb.object().set_active(true);  // and plays on awake again
    EXPECT_TRUE(amb.is_playing());

    EXPECT_TRUE(rt().call_op(quiet, "play"));  // bound by name from scenes and the console
    EXPECT_TRUE(quiet.is_playing());
    quiet.set_clip(clip_of(0.1f, "other"));  // a new clip ends the old one
    EXPECT_FALSE(quiet.is_playing());
}

// A mixer that remembers what the sources asked of it.
class RecordingMixer : public engine::SilentMixer {
  public:
    // Passes the call on as well, so the voice returned by find keeps the volume it was given.
    void set_volume(engine::VoiceId id, float v) override {
        SilentMixer::set_volume(id, v);
        last_volume = v;
    }
    // Starts at a value no source sets here, so a matching check proves that a call arrived.
    float last_volume = -1.0f;
};

TEST_F(Audio, VolumeAndMuteReachTheMixerAndPointClipsPlayAlone) {
    auto owned = std::make_unique<RecordingMixer>();
    // Taken before the move, which leaves owned empty. The mixer belongs to the engine from then
    // on, and the pointer holds only until another one is installed.
    RecordingMixer* mixer = owned.get();
    engine::AudioMixer::install(std::move(owned));

    auto& s = source();
    s.clip = clip_of(2.0f);
    s.volume = 0.8f;
    s.play();
    // The first voice of a new mixer has id 1. No frame has run yet, so play itself must hand over
    // the volume.
    EXPECT_FLOAT_EQ(mixer->find(1)->volume, 0.8f);
    s.mute = true;
    // Changes to mute and volume on a sounding source reach the mixer when a frame is stepped.
    step();
    EXPECT_FLOAT_EQ(mixer->last_volume, 0.0f);
    s.mute = false;
    s.volume = 0.3f;
    step();
    EXPECT_FLOAT_EQ(mixer->last_volume, 0.3f);

    const engine::VoiceId v =
        engine::AudioSource::play_clip_at_point(clip_of(0.2f, "boom"), {1, 2, 3});
    // Id 0 means that no voice was started, as the null clip at the end of this test shows.
    ASSERT_NE(v, 0u);
    const engine::Voice* voice = mixer->find(v);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->spatial);
    EXPECT_EQ(voice->position, engine::Vec3(1, 2, 3));
    EXPECT_EQ(voices(), 2);
    // 0.2 s ends the point clip, while the 2 s clip on the source goes on.
    step(4, 0.05f);
    EXPECT_FALSE(mixer->is_playing(v, rt().real_time()));
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(engine::AudioSource::play_clip_at_point(nullptr, {}), 0u);
}

TEST_F(Audio, UnknownClipInASceneIsAContentError) {
    try {
        load_scene_text(
            "objects:\n  - name: A\n    components:\n      - AudioSource: {clip: nothing_here}\n");
        ADD_FAILURE() << "no error";
    } catch (const engine::ContentError& e) {
        // The AudioSource entry is on the fourth line of the scene text, and the error must point
        // there.
        EXPECT_NE(std::string(e.what()).find(":4:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nothing_here"), std::string::npos) << e.what();
    }
}

}  // namespace
