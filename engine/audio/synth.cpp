// The layered synthesiser (see synth.hpp for the recipe's shape). Written by hand: no packaged
// library makes sounds from parameters like these, and the filters are a few lines each.
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/errors.hpp"
#include "engine/core/recipe_cache.hpp"

namespace engine::synth {

namespace {

using recipe_detail::PlainContext;
using recipe_detail::value_or;

// Turns a layered recipe into mono samples in two stages. plan_layers reads and checks the recipe
// at once through read_layer, then returns a closure that does the rendering when it is called.
// The closure has render_layer place the hits of each layer in time, and render_hit adds each hit
// into one shared buffer, so layers mix by summing. A looped clip is then folded by fold_loop, and
// the mix is scaled last. Randomness comes from Noise objects seeded from the recipe, so the order
// of their draws is part of the sound.
constexpr float kPi = 3.14159265358979f;

/// Small deterministic noise source (xorshift32): white noise in -1..1.
class Noise {
  public:
    // Xorshift maps zero to zero for ever, so a zero seed is swapped for a fixed non-zero one.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {
        // The three shifts must stay in this order with these distances: any change gives a
        // different sequence and so alters every seeded sound.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs from 1 to 2^32 - 1, so dividing by 2^31 gives 0..2 before the shift down
        // to -1..1.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    /// Uniform in 0..1.
    float unit() { return 0.5f * (next() + 1.0f); }

  private:
    std::uint32_t state_;
};

// Phase is counted in cycles, not radians, so callers add frequency times seconds to it.
float wave(int shape, float phase) {
    // Using floor rather than a truncating cast also wraps negative phases, which fm can produce:
    // -0.25 becomes 0.75.
    const float p = phase - std::floor(phase);  // 0..1
    switch (shape) {
        case 1:
            return p < 0.5f ? 1.0f : -1.0f;  // square
        case 2:
            return 2.0f * p - 1.0f;  // saw
        case 3:
            // Starts at the bottom, unlike the sine: p = 0 gives -1, p = 0.5 gives 1 and p = 0.75
            // gives 0.
            return 1.0f - 4.0f * std::fabs(p - 0.5f);  // triangle
        default:
            return std::sin(2.0f * kPi * p);  // sine
    }
}

struct Repeat {
    float every = 0.0f;         // seconds between hits (0: one hit)
    float jitter = 0.0f;        // each gap varies by up to this fraction
    int count = 0;              // hits (0: as many as fit)
    std::vector<float> gains;   // cycled over the hits
    float pitch_jitter = 0.0f;  // semitones, either way
    float gain_jitter = 0.0f;   // fraction taken off at random
};

// Several defaults mean "not given": a negative length runs to the end of the clip, a negative
// glide lasts the whole hit, to = 0 stays at freq, and a filter cutoff, drive or sweep of 0 is
// off.
struct Layer {
    bool tone = false;
    float start = 0.0f, length = -1.0f, gain = 1.0f;
    float attack = 0.002f, hold = 0.0f, decay = 0.0f, release = 0.01f;
    float lowpass = 0.0f, highpass = 0.0f, q = 0.707f, sweep = 0.0f;
    float am_rate = 0.0f, am_depth = 0.0f;
    float drive = 0.0f;
    // tone
    float freq = 440.0f, to = 0.0f, glide = -1.0f;
    int shape = 0;
    std::vector<float> partials;
    float vib_rate = 0.0f, vib_depth = 0.0f;
    float fm_ratio = 0.0f, fm_index = 0.0f;
    float detune = 0.0f;
    Repeat repeat;
    std::uint32_t seed = 1;
};

// A misspelt key fails here instead of silently leaving its default in place. A new layer key must
// be added to the list in read_layer as well as read there.
void check_keys(const Data& d, std::initializer_list<const char*> keys) {
    for (auto& [k, v] : d.entries) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) v.fail("unknown layer key '" + k + "'");
    }
}

