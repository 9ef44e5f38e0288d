#pragma once
// Sound through OpenAL Soft. While an AudioOutput (the sound card) or an AudioRecorder (OpenAL's
// loopback device, mixing into memory) lives, its mixer is the engine's: the game sees the
// silent mixer's timing, so it plays the same with or without sound, and every sounding voice
// is an OpenAL source: spatial ones placed in the world and faded by distance (inverse distance,
// clamped, with the air's absorption of high notes), heard from the listener that
// engine::audio_frame puts on the view's camera; flat ones beside the listener. The volumes of
// engine/audio/audio_settings apply by bus. No OpenAL type appears here.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace frontend {

/// The sound card. The app makes one for a window; headless runs make none.
class AudioOutput {
  public:
    /// Opens the default OpenAL device and installs its mixer; nullptr (and the silent mixer
    /// stays) when there is no device.
    static std::unique_ptr<AudioOutput> open();
    /// Closes the device and puts the silent mixer back.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

  private:
    AudioOutput();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A voice as it began to sound in a recording.
struct VoiceCue {
    double time = 0.0;  // seconds from the recording's start
    std::string clip;   // the clip's name
    std::string bus;    // "effects", "ambience", "interface"
    bool spatial = false;
    bool loop = false;
    engine::Vec3 position{0.0f};
    float distance = 0.0f;  // from the listener when it began (0 when flat)
    float gain = 0.0f;      // volume x bus volume x distance fade when it began
};

/// OpenAL's loopback device: the game's sound mixed into memory, for recordings and tests.
class AudioRecorder {
  public:
    static constexpr int kRate = 44100;  // frames per second, two channels

    /// Opens a loopback device (44.1 kHz stereo float, no HRTF) and installs its mixer;
    /// nullptr, with the reason in why, when OpenAL cannot.
    static std::unique_ptr<AudioRecorder> open(std::string& why);
    /// Puts the silent mixer back.
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    /// Mixes seconds more sound onto the recording (whole frames; the remainder carries over,
    /// so a run of frames never drifts from the game's real time).
    void advance(double seconds);
    /// Interleaved left, right samples so far.
    const std::vector<float>& samples() const;
    /// Every voice that began to sound so far, in order.
    const std::vector<VoiceCue>& cues() const;
    /// Seconds recorded so far.
    double seconds() const;

    /// Writes the recording as a 16-bit stereo WAV file; false with why on failure.
    bool write_wav(const std::string& path, std::string& why) const;
    /// Writes the cues, one a line: time, clip, bus, flat|spatial, loop|once, distance, gain.
    bool write_cues(const std::string& path, std::string& why) const;

  private:
    AudioRecorder();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
