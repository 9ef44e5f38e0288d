// Sound through OpenAL Soft, heard through its loopback device: flat and spatial voices, the
// listener on the view's camera, voices on their way, and the volumes by bus.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_settings.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/store.hpp"
#include "frontend/audio_output.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Plays test tones through the game's mixer, records what comes out and measures how loud each
// side was over chosen stretches of the recording. A test starts voices, runs the game for a
// while, changes something and runs on, so each stretch of recorded seconds matches one state of
// the game. Levels are read only after the runs, from windows that start a little after a change
// and mostly end before the next.
constexpr float kFrame = 1.0f / 60.0f;

// A 440 Hz sine of amplitude 0.5, so its RMS is about 0.354, or -9 dB, before any volume or
// distance.
engine::AudioClipRef tone(float seconds, engine::AudioBus bus = engine::AudioBus::Effects) {
    const int rate = 44100;
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / rate);
    auto c = engine::AudioClip::create("tone", rate, std::move(s));
    c->bus = bus;
    c->falloff.reference = 2.0f;
    c->falloff.rolloff = 1.0f;
    return c;
}

class Recorder : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The volumes are shared beyond one test, so they are put back both here and in TearDown;
        // the bus test, for one, ends with ambience at 0.
        engine::reset_audio_volumes();
        std::string why;
        rec = frontend::AudioRecorder::open(why);
        ASSERT_TRUE(rec) << why;
        engine::Object& cam = make_object("View");
        cam.add_component<engine::Camera>()->depth = 0.0f;
    }
    void TearDown() override {
        rec.reset();
        engine::reset_audio_volumes();
        RuntimeFixture::TearDown();
    }
    /// The game's frames for seconds, each heard as it goes.
    void run(float seconds) {
        // Rounded, not cut: 0.5 s is 30 frames even if the float division lands just under. The
        // game steps first, then the mixer gets the new time, then the recorder moves on by the
        // same frame, which keeps recording seconds equal to game seconds.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            step(1, kFrame);
            engine::audio_frame(rt().real_time());
            rec->advance(kFrame);
        }
    }
    /// RMS in dB of one channel (0 left, 1 right) over recording seconds [from, to).
    float level(int channel, double from, double to) const {
        const auto& s = rec->samples();
        const auto a = static_cast<std::size_t>(from * 44100),
                   b = static_cast<std::size_t>(to * 44100);
        double sum = 0.0;
        std::size_t n = 0;
        // Samples are interleaved, left then right, and a range past the end of the recording is
        // cut short.
        for (std::size_t i = a; i < b && 2 * i + 1 < s.size(); ++i, ++n)
            sum += static_cast<double>(s[2 * i + channel]) * s[2 * i + channel];
        // Silence and an empty range both give -120, which avoids a division by zero and the log
        // of zero.
        return n && sum > 1e-12 ? static_cast<float>(10.0 * std::log10(sum / n)) : -120.0f;
    }
    engine::VoiceId play(engine::Voice v) {
        return engine::AudioMixer::get().play(v, rt().real_time());
    }

    std::unique_ptr<frontend::AudioRecorder> rec;
};

TEST_F(Recorder, AFlatVoiceIsHeardAtItsVolumeUntilTheGameStopsIt) {
    EXPECT_TRUE(engine::AudioMixer::get().audible());
    const auto clip = tone(2.0f);
    engine::Voice full{clip};
    const auto a = play(full);
    run(0.5f);
    engine::AudioMixer::get().stop(a);
    engine::Voice half{clip};
    half.volume = 0.5f;
    const auto b = play(half);
    run(0.5f);
    // The 2 s clip has run for only 0.5 s, so the silence measured later comes from stop and not
    // from the clip's end.
    EXPECT_TRUE(engine::AudioMixer::get().is_playing(b, rt().real_time()));
    engine::AudioMixer::get().stop(b);
    run(0.5f);
    const float loud = level(0, 0.1, 0.45), soft = level(0, 0.6, 0.95);
    EXPECT_NEAR(loud, level(1, 0.1, 0.45), 0.5f) << "flat: the same on both sides";
    EXPECT_GT(loud, -20.0f);
    EXPECT_NEAR(loud - soft, 6.0f, 1.0f) << "half the volume, 6 dB down";
    EXPECT_LT(level(0, 1.1, 1.5), -90.0f) << "stopped";
}

