// Layered sound recipes, samples made only when a mixer that makes sound asks, voices on
// their way (delayed), and the player's volumes in the store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_settings.hpp"
#include "engine/audio/sound_analysis.hpp"
#include "engine/console/console.hpp"
#include "engine/core/errors.hpp"
#include "engine/store/store.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Builds sounds from short YAML recipes and measures the samples that come out: pitch by zero
// crossings, loudness in decibels, and energy within a band. Other tests read clips without making
// samples, follow voices on a silent mixer's clock, and pass volumes between the store, the
// console and the mixer's gains. The volumes are shared by the whole process, so the fixture
// resets them before and after a test. Recipes go in through one helper, which lets a ContentError
// pass to the caller, and the tests of bad recipes rely on that.
engine::AudioClipRef recipe(const std::string& yaml) {
    return engine::make_clip_from_recipe(engine::Data::parse_text(yaml, "r"), "r");
}

engine::SoundSamples samples_of(const engine::AudioClipRef& c) {
    return {c->sample_rate, c->samples()};
}

// Upward zero crossings in [from, to) seconds, per second: the pitch of a plain tone.
float pitch(const engine::SoundSamples& s, float from, float to) {
    // Seconds become sample indexes. There is no bounds check, so the window must lie within the
    // sound: 0.9 to 1.0 s at 44100 gives 39690 to 44100, which just fits a sound of one second.
    const auto a = static_cast<std::size_t>(from * s.rate),
               b = static_cast<std::size_t>(to * s.rate);
    int rising = 0;
    // Starts one past a because each step looks back at the sample before it.
    for (std::size_t i = a + 1; i < b; ++i)
        if (s.samples[i - 1] < 0.0f && s.samples[i] >= 0.0f) ++rising;
    // One crossing more or less in a window of 0.1 s moves the result by 10 Hz, so the callers'
    // tolerances must be wider than that.
    return static_cast<float>(rising) / (to - from);
}

class SoundRecipes : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The headless test further down counts on this: after it, AudioMixer::get() still gives a
        // mixer, and one that is not audible.
        engine::AudioMixer::install(nullptr);
        // A volume set by an earlier test would otherwise scale the gains read here.
        engine::reset_audio_volumes();
    }
    void TearDown() override {
        engine::reset_audio_volumes();
        RuntimeFixture::TearDown();
    }
};

TEST_F(SoundRecipes, ATonesGlideVibratoAndEnvelopeShapeItsSamples) {
    const auto c = recipe(R"(
type: layers
sample_rate: 44100
duration: 1.0
peak: 0.5
layers:
  - {type: tone, freq: 200, to: 800, attack: 0.1, release: 0.1}
)");
    // One second at 44100 samples per second; the attack and release lie inside the duration and
    // add no frames.
    ASSERT_EQ(c->frame_count(), 44100u);
    const engine::SoundSamples s = samples_of(c);
    // An exponential glide: 200 Hz at the start, 400 at the middle, 800 at the end.
    EXPECT_NEAR(pitch(s, 0.0f, 0.1f), 214.0f, 12.0f);
    EXPECT_NEAR(pitch(s, 0.45f, 0.55f), 400.0f, 20.0f);
    // The same average over the last tenth is about 747 Hz, within the 40 Hz allowed around 760.
    EXPECT_NEAR(pitch(s, 0.9f, 1.0f), 760.0f, 40.0f);
    // A peak of 0.5 is 20 * log10(0.5), about -6 dB, measured over the whole sound.
    EXPECT_NEAR(engine::peak_db(s, 0.0f, 1.0f), 20.0f * std::log10(0.5f), 0.1f);
    // The attack rises from nothing; the middle is full.
    EXPECT_LT(engine::rms_db(s, 0.0f, 0.01f), engine::rms_db(s, 0.4f, 0.6f) - 15.0f);
}

