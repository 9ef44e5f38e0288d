// One level's sound, recorded through OpenAL's loopback device as the game plays it
// (tests/app/sound/level0_sound.rsc, the same run scripts/record-level-sound makes), and
// checked by its loudness: the ambience, the shot, its echo off the ridges, the impacts, and
// the deer. The cue sheet says when each sound began; the recording shows whether it is heard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/sound_analysis.hpp"
#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

struct Cue {
    double time = 0.0;
    std::string clip, bus, kind, repeat;
    float distance = 0.0f, gain = 0.0f;
};

class LevelSound : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("ridgeline-sound-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string wav = (dir_ / "level0.wav").string();
        run_ = testing_support::run_ridgeline(
            {"--headless", "--data-dir", (dir_ / "data").string(), "--script",
             RIDGELINE_SOURCE_DIR "/tests/app/sound/level0_sound.rsc", "--record-audio", wav});
        std::string why;
        read_ok_ = engine::read_wav(wav, sound_, why);
        std::ifstream in(wav + ".cues");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream w(line);
            Cue c;
            w >> c.time >> c.clip >> c.bus >> c.kind >> c.repeat >> c.distance >> c.gain;
            cues_.push_back(c);
        }
        low_ = engine::band(sound_, 0.0f, 250.0f);
        voice_ = engine::band(sound_, 300.0f, 2000.0f);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    void SetUp() override {
        ASSERT_EQ(run_.status, 0) << run_.out;
        ASSERT_TRUE(read_ok_);
        ASSERT_NEAR(sound_.seconds(), 36.35f, 0.1f) << "the whole run, frame by frame";
    }

    /// The cues of clip, in order.
    static std::vector<Cue> of(const std::string& clip) {
        std::vector<Cue> out;
        for (const Cue& c : cues_)
            if (c.clip == clip) out.push_back(c);
        return out;
    }
    static float rms(const engine::SoundSamples& s, double from, double to) {
        return engine::rms_db(s, static_cast<float>(from), static_cast<float>(to));
    }
    /// The ambience alone: from Play's to the first shot, less a margin.
    static float floor_level() {
        return rms(sound_, of("ambient_wind").at(1).time + 0.5, of("gunshot").at(0).time - 0.2);
    }

    static inline fs::path dir_;
    static inline testing_support::ProcessRun run_;
    static inline bool read_ok_ = false;
    static inline engine::SoundSamples sound_, low_, voice_;
    static inline std::vector<Cue> cues_;
};

TEST_F(LevelSound, TheWindBlowsFromTheIntroAndTheLevelsOwnAmbienceJoinsAtPlay) {
    // The wind of the intro from the level's choice, then Play's wind and the level's birds.
    ASSERT_EQ(of("ambient_wind").size(), 2u);
    ASSERT_EQ(of("ambient_birds").size(), 1u) << "a morning level: birds";
    const Cue intro = of("ambient_wind")[0], play = of("ambient_wind")[1];
    for (const Cue& wind : {intro, play}) {
        EXPECT_EQ(wind.bus, "ambience");
        EXPECT_EQ(wind.repeat, "loop");
    }
    EXPECT_GT(play.time - intro.time, 4.0) << "the intro flies over the level first";
    EXPECT_NEAR(of("ambient_birds")[0].time, play.time, 0.02);
    EXPECT_LT(rms(sound_, 0.0, intro.time - 0.05), -90.0f) << "the menu before it is quiet";
    const float bed = floor_level();
    EXPECT_GT(bed, -48.0f);
    EXPECT_LT(bed, -30.0f) << "under everything else";
    EXPECT_GT(rms(sound_, intro.time + 0.5, play.time - 0.1), bed - 10.0f)
        << "the intro is not silent";
    // From the intro on: it swells and falls, it does not come and go, and Play hands the wind
    // over without a gap.
    float lo = 0.0f, hi = -120.0f;
    for (double t = intro.time + 0.5; t + 0.5 < of("gunshot")[0].time; t += 0.5) {
        lo = std::min(lo, rms(sound_, t, t + 0.5));
        hi = std::max(hi, rms(sound_, t, t + 0.5));
    }
    EXPECT_LT(hi - lo, 10.0f) << "it swells and falls, it does not come and go";
    for (double t = intro.time + 0.5; t + 0.5 < sound_.seconds(); t += 0.5)
        ASSERT_GT(rms(sound_, t, t + 0.5), -55.0f) << "gone at " << t;
}

