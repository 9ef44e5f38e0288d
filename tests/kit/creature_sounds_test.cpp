// A creature heard as it moves: footfalls at a walk, its running loop, the alarm when it takes
// fright, calls now and then while calm, silence once dead, and nothing at all headless.
#include <gtest/gtest.h>

#include "kit/creature_sounds.hpp"
#include "tests/kit/hearing_mixer.hpp"
#include "tests/kit/kit_fixture.hpp"

namespace kit_test {

// Moves a bare object by hand and reads from a recording mixer what its sound component asked to
// be played. The component judges walking and running from how far the body travels, so go() is
// the main input of these tests. Its output is the mixer's list of voices, looked up by clip name.
// The mixer belongs to the audio system and ear only points at it, so ear must not be used once
// another mixer has been installed.
class CreatureSoundsTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        // Installed before the component exists, so that even its first sound is recorded.
        ear = &install_hearing_mixer();
        deer = &make_object("Deer");
        // The motor is what carries the creature's death to the sounds.
        deer->add_component<kit::CharacterMotor>();
        sounds = deer->add_component<kit::CreatureSounds>();
        sounds->step = named_clip("step", 0.1f);
        sounds->stride = 0.5f;
        sounds->run_loop = named_clip("gallop", 1.0f);
        sounds->run_speed = 2.5f;
        sounds->alarm = named_clip("alarm", 0.4f);
    }
    void TearDown() override {
        engine::AudioMixer::install(nullptr);
        KitFixture::TearDown();
    }
    /// Moves the deer along +x at speed for seconds, a frame at a time.
    void go(float speed, float seconds) {
        // The frame count is rounded to the nearest whole, so float error cannot drop a frame: 3 s
        // gives 180 frames. At speed 1 each of them moves 1/60, which adds up to 3 m.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            deer->set_position(deer->position() + engine::Vec3(speed / 60.0f, 0.0f, 0.0f));
            step(1);
        }
    }
    HearingMixer* ear = nullptr;
    engine::Object* deer = nullptr;
    kit::CreatureSounds* sounds = nullptr;
};

TEST_F(CreatureSoundsTest, AWalkIsHeardStepByStepAndARunAsItsLoop) {
    go(1.0f, 3.0f);
    // This is a copy, so its size still tells the number of walking steps after more have been
    // heard.
    const auto steps = ear->of("step");
    EXPECT_NEAR(static_cast<int>(steps.size()), 6, 1) << "3 m at a 0.5 m stride";
    for (const auto& s : steps) {
        EXPECT_TRUE(s.spatial);
        EXPECT_GE(s.pitch, 0.9f);
        EXPECT_LE(s.pitch, 1.1f);
    }
    EXPECT_TRUE(ear->of("alarm").empty());
    EXPECT_FALSE(sounds->running());

    // 5 is above the run speed of 2.5, while the walks at 1 and 0.5 are below it.
    go(5.0f, 2.0f);  // it bolts
    EXPECT_TRUE(sounds->running());
    ASSERT_EQ(ear->of("gallop").size(), 1u) << "one loop for the whole run";
    EXPECT_TRUE(ear->of("gallop")[0].loop);
    ASSERT_EQ(ear->of("alarm").size(), 1u) << "it takes fright as it breaks into a run";
    EXPECT_GE(ear->of("alarm")[0].delay, 0.25f) << "after a moment's start";
    EXPECT_LE(ear->of("alarm")[0].delay, 0.6f + 0.1f);
    // One more footfall is allowed for the change from walk to run.
    EXPECT_LE(ear->of("step").size(), steps.size() + 1) << "no footfalls under the gallop";

    // 1 m at a 0.5 m stride gives about two footfalls, just enough to pass the check below.
    go(0.5f, 2.0f);  // slows to a walk
    EXPECT_FALSE(sounds->running());
    EXPECT_GT(ear->of("step").size(), steps.size() + 1) << "footfalls again";
    // A second run starts a new loop, but the alarm keeps its own pause between cries, which has
    // not yet run out.
    go(5.0f, 1.0f);
    EXPECT_EQ(ear->of("alarm").size(), 1u) << "not again so soon";
    EXPECT_EQ(ear->of("gallop").size(), 2u);
}