TEST_F(SoundRecipes, FiltersKeepTheirBandAndRepeatsStrikeWhenAsked) {
    const auto bands = recipe(R"(
type: layers
duration: 1.0
layers:
  - {type: noise, lowpass: 300}
  - {type: noise, highpass: 5000, start: 0.5}
)");
    const engine::SoundSamples s = samples_of(bands);
    // The bands stay clear of the filters' own corners: low ends at 400, above the 300 Hz lowpass,
    // and high begins at 4000, below the 5000 Hz highpass. The 0 as upper edge leaves high open at
    // the top.
    const auto low = engine::band(s, 0.0f, 400.0f), high = engine::band(s, 4000.0f, 0.0f);
    // First half: only low noise. Second half: the bright noise joins.
    EXPECT_GT(engine::rms_db(low, 0.1f, 0.45f), engine::rms_db(high, 0.1f, 0.45f) + 25.0f);
    // This compares the high band with itself, before and after the second layer starts at 0.5 s.
    // The windows keep 0.05 s or more away from that start.
    EXPECT_GT(engine::rms_db(high, 0.6f, 0.95f), engine::rms_db(high, 0.1f, 0.45f) + 25.0f);

    const auto hits = recipe(R"(
type: layers
duration: 1.0
layers:
  - {type: noise, length: 0.02, decay: 200, repeat: {every: 0.25, count: 3}}
)");
    const engine::SoundSamples h = samples_of(hits);
    const std::vector<float> env = engine::envelope_db(h, 0.05f);
    int onsets = 0;
    // An onset is a window above -40 dB whose predecessor was below -60 dB. The gap between the
    // two limits keeps one hit from counting twice. Hits are five windows apart (0.25 / 0.05), so
    // there is silence between them to fall into.
    for (std::size_t i = 0; i < env.size(); ++i)
        if (env[i] > -40.0f && (i == 0 || env[i - 1] < -60.0f)) ++onsets;
    EXPECT_EQ(onsets, 3) << "at 0, 0.25 and 0.5 s, and no more";
    // The third hit starts at 0.5 s and lasts 0.02 s, so nothing may sound from 0.6 s on.
    EXPECT_LT(engine::rms_db(h, 0.6f, 1.0f), -100.0f);
}

TEST_F(SoundRecipes, ALoopEndsWhereItStarts) {
    const auto c = recipe(R"(
type: layers
duration: 2.0
loop: true
crossfade: 0.3
layers:
  - {type: noise, bandpass: [200, 800], am: [0.7, 0.6], gain: 0.1}
  - {type: noise, length: 0.2, start: 1.95}
)");
    const engine::SoundSamples s = samples_of(c);
    // The recipe gives no sample rate, so this also fixes the default: 44100 samples over 2 s is
    // 22050 per second. The crossfade must not lengthen the loop. The burst from 1.95 s lasts
    // until 2.15 s, so 0.15 s of it has to wrap round to the start.
    ASSERT_EQ(s.samples.size(), 44100u);
    // The burst near the end runs on into the start, as the loop comes round.
    EXPECT_GT(engine::rms_db(s, 0.0f, 0.05f), engine::rms_db(s, 1.0f, 1.05f) + 10.0f);
    // No jump where the end meets the start: the step is like any other step.
    float biggest = 0.0f;
    // The largest step between neighbours is the measure for the seam, since noise has no fixed
    // step size.
    for (std::size_t i = 1; i < s.samples.size(); ++i)
        biggest = std::max(biggest, std::fabs(s.samples[i] - s.samples[i - 1]));
    EXPECT_LE(std::fabs(s.samples.front() - s.samples.back()), biggest);
}