// Empty lists are refused, so render_layer can take an index modulo gains.size() once it has seen
// that gains were given.
std::vector<float> float_list(const Data& d, const char* what) {
    if (!d.is_list() || d.items.empty()) d.fail(std::string(what) + " is a list of numbers");
    std::vector<float> out;
    PlainContext ctx;
    for (const Data& it : d.items) {
        float f = 0.0f;
        Codec<float>::read(it, f, ctx);
        out.push_back(f);
    }
    return out;
}

/// A [a, b] pair of numbers.
void pair_of(const Data& layer, const char* key, float& a, float& b) {
    const Data* d = layer.find(key);
    // A missing key leaves both outputs alone, so the defaults or earlier values survive.
    if (!d) return;
    const std::vector<float> v = float_list(*d, key);
    if (v.size() != 2) d->fail(std::string(key) + " is [a, b]");
    a = v[0];
    b = v[1];
}

Layer read_layer(const Data& d, std::uint32_t seed) {
    if (!d.is_map()) d.fail("a layer is a map");
    check_keys(d, {"type",    "start",   "length",   "gain",     "attack", "hold",     "decay",
                   "release", "lowpass", "highpass", "bandpass", "q",      "sweep",    "am",
                   "drive",   "freq",    "to",       "glide",    "wave",   "partials", "vibrato",
                   "fm",      "detune",  "repeat",   "seed"});
    Layer l;
    const std::string type = value_or<std::string>(d, "type", "");
    if (type != "noise" && type != "tone") d.fail("a layer's type is noise or tone");
    l.tone = type == "tone";
    l.start = value_or(d, "start", 0.0f);
    l.length = value_or(d, "length", -1.0f);
    l.gain = value_or(d, "gain", 1.0f);
    l.attack = std::max(0.0f, value_or(d, "attack", l.attack));
    l.hold = std::max(0.0f, value_or(d, "hold", 0.0f));
    l.decay = std::max(0.0f, value_or(d, "decay", 0.0f));
    l.release = std::max(0.0f, value_or(d, "release", l.release));
    l.lowpass = value_or(d, "lowpass", 0.0f);
    l.highpass = value_or(d, "highpass", 0.0f);
    // Must come after the separate highpass and lowpass keys, which it overrides: [300, 3000] sets
    // highpass to 300 and lowpass to 3000.
    pair_of(d, "bandpass", l.highpass, l.lowpass);
    l.q = value_or(d, "q", l.q);
    l.sweep = value_or(d, "sweep", 0.0f);
    // Checked after bandpass, whose upper edge also counts as a lowpass. Rendering divides by
    // lowpass to find the sweep ratio, so it has to be positive.
    if (l.sweep > 0.0f && l.lowpass <= 0.0f) d.fail("sweep glides a lowpass: give lowpass too");
    pair_of(d, "am", l.am_rate, l.am_depth);
    l.drive = std::max(0.0f, value_or(d, "drive", 0.0f));
    l.freq = value_or(d, "freq", l.freq);
    // The negated test also turns away NaN. The glide divides by the start frequency, so zero
    // cannot be allowed for a tone.
    if (l.tone && !(l.freq > 0.0f)) d.fail("freq must be positive");
    l.to = value_or(d, "to", 0.0f);
    l.glide = value_or(d, "glide", -1.0f);
    const std::string w = value_or<std::string>(d, "wave", "sine");
    static const char* shapes[] = {"sine", "square", "saw", "triangle"};
    l.shape = -1;
    for (int i = 0; i < 4; ++i)
        if (w == shapes[i]) l.shape = i;
    if (l.shape < 0) d.fail("wave is sine, square, saw or triangle");
    if (const Data* p = d.find("partials")) l.partials = float_list(*p, "partials");
    pair_of(d, "vibrato", l.vib_rate, l.vib_depth);
    pair_of(d, "fm", l.fm_ratio, l.fm_index);
    l.detune = value_or(d, "detune", 0.0f);
    // The passed seed is only the fallback; a layer with its own seed keeps its sound when layers
    // are reordered.
    l.seed = static_cast<std::uint32_t>(value_or(d, "seed", static_cast<int>(seed)));
    if (const Data* r = d.find("repeat")) {
        if (!r->is_map()) r->fail("repeat is a map");
        for (auto& [k, v] : r->entries)
            if (k != "every" && k != "jitter" && k != "count" && k != "gains" &&
                k != "pitch_jitter" && k != "gain_jitter")
                v.fail("unknown repeat key '" + k + "'");
        l.repeat.every = value_or(*r, "every", 0.0f);
        if (!(l.repeat.every > 0.0f)) r->fail("repeat needs every > 0");
        // The cap of 0.95 keeps each gap at no less than 0.05 of every, so time moves forward from
        // hit to hit.
        l.repeat.jitter = std::clamp(value_or(*r, "jitter", 0.0f), 0.0f, 0.95f);
        l.repeat.count = std::max(0, value_or(*r, "count", 0));
        if (const Data* g = r->find("gains")) l.repeat.gains = float_list(*g, "gains");
        l.repeat.pitch_jitter = value_or(*r, "pitch_jitter", 0.0f);
        l.repeat.gain_jitter = std::clamp(value_or(*r, "gain_jitter", 0.0f), 0.0f, 1.0f);
        // Without a length, each hit would run on to the end of the clip and pile up on the
        // others.
        if (l.length <= 0.0f) r->fail("a repeated layer needs the length of one hit");
    }
    return l;
}

