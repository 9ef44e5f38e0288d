#pragma once
// A mixer that says it makes sound and remembers every voice asked of it, so that tests can
// check what the kit plays, where and when, without a sound card.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"

namespace kit_test {

class HearingMixer : public engine::SilentMixer {
  public:
    struct Heard {
        std::string clip;
        engine::Voice voice;
    };
    engine::VoiceId play(const engine::Voice& v, double now) override {
        heard.push_back({v.clip ? v.clip->name : "", v});
        return SilentMixer::play(v, now);
    }
    bool audible() const override { return true; }
    /// The voices of clip, in order.
    std::vector<engine::Voice> of(const std::string& clip) const {
        std::vector<engine::Voice> out;
        for (const Heard& h : heard)
            if (h.clip == clip) out.push_back(h.voice);
        return out;
    }
    std::vector<Heard> heard;
};

/// Installs a hearing mixer and returns it (it lives until the next install).
inline HearingMixer& install_hearing_mixer() {
    auto m = std::make_unique<HearingMixer>();
    HearingMixer& ref = *m;
    engine::AudioMixer::install(std::move(m));
    return ref;
}

/// A short clip under name (registered, so that content fields can name it too).
inline engine::AudioClipRef named_clip(const std::string& name, float seconds = 0.2f) {
    auto c = engine::AudioClip::create(
        name, 22050, std::vector<float>(static_cast<std::size_t>(seconds * 22050), 0.1f));
    engine::register_audio_clip(name, c);
    return c;
}

}  // namespace kit_test
