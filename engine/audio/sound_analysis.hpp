#pragma once
// Measuring sound, for tools and tests that cannot listen: WAV files in and out, loudness
// envelopes, and the loudness of a band of frequencies.
#include <string>
#include <vector>

namespace engine {

/// Mono samples at a rate.
struct SoundSamples {
    int rate = 44100;
    std::vector<float> samples;
    float seconds() const { return rate > 0 ? static_cast<float>(samples.size()) / rate : 0.0f; }
};

/// Reads a 16-bit PCM WAV file (mono or stereo; stereo is averaged to mono). False with why
/// for anything else.
bool read_wav(const std::string& path, SoundSamples& out, std::string& why);
/// Writes mono samples as a 16-bit PCM WAV file.
bool write_wav(const std::string& path, const SoundSamples& in, std::string& why);

/// Root-mean-square level of samples [from, to) in dB full scale (-120 for silence).
float rms_db(const SoundSamples& s, float from_seconds, float to_seconds);
/// Highest absolute sample of [from, to), in dB full scale.
float peak_db(const SoundSamples& s, float from_seconds, float to_seconds);
/// The samples through a band filter (lo, hi in Hz; 0 leaves that side open).
SoundSamples band(const SoundSamples& s, float lo_hz, float hi_hz);
/// RMS in dB of consecutive windows of window seconds.
std::vector<float> envelope_db(const SoundSamples& s, float window_seconds);

}  // namespace engine