// Attack, decay and release multiply, so they may overlap in a short hit. With decay 10, the level
// 0.1 s after the hold is e^-1, about 0.37; with release 0.01, a point 0.0025 s before the end is
// scaled by 0.25.
float envelope(const Layer& l, float t, float length) {
    float g = 1.0f;
    if (l.attack > 0.0f && t < l.attack) g = t / l.attack;
    const float after = t - l.attack - l.hold;
    if (after > 0.0f && l.decay > 0.0f) g *= std::exp(-l.decay * after);
    if (l.release > 0.0f && length - t < l.release) g *= std::max(0.0f, length - t) / l.release;
    return g;
}

/// One hit of a layer: `count` samples, pitch scaled by `pitch`, noise from `noise_seed`.
void render_hit(const Layer& l, float rate, std::size_t count, float pitch,
                std::uint32_t noise_seed, float gain, float* out) {
    const float dt = 1.0f / rate;
    // Taken from the samples really rendered, so a hit cut short by the end of the clip still gets
    // its release before the cut.
    const float length = static_cast<float>(count) * dt;
    Noise noise(noise_seed);
    // Filters are local to the hit, so no ringing carries over from the previous one.
    Biquad lp, hp, lp2, hp2;
    if (l.lowpass > 0.0f) {
        lp.set(Biquad::Kind::Low, l.lowpass, l.q, rate);
        lp2.set(Biquad::Kind::Low, l.lowpass, l.q, rate);
    }
    if (l.highpass > 0.0f) {
        hp.set(Biquad::Kind::High, l.highpass, l.q, rate);
        hp2.set(Biquad::Kind::High, l.highpass, l.q, rate);
    }
    const float f0 = l.freq * pitch;
    const float f1 = (l.to > 0.0f ? l.to : l.freq) * pitch;
    const float glide = l.glide > 0.0f ? l.glide : length;
    // Dividing by tanh(drive) keeps an input of 1 at 1 while lifting quieter ones: with drive 2,
    // 0.5 becomes about 0.79.
    const float shaped = l.drive > 0.0f ? std::tanh(l.drive) : 1.0f;
    // Phases are summed step by step instead of computed as f * t, so a glide or vibrato changes
    // the pitch without a jump in the wave.
    double phase = 0.0, phase2 = 0.0, mod_phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) * dt;
        float x;
        if (l.tone) {
            // An exponential glide: equal steps in pitch, as a voice or an engine would move.
            const float k = std::min(t / glide, 1.0f);
            // Going from 400 to 100 Hz, the halfway point is 200 Hz, not 250.
            float f = f0 * std::pow(f1 / f0, k);
            if (l.vib_depth != 0.0f)
                f *= std::pow(2.0f, l.vib_depth / 12.0f * std::sin(2.0f * kPi * l.vib_rate * t));
            float pm = 0.0f;
            if (l.fm_ratio > 0.0f) {
                // The index is in radians, so it is divided by 2 pi to match a phase counted in
                // cycles.
                pm = l.fm_index * std::sin(2.0f * kPi * static_cast<float>(mod_phase)) /
                     (2.0f * kPi);
                mod_phase += static_cast<double>(f * l.fm_ratio * dt);
            }
            const float p = static_cast<float>(phase) + pm;
            if (!l.partials.empty()) {
                x = 0.0f;
                for (std::size_t h = 0; h < l.partials.size(); ++h)
                    x += l.partials[h] * std::sin(2.0f * kPi * p * static_cast<float>(h + 1));
            } else {
                x = wave(l.shape, p);
            }
            if (l.detune != 0.0f) {
                // Averaging the two voices keeps the level within that of the louder one.
                x = 0.5f * (x + wave(l.shape, static_cast<float>(phase2)));
                phase2 += static_cast<double>(f * std::pow(2.0f, l.detune / 1200.0f) * dt);
            }
            phase += static_cast<double>(f * dt);
        } else {
            x = noise.next();
        }
        // New coefficients need trigonometry and a power, so they are refreshed every 32 samples
        // only. Setting them leaves the filter's history alone. From lowpass 8000 to sweep 500,
        // the middle of the hit is at 2000.
        if (l.sweep > 0.0f && (i & 31u) == 0) {
            const float k = t / std::max(length, dt);
            const float c = l.lowpass * std::pow(l.sweep / l.lowpass, k);
            lp.set(Biquad::Kind::Low, c, l.q, rate);
            lp2.set(Biquad::Kind::Low, c, l.q, rate);
        }
        // Two stages each: a steeper slope keeps a crack bright and a rumble dark.
        if (l.highpass > 0.0f) x = hp2.run(hp.run(x));
        if (l.lowpass > 0.0f) x = lp2.run(lp.run(x));
        float g = envelope(l, t, length) * gain;
        if (l.am_depth > 0.0f)
            g *= 1.0f - l.am_depth * 0.5f * (1.0f - std::cos(2.0f * kPi * l.am_rate * t));
        x *= g;
        // Saturation follows the envelope and gain, so loud parts of a hit are bent more than its
        // tail.
        if (l.drive > 0.0f) x = std::tanh(l.drive * x) / shaped;
        out[i] += x;
    }
}

