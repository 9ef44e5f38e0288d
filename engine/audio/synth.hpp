#pragma once
// Private to engine/audio: the layered sound synthesiser behind recipes of `type: layers`.
//
// A layered recipe is a stack of voices mixed into one mono clip:
//
//   type: layers
//   duration: 1.2          # seconds
//   loop: false            # true: the end is cross-faded into the start (seamless loops)
//   peak: 0.9              # the mix is scaled to this peak, then by volume
//   layers:
//     - {type: noise, highpass: 1800, attack: 0.0003, decay: 80}
//     - {type: tone, freq: 70, to: 40, decay: 10, gain: 0.6}
//     - {type: noise, lowpass: 900, length: 0.05, decay: 60, repeat: {every: 0.4, jitter: 0.2}}
//
// Every layer has an envelope (attack, hold, exponential decay per second, release at its
// end), optional filters (lowpass/highpass/bandpass in Hz, a lowpass glide `sweep`), tremolo
// (`am: [rate, depth]`), soft saturation (`drive`), and may repeat (`repeat`: every, jitter,
// count, gains pattern, pitch and gain jitter). Tones glide from `freq` to `to`, have a wave
// shape or harmonic `partials`, `vibrato: [rate, semitones]`, `fm: [ratio, index]`, and
// `detune` (cents, a second voice). Noise is white before its filters. All of it is seeded, so
// a recipe always makes the same samples.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/data.hpp"

namespace engine::synth {

/// A second-order filter (the usual cookbook low- and high-pass forms).
class Biquad {
  public:
    enum class Kind { Low, High };
    void set(Kind kind, float cutoff, float q, float rate) {
        const float f = std::clamp(cutoff, 10.0f, 0.45f * rate);
        const float w = 2.0f * 3.14159265358979f * f / rate;
        const float c = std::cos(w), alpha = std::sin(w) / (2.0f * std::max(q, 0.1f));
        const float a0 = 1.0f + alpha;
        if (kind == Kind::Low) {
            b0_ = (1.0f - c) * 0.5f / a0;
            b1_ = (1.0f - c) / a0;
        } else {
            b0_ = (1.0f + c) * 0.5f / a0;
            b1_ = -(1.0f + c) / a0;
        }
        b2_ = b0_;
        a1_ = -2.0f * c / a0;
        a2_ = (1.0f - alpha) / a0;
    }
    float run(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Checks a layered recipe and returns the function that makes its samples (run later, when a
/// mixer that makes sound first needs them). Throws ContentError naming the bad line.
std::function<std::vector<float>()> plan_layers(const Data& recipe, int sample_rate,
                                                std::size_t frames);

/// Cross-fades the last `fade` samples of v (which holds frames + fade) into its start and
/// trims it to frames, so that it loops without a seam.
void fold_loop(std::vector<float>& v, std::size_t frames, std::size_t fade);

}  // namespace engine::synth
