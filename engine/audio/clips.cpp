// Audio clips synthesised from the text recipes under content/sounds, so that the repository
// holds no recorded sound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/audio/audio.hpp"
#include "engine/audio/synth.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/recipe_cache.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

float AudioClip::length() const {
    return sample_rate > 0 ? static_cast<float>(frames_) / static_cast<float>(sample_rate) : 0.0f;
}

// Concurrent first callers wait here until one of them has made the samples. If make_ throws, the
// once flag stays unset and the next call tries again.
const std::vector<float>& AudioClip::samples() const {
    std::call_once(once_, [this] {
        if (make_) {
            samples_ = make_();
            // Forces the count promised at creation, since length() and voice timing used it
            // before the samples existed. A short result is padded with silence, a long one cut.
            samples_.resize(frames_, 0.0f);
            // Frees whatever the maker captured, such as the recipe settings; it is not needed
            // again.
            make_ = nullptr;
        }
        // Set last, so that samples_made() turns true only when samples_ is complete.
        made_.store(true);
    });
    return samples_;
}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int sample_rate,
                                             std::vector<float> samples) {
    // The size must be read before the vector is moved into the lambda. That lambda gives its
    // samples away, so it works for one call, which is all samples() makes.
    const std::size_t frames = samples.size();
    return deferred(std::move(name), sample_rate, frames,
                    [s = std::move(samples)]() mutable { return std::move(s); });
}

// Bus and falloff keep their defaults here; a caller that wants others sets them on the returned
// clip.
std::shared_ptr<AudioClip> AudioClip::deferred(std::string name, int sample_rate,
                                               std::size_t frames,
                                               std::function<std::vector<float>()> make) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sample_rate = sample_rate;
    c->frames_ = frames;
    c->make_ = std::move(make);
    return c;
}

namespace {

using recipe_detail::PlainContext;
using recipe_detail::value_or;

constexpr float kPi = 3.14159265358979f;

/// Small deterministic noise source (xorshift), so a recipe always gives the same samples.
class Noise {
  public:
    // Xorshift never leaves state 0, so a zero seed is swapped for a fixed nonzero one.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Maps the 32-bit state to about -1..1: a state of 2147483648 gives 0.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// Phase counts cycles, not radians, and only its fraction matters. The triangle runs from -1 at p
// = 0 through 0 at 0.25 to 1 at 0.5 and back. An unknown shape name falls through to sine.
float wave(const std::string& shape, float phase) {
    const float p = phase - std::floor(phase);  // 0..1
    if (shape == "square") return p < 0.5f ? 1.0f : -1.0f;
    if (shape == "saw") return 2.0f * p - 1.0f;
    if (shape == "triangle") return 1.0f - 4.0f * std::fabs(p - 0.5f);
    return std::sin(2.0f * kPi * p);
}

struct Common {
    int rate = 22050;
    float duration = 0.2f;
    float volume = 0.8f;
    float attack = 0.005f;
    float release = 0.02f;
    float decay = 0.0f;  // exponential decay per second (0: sustained)
    std::string wave = "sine";
    size_t count() const {
        // Rounds, so that an inexact product does not lose a frame: 0.2 s at 22050 gives 4410.
        return static_cast<size_t>(std::lround(duration * static_cast<float>(rate)));
    }
    /// Gain at time t: attack ramp, exponential decay, release ramp.
    float envelope(float t) const {
        // The three factors multiply, so ramps that overlap in a very short sound both apply. With
        // attack 0.005, t = 0.0025 gives half gain; a decay of 10 leaves about 0.37 after 0.1 s.
        float g = std::exp(-decay * t);
        if (attack > 0.0f && t < attack) g *= t / attack;
        if (release > 0.0f && duration - t < release) g *= std::max(0.0f, duration - t) / release;
        return g * volume;
    }
};

// Turns a misspelt key into an error instead of a silently used default. The list covers all
// recipe types together, so a key that belongs to another type is accepted and ignored.
void check_keys(const Data& d, std::initializer_list<const char*> keys) {
    for (auto& [k, v] : d.entries) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) v.fail("unknown recipe key '" + k + "'");
    }
}

// An empty list is refused because make() divides by the number of frequencies and indexes the
// last one.
std::vector<float> floats(const Data& recipe, const char* key) {
    const Data* d = recipe.find(key);
    if (!d || !d->is_list() || d->items.empty())
        recipe.fail(std::string("needs a list '") + key + "'");
    std::vector<float> out;
    PlainContext ctx;
    for (const Data& it : d->items) {
        float f = 0.0f;
        Codec<float>::read(it, f, ctx);
        out.push_back(f);
    }
    return out;
}