void render_layer(const Layer& l, float rate, std::vector<float>& out) {
    const std::size_t total = out.size();
    const auto at = [&](float seconds) {
        // Rounds to the nearest sample and treats negative times as 0.
        return static_cast<std::size_t>(std::max(0.0f, seconds) * rate + 0.5f);
    };
    const std::size_t first = at(l.start);
    if (first >= total) return;
    const std::size_t hit_len =
        l.length > 0.0f ? std::max<std::size_t>(1, at(l.length)) : total - first;
    if (l.repeat.every <= 0.0f) {
        render_hit(l, rate, std::min(hit_len, total - first), 1.0f, l.seed, l.gain,
                   out.data() + first);
        return;
    }
    // The jitter has its own generator, apart from the noise of the hits. Each hit draws gain,
    // pitch and gap in that order even where a jitter is 0, so turning one on leaves the other
    // draws unchanged.
    Noise chance(l.seed * 2654435761u + 17u);
    double when = l.start;
    for (int k = 0; l.repeat.count == 0 || k < l.repeat.count; ++k) {
        const std::size_t pos = at(static_cast<float>(when));
        if (pos >= total) break;
        float gain = l.gain;
        if (!l.repeat.gains.empty())
            gain *= l.repeat.gains[static_cast<std::size_t>(k) % l.repeat.gains.size()];
        gain *= 1.0f - l.repeat.gain_jitter * chance.unit();
        const float pitch =
            std::pow(2.0f, l.repeat.pitch_jitter * (2.0f * chance.unit() - 1.0f) / 12.0f);
        render_hit(l, rate, std::min(hit_len, total - pos), pitch,
                   l.seed + static_cast<std::uint32_t>(k) * 7919u, gain, out.data() + pos);
        // With every 0.4 and jitter 0.2 the gap lies between 0.32 and 0.48 seconds.
        const float spread = 1.0f + l.repeat.jitter * (2.0f * chance.unit() - 1.0f);
        when += static_cast<double>(l.repeat.every * spread);
    }
}

}  // namespace