TEST_F(Recorder, SpatialVoicesSitOnTheirSideAndFadeWithDistance) {
    const auto clip = tone(3.0f);
    engine::Voice right{clip};
    right.spatial = true;
    right.position = {4, 0, 0};  // the view looks along +z: +x is to its right
    const auto r = play(right);
    run(0.5f);
    engine::AudioMixer::get().stop(r);
    engine::Voice ahead{clip};
    ahead.spatial = true;
    ahead.position = {0, 0, 4};
    const auto near_id = play(ahead);
    run(0.5f);
    engine::AudioMixer::get().stop(near_id);
    ahead.position = {0, 0, 8};
    play(ahead);
    run(0.5f);
    EXPECT_GT(level(1, 0.1, 0.45), level(0, 0.1, 0.45) + 6.0f) << "louder on the right";
    // Twice the distance, past the 2 m reference: 2 / (2 + 2) against 2 / (2 + 6), 6 dB.
    EXPECT_NEAR(level(0, 0.6, 0.95) - level(0, 1.1, 1.45), 6.0f, 1.5f);
}

TEST_F(Recorder, TheListenerRidesTheViewsCamera) {
    engine::Object& fly = make_object("BulletView");
    fly.set_position({10, 0, 0});
    fly.add_component<engine::Camera>()->depth = 2.0f;
    // One voice plays through both halves, so only the change of camera can alter what is heard.
    // It is 3 m from the higher camera but, seen from the origin, about 10.4 m away.
    engine::Voice v{tone(2.0f)};
    v.spatial = true;
    v.position = {10, 0, 3};  // straight ahead of the higher camera, right of the other
    play(v);
    run(0.5f);
    fly.set_active(false);
    run(0.5f);
    EXPECT_NEAR(level(0, 0.1, 0.45), level(1, 0.1, 0.45), 1.0f) << "ahead: centred";
    EXPECT_GT(level(1, 0.6, 0.95), level(0, 0.6, 0.95) + 6.0f) << "to the right of the first";
    EXPECT_GT(level(1, 0.1, 0.45), level(1, 0.6, 0.95)) << "and nearer";
}

TEST_F(Recorder, AVoiceOnItsWayStartsWhenItArrives) {
    engine::Voice v{tone(0.5f)};
    // With 0.5 s of delay and 0.5 s of tone, sound is expected from 0.5 to 1.0 s.
    v.delay = 0.5f;
    play(v);
    run(1.5f);
    EXPECT_LT(level(0, 0.0, 0.45), -90.0f);
    EXPECT_GT(level(0, 0.55, 0.95), -25.0f);
    EXPECT_LT(level(0, 1.1, 1.5), -90.0f);
    ASSERT_EQ(rec->cues().size(), 1u);
    // The cue carries the time the voice is heard, not the time of the play call, to within a
    // frame and a half (25 ms).
    EXPECT_NEAR(rec->cues()[0].time, 0.5, 1.5 * kFrame);
    EXPECT_EQ(rec->cues()[0].clip, "tone");
}

TEST_F(Recorder, EachBusAnswersToItsOwnVolumeAndTheMaster) {
    auto store = engine::make_memory_store();
    engine::Voice shot{tone(3.0f)};
    engine::Voice wind{tone(3.0f, engine::AudioBus::Ambience)};
    play(shot);
    run(0.5f);
    // Changed while the shot is playing, so a running voice must follow its bus; 50 halves the
    // amplitude, 6 dB down.
    engine::set_audio_volume(*store, "effects", 50);
    run(0.5f);
    engine::set_audio_volume(*store, "effects", 100);
    engine::set_audio_volume(*store, "master", 0);
    run(0.5f);
    EXPECT_NEAR(level(0, 0.1, 0.45) - level(0, 0.65, 0.95), 6.0f, 1.0f);
    EXPECT_LT(level(0, 1.15, 1.45), -90.0f);
    engine::set_audio_volume(*store, "master", 100);
    engine::set_audio_volume(*store, "ambience", 0);
    play(wind);  // heard not at all, while the shot goes on
    run(0.5f);
    // Were the wind heard, a second equal tone would lift the level by up to 6 dB, well outside
    // the 1 dB allowed.
    EXPECT_NEAR(level(0, 1.65, 1.95), level(0, 0.1, 0.45), 1.0f);
}

TEST_F(Recorder, TheRecordingIsAWavFileWithItsCues) {
    engine::Voice v{tone(0.5f)};
    play(v);
    run(1.0f);
    const std::string path = testing::TempDir() + "/recorder_test.wav";
    std::string why;
    ASSERT_TRUE(rec->write_wav(path, why)) << why;
    ASSERT_TRUE(rec->write_cues(path + ".cues", why)) << why;
    EXPECT_NEAR(rec->seconds(), 1.0, 1e-3);
    // A 44-byte header, then 44100 stereo frames of 4 bytes: 176444 bytes for the one second.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 44100u * 4u);
    std::ifstream cues(path + ".cues");
    std::string header, line;
    std::getline(cues, header);
    std::getline(cues, line);
    // Searching backwards from position 0 makes this a prefix test, so whatever follows on the
    // line is not checked.
    EXPECT_EQ(line.rfind("0.0000 tone effects flat once", 0), 0u) << line;
}

}  // namespace