/// The single-voice recipe types, checked when read and made later.
struct Simple {
    std::string type;
    Common c;
    std::uint32_t seed = 1;
    float keep = 0.0f;    // lowpass 0..1: how much each sample keeps of the previous
    float wobble = 0.0f;  // slow swell, in Hz
    // Tells a missing decay from "decay: 0": a noise_burst without the key gets a decay of 10,
    // while an explicit 0 keeps it sustained.
    bool has_decay = false;
    float from = 440.0f, to = 440.0f;
    std::vector<float> freqs;
    float note = 0.1f;

    std::vector<float> make() const {
        // A copy, because the noise types change the envelope and make() is const.
        Common k = c;
        const size_t n = k.count();
        std::vector<float> out(n, 0.0f);
        const float dt = 1.0f / static_cast<float>(k.rate);
        if (type == "noise_burst" || type == "noise_loop") {
            Noise noise(seed);
            if (type == "noise_loop") {
                // Ramps would dip to silence each time the loop wraps. A decay given in the recipe
                // still applies.
                k.attack = k.release = 0.0f;  // seamless ends
            } else if (!has_decay) {
                k.decay = 10.0f;
            }
            float y = 0.0f;
            for (size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) * dt;
                // One-pole low-pass: keep 0 passes the raw noise, and values nearer 1 smooth it
                // more. The recipe reader caps keep at 0.999, so new noise still gets in.
                y = keep * y + (1.0f - keep) * noise.next();
                float g = k.envelope(t);
                // The factor swings between 0.30 and 1.00, so the swell never reaches silence.
                if (wobble > 0.0f) g *= 0.65f + 0.35f * std::sin(2.0f * kPi * wobble * t);
                out[i] = y * g;
            }
            // Low-passed noise is quieter; bring its peak back to the asked volume.
            float peak = 0.0f;
            for (float s : out) peak = std::max(peak, std::fabs(s));
            // An all-zero result is left alone to avoid dividing by zero. Volume is already in the
            // samples, but dividing by the measured peak cancels it: with volume 0.8 and peak 0.2,
            // everything is scaled by 4 and peaks at 0.8.
            if (peak > 0.0f && keep > 0.0f)
                for (float& s : out) s *= k.volume / peak;
        } else if (type == "tone" || type == "sweep") {
            // Phase is summed step by step because the frequency changes. Using frequency times t
            // would bend the pitch twice as fast: a sweep from 880 to 220 would pass through zero
            // and end at -440.
            float phase = 0.0f;
            for (size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) * dt;
                out[i] = wave(k.wave, phase) * k.envelope(t);
                phase += (from + (to - from) * (t / k.duration)) * dt;
            }
        } else if (type == "chord") {
            // Scaling by the number of notes keeps the sum within -1..1 when all of them peak
            // together.
            const float share = 1.0f / static_cast<float>(freqs.size());
            for (size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) * dt;
                float s = 0.0f;
                for (float f : freqs) s += wave(k.wave, f * t);
                out[i] = s * share * k.envelope(t);
            }
        } else {  // arpeggio: notes one after another, each with its own short envelope
            // A copy whose duration is one note, so the release ramp ends with the note, not with
            // the clip.
            Common each = k;
            each.duration = note;
            for (size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) * dt;
                // Time beyond the list stays on the last note. With three notes of 0.1 s, t = 0.35
                // gives index 3, limited to 2, and a local time of 0.15.
                const auto j = std::min(freqs.size() - 1, static_cast<size_t>(t / note));
                const float local = t - static_cast<float>(j) * note;
                const bool last = j + 1 == freqs.size();
                // The last note follows the envelope of the whole clip, so it can ring on until
                // the clip's own release. Its decay therefore counts from the start of the clip,
                // not of the note.
                out[i] =
                    wave(k.wave, freqs[j] * local) * (last ? k.envelope(t) : each.envelope(local));
            }
        }
        for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
        return out;
    }
};

RecipeCache<AudioClip>& clips() {
    static RecipeCache<AudioClip> cache("sounds", "sound", make_clip_from_recipe);
    return cache;
}

}  // namespace