TEST_F(SoundRecipes, BadLayersNameTheProblem) {
    // The layer is pasted in as the one entry of the list. The failure line is reached only when
    // the recipe is accepted; an error of another type is not caught here and fails the test as
    // well.
    const auto bad = [](const std::string& layer, const std::string& expect) {
        try {
            recipe("type: layers\nlayers:\n  - " + layer + "\n");
            ADD_FAILURE() << "no error for " << layer;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
        }
    };
    bad("{type: hum}", "noise or tone");
    bad("{type: tone, pitch: 3}", "unknown layer key 'pitch'");
    bad("{type: tone, wave: round}", "wave is sine");
    bad("{type: noise, sweep: 100}", "give lowpass too");
    // Without a length a repeated layer has no end for a single hit, so the recipe must give one.
    bad("{type: noise, repeat: {every: 0.1}}", "the length of one hit");
    bad("{type: noise, length: 0.1, repeat: {every: 0}}", "every > 0");
    bad("{type: noise, bandpass: [100]}", "bandpass is [a, b]");
    // A recipe without layers is an error too, and so is a bus name that is not known.
    EXPECT_THROW(recipe("type: layers\n"), engine::ContentError);
    EXPECT_THROW(recipe("type: layers\nbus: music\nlayers: [{type: noise}]\n"),
                 engine::ContentError);
}

TEST_F(SoundRecipes, RecipesSayTheirBusAndHowFarTheyCarry) {
    const auto c = recipe(
        "type: layers\nbus: ambience\ndistance: 20\nrolloff: 0.5\n"
        "layers: [{type: noise}]\n");
    EXPECT_EQ(c->bus, engine::AudioBus::Ambience);
    EXPECT_FLOAT_EQ(c->falloff.gain_at(10.0f), 1.0f) << "full within the distance";
    // Beyond the distance of 20 the gain is 20 / (20 + 0.5 * (60 - 20)) = 20 / 40 = 0.5 at 60
    // units.
    EXPECT_NEAR(c->falloff.gain_at(60.0f), 20.0f / (20.0f + 0.5f * 40.0f), 1e-5f);
    // These three are loaded by name from the content, so a change of bus in those recipes shows
    // up here.
    EXPECT_EQ(engine::load_audio_clip("click")->bus, engine::AudioBus::Interface);
    EXPECT_EQ(engine::load_audio_clip("ambient_wind")->bus, engine::AudioBus::Ambience);
    EXPECT_EQ(engine::load_audio_clip("gunshot")->bus, engine::AudioBus::Effects);
}

// Headless, the game plays every sound it has and none of them is ever made.
TEST_F(SoundRecipes, TheSilentMixerNeverMakesASample) {
    // A clip cached by an earlier test might already hold its samples, which would spoil the check
    // at the end.
    engine::clear_audio_clip_cache();
    std::vector<engine::AudioClipRef> clips;
    for (const auto& f :
         std::filesystem::directory_iterator(testing_support::source_dir() + "/content/sounds"))
        clips.push_back(engine::load_audio_clip(f.path().stem().string()));
    // Guards the loops below: over an empty folder they would pass without checking a thing.
    ASSERT_GT(clips.size(), 20u);
    auto& s = *make_object("Speaker").add_component<engine::AudioSource>();
    for (const auto& c : clips) {
        s.play_one_shot(c);
        engine::play_sound_at(c, {1, 2, 3}, 1.0f, 0.5f);
        // The length must be known from the recipe alone, since asking for it may not make the
        // samples.
        EXPECT_GT(c->length(), 0.0f) << c->name;
    }
    // Lets some frames go by, so that samples made during an update, and not in the play call, are
    // caught too.
    step(10);
    for (const auto& c : clips) EXPECT_FALSE(c->samples_made()) << c->name;
    EXPECT_FALSE(engine::AudioMixer::get().audible());
}

