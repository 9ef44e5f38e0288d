#include "frontend/audio_output.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

using engine::Vec3;
using engine::VoiceId;

MixingMixer::MixingMixer(int output_rate) : rate_(std::max(output_rate, 1)) {}

VoiceId MixingMixer::play(const engine::Voice& v, double now) {
    std::lock_guard lock(mutex_);
    const VoiceId id = state_.play(v, now);
    if (v.clip && !v.clip->samples.empty()) playing_.push_back({id, v, 0.0});
    return id;
}

void MixingMixer::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    state_.stop(id);
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [id](const Playing& p) { return p.id == id; }),
                   playing_.end());
}

void MixingMixer::set_volume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    state_.set_volume(id, volume);
    for (auto& p : playing_)
        if (p.id == id) p.voice.volume = volume;
}

void MixingMixer::set_position(VoiceId id, Vec3 position) {
    std::lock_guard lock(mutex_);
    state_.set_position(id, position);
    for (auto& p : playing_)
        if (p.id == id) p.voice.position = position;
}

bool MixingMixer::is_playing(VoiceId id, double now) const {
    std::lock_guard lock(mutex_);
    return state_.is_playing(id, now);
}

void MixingMixer::mix(double now) {
    std::lock_guard lock(mutex_);
    state_.mix(now);
    // A voice the game no longer counts as sounding goes quiet too.
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [&](const Playing& p) { return !state_.find(p.id); }),
                   playing_.end());
}

int MixingMixer::voice_count(double now) const {
    std::lock_guard lock(mutex_);
    return state_.voice_count(now);
}

void MixingMixer::set_listener(Vec3 position, engine::Quat rotation) {
    std::lock_guard lock(mutex_);
    listener_ = position;
    listener_rot_ = rotation;
}

void MixingMixer::gains(const engine::Voice& v, float& left, float& right) const {
    left = right = std::max(v.volume, 0.0f);
    if (!v.spatial) return;
    const Vec3 to = v.position - listener_;
    const float d = glm::length(to);
    const float fall = 1.0f / (1.0f + d / 15.0f);
    float pan = 0.0f;  // -1 left .. 1 right
    if (d > 1e-4f) pan = glm::dot(listener_rot_ * Vec3(1, 0, 0), to / d);
    left *= fall * std::sqrt(0.5f * (1.0f - pan));
    right *= fall * std::sqrt(0.5f * (1.0f + pan));
}

void MixingMixer::render(float* out, int frames) {
    std::lock_guard lock(mutex_);
    for (Playing& p : playing_) {
        const std::vector<float>& s = p.voice.clip->samples;
        const double step = static_cast<double>(p.voice.clip->sample_rate) / rate_;
        const double size = static_cast<double>(s.size());
        float gl = 0.0f, gr = 0.0f;
        gains(p.voice, gl, gr);
        for (int f = 0; f < frames; ++f) {
            if (p.cursor >= size) {
                if (!p.voice.loop) break;
                p.cursor = std::fmod(p.cursor, size);
            }
            const auto i = static_cast<std::size_t>(p.cursor);
            const float frac = static_cast<float>(p.cursor - static_cast<double>(i));
            const float next = i + 1 < s.size() ? s[i + 1] : (p.voice.loop ? s[0] : 0.0f);
            const float x = s[i] + (next - s[i]) * frac;
            out[2 * f] += x * gl;
            out[2 * f + 1] += x * gr;
            p.cursor += step;
        }
    }
    playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                  [](const Playing& p) {
                                      return !p.voice.loop &&
                                             p.cursor >=
                                                 static_cast<double>(p.voice.clip->samples.size());
                                  }),
                   playing_.end());
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// --- the device -----------------------------------------------------------------------------

namespace {

void fill(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<MixingMixer*>(user);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    mixer->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    const int rate = 44100;
    auto mixer = std::make_unique<MixingMixer>(rate);
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = mixer.get();
    // No changes allowed: SDL converts our stereo float to whatever the device takes.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    out->device_ = dev;
    out->mixer_ = mixer.get();
    engine::AudioMixer::install(std::move(mixer));
    SDL_PauseAudioDevice(dev, 0);
    return out;
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device_);
    engine::AudioMixer::install(nullptr);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace frontend