TEST_F(CreatureSoundsTest, ItsStepsSoundTheSameWhateverWasBuiltBeforeIt) {
    // Object ids depend on what was made and freed before; the footfalls' variation must not.
    const auto heard = [&] {
        std::vector<std::pair<float, float>> out;
        for (const auto& s : ear->of("step")) out.emplace_back(s.pitch, s.volume);
        return out;
    };
    go(1.0f, 3.0f);
    const auto first = heard();
    ASSERT_GE(first.size(), 4u);

    // The old component dies with its object, so both deer and sounds must be pointed at the new
    // ones below.
    engine::runtime().destroy(*deer);
    step(1);
    // The fillers shift the object ids, so a variation seeded from the id would come out
    // different.
    for (int i = 0; i < 7; ++i) make_object("Filler" + std::to_string(i));
    ear->heard.clear();
    deer = &make_object("Deer");
    deer->add_component<kit::CharacterMotor>();
    sounds = deer->add_component<kit::CreatureSounds>();
    sounds->step = named_clip("step", 0.1f);
    sounds->stride = 0.5f;
    go(1.0f, 3.0f);
    // Pitch and volume are compared exactly and in order, so the variation must be repeatable and
    // not merely similar.
    EXPECT_EQ(heard(), first);
}

TEST_F(CreatureSoundsTest, TheRunningLoopFollowsTheBodyAndStopsWithItsDeath) {
    go(5.0f, 1.0f);
    ASSERT_TRUE(sounds->running());
    engine::VoiceId loop = 0;
    // Voice ids are taken to count from 1 in the order of play on a fresh mixer, so entry i has id
    // i + 1.
    for (std::size_t i = 0; i < ear->heard.size(); ++i)
        if (ear->heard[i].clip == "gallop") loop = static_cast<engine::VoiceId>(i + 1);
    ASSERT_NE(loop, 0u);
    go(5.0f, 1.0f);
    ASSERT_NE(ear->find(loop), nullptr);
    // At speed 5 the body covers about 0.083 in a frame, so 0.2 lets the voice lag by two frames.
    EXPECT_NEAR(ear->find(loop)->position.x, deer->position().x, 0.2f);
    deer->get_component<kit::CharacterMotor>()->OnDead();
    // The body keeps moving at running speed, so the loop can only have ended through the death.
    go(5.0f, 0.5f);
    EXPECT_EQ(ear->find(loop), nullptr) << "the loop ended";
    const std::size_t heard = ear->heard.size();
    go(1.0f, 3.0f);
    EXPECT_EQ(ear->heard.size(), heard) << "the dead make no sound";
}

TEST_F(CreatureSoundsTest, ACalmAnimalCallsNowAndThen) {
    sounds->calls = {named_clip("bleat", 0.3f)};
    sounds->call_every_min = 5.0f;
    sounds->call_every_max = 10.0f;
    // In 60 s, gaps of 10 s give 6 calls and gaps of 5 s give 12, which are the bounds below.
    go(0.0f, 60.0f);
    const auto calls = ear->of("bleat").size();
    EXPECT_GE(calls, 6u);
    EXPECT_LE(calls, 12u);
}

TEST_F(CreatureSoundsTest, HeadlessItDoesNothing) {
    // This destroys the recording mixer, so the checks ask the installed mixer and leave ear
    // alone.
    engine::AudioMixer::install(nullptr);
    sounds->calls = {named_clip("bleat", 0.3f)};
    // With calls due every second, the four seconds of movement would bring several if anything
    // were played.
    sounds->call_every_min = sounds->call_every_max = 1.0f;
    go(1.0f, 3.0f);
    go(5.0f, 1.0f);
    EXPECT_EQ(engine::AudioMixer::get().voice_count(rt().real_time()), 0);
    EXPECT_FALSE(sounds->running());
}

}  // namespace kit_test

namespace kit_test {

// Becoming aware raises the alarm even though the body stands still, so running is not its only
// cause.
TEST_F(CreatureSoundsTest, APoacherWhoSeesTheHunterShoutsOnce) {
    auto* ai = deer->add_component<kit::AIController>();
    ai->sight_distance = 0.0f;  // sees nobody by himself
    step(10);
    EXPECT_TRUE(ear->of("alarm").empty());
    ai->alert();
    step(2);
    ASSERT_EQ(ear->of("alarm").size(), 1u);
    step(60);
    EXPECT_EQ(ear->of("alarm").size(), 1u) << "once, while he stays aware";
}

}  // namespace kit_test