// Reads the settings shared by all types first, then builds a maker, either from
// synth::plan_layers or from a Simple. Both are planned with the same rate and duration that fix
// the clip's frame count.
AudioClipRef make_clip_from_recipe(const Data& recipe, const std::string& name) {
    if (!recipe.is_map()) recipe.fail("a sound recipe is a map");
    check_keys(recipe, {"type",      "sample_rate", "duration", "volume",   "attack", "release",
                        "decay",     "wave",        "freq",     "from",     "to",     "freqs",
                        "note",      "seed",        "lowpass",  "wobble",   "layers", "loop",
                        "crossfade", "peak",        "bus",      "distance", "rolloff"});
    const std::string type = value_or<std::string>(recipe, "type", "");
    Common c;
    c.rate = value_or(recipe, "sample_rate", 22050);
    if (c.rate != 22050 && c.rate != 44100) recipe.fail("sample_rate must be 22050 or 44100");
    c.duration = value_or(recipe, "duration", 0.2f);
    // Written as a negated range so that NaN fails too. A zero duration would also break the
    // sweep, which divides by it.
    if (!(c.duration > 0.0f && c.duration <= 30.0f)) recipe.fail("duration must be in (0, 30] s");
    c.volume = std::clamp(value_or(recipe, "volume", 0.8f), 0.0f, 1.0f);
    c.attack = value_or(recipe, "attack", 0.005f);
    c.release = value_or(recipe, "release", 0.02f);
    c.decay = value_or(recipe, "decay", 0.0f);
    c.wave = value_or<std::string>(recipe, "wave", "sine");
    const std::string bus = value_or<std::string>(recipe, "bus", "effects");
    const std::optional<AudioBus> b = bus_from_name(bus);
    if (!b) recipe.fail("bus must be effects, ambience or interface");
    AudioFalloff falloff;
    falloff.reference = value_or(recipe, "distance", falloff.reference);
    falloff.rolloff = value_or(recipe, "rolloff", falloff.rolloff);
    // At the reference distance the falloff formula divides by exactly this value, so it cannot be
    // zero.
    if (!(falloff.reference > 0.0f)) recipe.fail("distance must be positive");
    if (falloff.rolloff < 0.0f) recipe.fail("rolloff must not be negative");

    std::function<std::vector<float>()> make;
    if (type == "layers") {
        make = synth::plan_layers(recipe, c.rate, c.count());
    } else {
        if (type != "noise_burst" && type != "noise_loop" && type != "tone" && type != "sweep" &&
            type != "chord" && type != "arpeggio")
            recipe.fail("unknown sound type '" + type +
                        "' (layers, noise_burst, noise_loop, tone, sweep, chord, arpeggio)");
        Simple simple;
        simple.type = type;
        simple.c = c;
        // Negative seeds wrap to large unsigned values and still give a repeatable sound.
        simple.seed = static_cast<std::uint32_t>(value_or(recipe, "seed", 1));
        simple.keep = std::clamp(value_or(recipe, "lowpass", 0.0f), 0.0f, 0.999f);
        simple.wobble = value_or(recipe, "wobble", 0.0f);
        simple.has_decay = recipe.find("decay") != nullptr;
        if (type == "tone") {
            simple.from = simple.to = value_or(recipe, "freq", 440.0f);
        } else if (type == "sweep") {
            simple.from = value_or(recipe, "from", 880.0f);
            simple.to = value_or(recipe, "to", 220.0f);
        } else if (type == "chord" || type == "arpeggio") {
            simple.freqs = floats(recipe, "freqs");
            // By default the notes share the duration evenly: 0.2 s with four frequencies gives
            // 0.05 s each. floats() has already refused an empty list.
            simple.note =
                value_or(recipe, "note", c.duration / static_cast<float>(simple.freqs.size()));
            // Only the arpeggio divides by note; a chord reads the value but does not use it.
            if (type == "arpeggio" && !(simple.note > 0.0f)) recipe.fail("note must be positive");
        }
        // Captures by value, so the maker does not depend on the recipe data, which may be gone
        // when the samples are wanted.
        make = [simple] { return simple.make(); };
    }
    AudioClipRef clip = AudioClip::deferred(name, c.rate, c.count(), std::move(make));
    clip->bus = *b;
    clip->falloff = falloff;
    return clip;
}

AudioClipRef load_audio_clip(std::string_view name) {
    return clips().load(name);
}

void register_audio_clip(const std::string& name, AudioClipRef clip) {
    clips().put(name, std::move(clip));
}

void clear_audio_clip_cache() {
    clips().clear();
}

void Codec<AudioClipRef>::read(const Data& d, AudioClipRef& v, LoadContext&) {
    read_recipe_ref(d, v, "expected a sound name", load_audio_clip);
}

// A clip without a name has nothing to be looked up by, so it is written as null and does not
// survive a round trip.
std::string Codec<AudioClipRef>::write(const AudioClipRef& v) {
    return v && !v->name.empty() ? v->name : "null";
}

}  // namespace engine
