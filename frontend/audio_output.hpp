#pragma once
// Sound to the speakers: a mixer that keeps the engine's voice state (timing exactly as the
// silent mixer, so the game sees the same thing with or without a window) and mixes the
// sounding voices to stereo float for the audio device's thread.
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio.hpp"

namespace frontend {

class MixingMixer : public engine::AudioMixer {
  public:
    /// A mixer producing output_rate samples per second per channel.
    explicit MixingMixer(int output_rate);

    engine::VoiceId play(const engine::Voice& v, double now) override;
    void stop(engine::VoiceId id) override;
    void set_volume(engine::VoiceId id, float volume) override;
    void set_position(engine::VoiceId id, engine::Vec3 position) override;
    bool is_playing(engine::VoiceId id, double now) const override;
    void mix(double now) override;
    int voice_count(double now) const override;
    void set_listener(engine::Vec3 position, engine::Quat rotation) override;

    /// Adds frames of interleaved stereo output to out (called from the audio thread);
    /// voices advance by that much, ended one-shots drop out. Output is clamped to -1..1.
    void render(float* out, int frames);

  private:
    struct Playing {
        engine::VoiceId id;
        engine::Voice voice;
        double cursor = 0.0;  // position in the clip, in its samples
    };
    void gains(const engine::Voice& v, float& left, float& right) const;

    int rate_;
    mutable std::mutex mutex_;
    engine::SilentMixer state_;
    std::vector<Playing> playing_;
    engine::Vec3 listener_{0.0f};
    engine::Quat listener_rot_{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The audio device; while it lives, a MixingMixer is the installed mixer.
class AudioOutput {
  public:
    /// Opens the default device and installs the mixer; nullptr (and the silent mixer stays)
    /// when there is no audio device.
    static std::unique_ptr<AudioOutput> open();
    /// Closes the device and puts the silent mixer back.
    ~AudioOutput();

  private:
    AudioOutput() = default;
    unsigned device_ = 0;
    MixingMixer* mixer_ = nullptr;  // owned by the engine's mixer slot
};

}  // namespace frontend