// The first output sample is almost wholly v[frames], the one that followed v[frames - 1] in the
// render, which is why the jump back to the start is smooth.
void fold_loop(std::vector<float>& v, std::size_t frames, std::size_t fade) {
    fade = std::min(fade, frames);
    if (v.size() < frames + fade) v.resize(frames + fade, 0.0f);
    for (std::size_t i = 0; i < fade; ++i) {
        // The half-sample offset keeps the weights off 0 and 1: a fade of 4 uses 0.125, 0.375,
        // 0.625 and 0.875.
        const float k = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        // Equal power: the sum of two unrelated signals keeps its loudness through the fade.
        v[i] = v[i] * std::sqrt(k) + v[frames + i] * std::sqrt(1.0f - k);
    }
    v.resize(frames);
}

std::function<std::vector<float>()> plan_layers(const Data& recipe, int sample_rate,
                                                std::size_t frames) {
    const Data* list = recipe.find("layers");
    if (!list || !list->is_list() || list->items.empty())
        recipe.fail("a layered sound needs a list 'layers'");
    // Layer seeds are spaced 101 apart, so seed 1 gives 1, 102, 203 and layers with the same
    // settings do not share their noise.
    const auto seed = static_cast<std::uint32_t>(value_or(recipe, "seed", 1));
    auto layers = std::make_shared<std::vector<Layer>>();
    for (std::size_t i = 0; i < list->items.size(); ++i)
        layers->push_back(read_layer(list->items[i], seed + static_cast<std::uint32_t>(i) * 101u));
    const bool loop = value_or(recipe, "loop", false);
    const float fade_s = value_or(recipe, "crossfade", loop ? 0.3f : 0.0f);
    const float peak = value_or(recipe, "peak", 0.9f);
    if (!(peak > 0.0f && peak <= 1.0f)) recipe.fail("peak must be in (0, 1]");
    const float volume = std::clamp(value_or(recipe, "volume", 1.0f), 0.0f, 1.0f);
    const auto rate = static_cast<float>(sample_rate);
    const std::size_t fade = loop ? static_cast<std::size_t>(fade_s * rate) : 0;
    // Captures values and the shared layer list but not the recipe, which may be gone by the time
    // this runs.
    return [layers, rate, frames, fade, loop, peak, volume] {
        std::vector<float> out(frames + fade, 0.0f);
        for (const Layer& l : *layers) render_layer(l, rate, out);
        if (loop) fold_loop(out, frames, fade);
        float top = 0.0f;
        for (float s : out) top = std::max(top, std::fabs(s));
        // A silent mix gets scale 0 rather than a division by zero. With peak 0.9, volume 0.5 and
        // a loudest sample of 1.8 the scale is 0.25, so that sample ends at 0.45.
        const float scale = top > 0.0f ? peak / top * volume : 0.0f;
        for (float& s : out) s = std::clamp(s * scale, -1.0f, 1.0f);
        return out;
    };
}

}  // namespace engine::synth