TEST_F(LevelSound, TheShotCracksOutAndDiesAway) {
    ASSERT_EQ(of("gunshot").size(), 2u);
    const Cue shot = of("gunshot")[0];
    EXPECT_EQ(shot.kind, "spatial");
    EXPECT_LT(shot.distance, 5.0f) << "the hunter's own rifle, by the listener";
    const float bed = floor_level();
    EXPECT_GT(engine::peak_db(sound_, shot.time, shot.time + 0.01), bed + 25.0f) << "at once";
    const float burst = rms(sound_, shot.time, shot.time + 0.05);
    EXPECT_GT(burst, bed + 15.0f);
    EXPECT_LT(rms(sound_, shot.time + 0.25, shot.time + 0.3), burst - 10.0f) << "and dies away";
}

TEST_F(LevelSound, TheEchoComesBackFromTheRidgesAsLateAsTheSoundTakes) {
    const Cue shot = of("gunshot")[0];
    ASSERT_GE(of("gunshot_echo").size(), 1u);
    const Cue echo = of("gunshot_echo")[0];
    // Out to the ridge and back to the listener, who is by the rifle.
    EXPECT_NEAR(echo.time - shot.time, 2.0 * echo.distance / 343.0, 0.1);
    EXPECT_GT(echo.time - shot.time, 0.5);
    // A dull boom: in the low notes it stands well out of what is around it.
    const float before = rms(low_, echo.time - 0.3, echo.time - 0.02);
    const float at = rms(low_, echo.time, echo.time + 0.15);
    EXPECT_GT(at, before + 6.0f);
    EXPECT_LT(engine::peak_db(sound_, echo.time, echo.time + 0.2),
              engine::peak_db(sound_, shot.time, shot.time + 0.2) - 6.0f)
        << "softer than the shot";
}

TEST_F(LevelSound, ImpactsAreHeardLateAtRangeAndWhereTheBulletLands) {
    const Cue shot = of("gunshot")[0];
    const auto impacts = of("impact_flesh");
    ASSERT_EQ(impacts.size(), 2u);
    // The first shot's impact, 40 m off: heard after the sound has come back from the deer.
    EXPECT_EQ(impacts[0].kind, "spatial");
    EXPECT_GT(impacts[0].distance, 30.0f);
    EXPECT_NEAR(impacts[0].time - shot.time, impacts[0].distance / 343.0, 1.5 / 60.0);
    // The bullet camera's: the listener rides with the bullet, so it is heard close and loud,
    // 2 to 3 s after the last shot.
    const Cue last = of("gunshot")[1];
    const Cue hit = impacts[1];
    EXPECT_EQ(hit.kind, "flat");
    EXPECT_GT(hit.time - last.time, 2.0);
    EXPECT_LT(hit.time - last.time, 3.5);
    const float before = rms(sound_, hit.time - 0.3, hit.time - 0.02);
    const float thud = rms(sound_, hit.time, hit.time + 0.05);
    EXPECT_GT(thud, before + 12.0f);
    EXPECT_GT(rms(low_, hit.time, hit.time + 0.05),
              rms(low_, hit.time - 0.3, hit.time - 0.02) + 15.0f)
        << "a dull thud";
    EXPECT_LT(rms(sound_, hit.time + 0.2, hit.time + 0.25), thud - 12.0f);
}

TEST_F(LevelSound, TheHerdIsHeardTakingFrightAndRunning) {
    const Cue shot = of("gunshot")[0];
    const auto calls = of("deer_call");
    ASSERT_GE(calls.size(), 1u);
    for (const Cue& c : calls) {
        EXPECT_GT(c.time - shot.time, 0.25) << "a moment after the shot";
        EXPECT_LT(c.time - shot.time, 1.0);
    }
    // The bark stands out in the voice's band.
    const Cue call = calls[0];
    EXPECT_GT(rms(voice_, call.time, call.time + 0.15),
              rms(voice_, call.time - 0.2, call.time - 0.02) + 8.0f);
    // Hooves drum while the herd runs: the low notes beat, well above the quiet meadow's.
    const auto gallops = of("deer_gallop");
    ASSERT_GE(gallops.size(), 1u);
    EXPECT_EQ(gallops[0].repeat, "loop");
    // Once the echo has died away, and before the herd is taken (5 s after the shot).
    const double from = of("gunshot_echo")[0].time + 2.0, to = from + 1.2;
    ASSERT_LT(to, shot.time + 4.9);
    const float meadow = rms(low_, of("ambient_wind").at(1).time + 0.5, shot.time - 0.2);
    EXPECT_GT(rms(low_, from, to), meadow + 3.0f);
    float lo = 0.0f, hi = -120.0f;
    for (double t = from; t + 0.025 < to; t += 0.025) {
        lo = std::min(lo, rms(low_, t, t + 0.025));
        hi = std::max(hi, rms(low_, t, t + 0.025));
    }
    EXPECT_GT(hi - lo, 10.0f) << "beats, not a hum";
    // Before the shot the herd grazed: footfalls, too far off to stand out of the wind.
    EXPECT_GE(of("deer_step").size(), 6u);
}

}  // namespace