TEST_F(SoundRecipes, ADelayedVoiceCountsFromItsPlayCallAndPitchChangesItsLength) {
    engine::SilentMixer m;
    // 100 samples at 100 per second: exactly one second at normal pitch.
    const auto one = engine::AudioClip::create("one", 100, std::vector<float>(100, 0.1f));
    engine::Voice late{one};
    late.delay = 0.5f;
    engine::Voice fast{one};
    fast.pitch = 2.0f;
    const auto a = m.play(late, 10.0), b = m.play(fast, 10.0);
    // Both voices are played at 10.0. The late one waits 0.5 s and then sounds for 1 s, so it ends
    // at 11.5 and counts as playing even while it waits. The fast one runs at double pitch and
    // ends at 10.5.
    for (auto [t, want_a, want_b] : {std::tuple{10.2, true, true},
                                     {10.6, true, false},
                                     {11.4, true, false},
                                     {11.6, false, false}}) {
        EXPECT_EQ(m.is_playing(a, t), want_a) << t;
        EXPECT_EQ(m.is_playing(b, t), want_b) << t;
    }
}

TEST_F(SoundRecipes, VolumesLiveInTheStoreUnderKeysOfTheirOwn) {
    // A store of its own is passed in here, yet the gains read below are the process-wide ones.
    auto store = engine::make_memory_store();
    EXPECT_TRUE(engine::set_audio_volume(*store, "effects", 40));
    EXPECT_TRUE(engine::set_audio_volume(*store, "master", 150));  // clamped
    // An unknown name is refused with false, not stored.
    EXPECT_FALSE(engine::set_audio_volume(*store, "music", 10));
    EXPECT_EQ(store->get_int("ridgeline.audio.effects", -1), 40);
    EXPECT_EQ(store->get_int("ridgeline.audio.master", -1), 100);
    // The gain is the bus volume times the master volume: 0.4 * 1.0, the master having been
    // clamped to 100.
    EXPECT_NEAR(engine::audio_volumes().gain(engine::AudioBus::Effects), 0.4f, 1e-6f);

    // Written behind the mixer's back, so the gains change only once load_audio_volumes has run.
    store->set_int("ridgeline.audio.ambience", 25);
    store->set_int("ridgeline.audio.master", 50);
    store->set_int("ridgeline.audio.interface", -3);
    engine::load_audio_volumes(*store);
    // 25 percent of a master at 50 percent is 0.125. The -3 for the interface is read as 0, and
    // effects, still stored as 40, drops to 0.2.
    EXPECT_NEAR(engine::audio_volumes().gain(engine::AudioBus::Ambience), 0.125f, 1e-6f);
    EXPECT_NEAR(engine::audio_volumes().gain(engine::AudioBus::Interface), 0.0f, 1e-6f);
    EXPECT_NEAR(engine::audio_volumes().gain(engine::AudioBus::Effects), 0.2f, 1e-6f);
    auto empty = engine::make_memory_store();
    engine::load_audio_volumes(*empty);  // nothing stored: full volume
    // The master stood at 50 before, so loading an empty store must set the volumes back and not
    // leave them as they were.
    EXPECT_EQ(engine::audio_volume_percent("master"), 100);
}

TEST_F(SoundRecipes, TheConsoleSetsAndListsTheVolumes) {
    // The console writes to the process-wide store, so a fresh one keeps earlier entries out of
    // the last check.
    engine::set_store(engine::make_memory_store());
    std::ostringstream out;
    engine::Console console(out, 1.0f / 60.0f);
    EXPECT_EQ(console.run_line("volume ambience 30", 1), engine::kConsoleOk);
    EXPECT_EQ(console.run_line("volume", 2), engine::kConsoleOk);
    EXPECT_EQ(console.run_line("volume loud 3", 3), engine::kConsoleBadInput);
    EXPECT_EQ(console.run_line("volume master x", 4), engine::kConsoleBadInput);
    const std::string o = out.str();
    EXPECT_NE(o.find("value: volume ambience = 30\n"), std::string::npos) << o;
    // No line sets the master with success, so this text can only come from the bare "volume"
    // command, which lists the volumes.
    EXPECT_NE(o.find("value: volume master = 100\n"), std::string::npos) << o;
    EXPECT_NE(o.find("no volume named 'loud'"), std::string::npos) << o;
    EXPECT_EQ(engine::store().get_int("ridgeline.audio.ambience", -1), 30);
}

}  // namespace
