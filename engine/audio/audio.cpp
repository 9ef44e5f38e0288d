// The mixer seam and the audio source component.
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"

namespace engine {

// --- mixers --------------------------------------------------------------------------------

namespace {
// The static is built on first use and already holds a SilentMixer, so get() can dereference it
// before anything has been installed.
std::unique_ptr<AudioMixer>& installed() {
    static std::unique_ptr<AudioMixer> m = std::make_unique<SilentMixer>();
    return m;
}

double now() {
    return runtime().real_time();
}
}  // namespace

// Any value without its own case reads as "effects". bus_from_name matches against these strings,
// so a new bus needs a case here and an entry in the loop there.
const char* bus_name(AudioBus bus) {
    switch (bus) {
        case AudioBus::Ambience:
            return "ambience";
        case AudioBus::Interface:
            return "interface";
        default:
            return "effects";
    }
}

std::optional<AudioBus> bus_from_name(std::string_view name) {
    for (AudioBus b : {AudioBus::Effects, AudioBus::Ambience, AudioBus::Interface})
        if (name == bus_name(b)) return b;
    return std::nullopt;
}

// Inverse distance gain: 1 up to the reference distance, then falling until max_distance, beyond
// which it stays level. With reference 1, rolloff 1 and max_distance 10, d = 4 gives 1 / (1 + 3) =
// 0.25, and d = 50 is clamped to 10 and gives 0.1. The floor on reference keeps the divisor above
// zero, and the inner max keeps the clamp bounds in order.
float AudioFalloff::gain_at(float d) const {
    const float ref = std::max(reference, 1e-3f);
    const float dist = std::clamp(d, ref, std::max(max_distance, ref));
    return ref / (ref + std::max(rolloff, 0.0f) * (dist - ref));
}

// Seconds from the play call to the end, delay included: a 2 s clip at pitch 2 with a 0.5 s delay
// spans 1.5 s. The floor on pitch keeps a zero or negative one from breaking the division.
double Voice::span() const {
    if (!clip) return 0.0;
    if (loop) return std::numeric_limits<double>::infinity();
    return static_cast<double>(std::max(delay, 0.0f)) +
           static_cast<double>(clip->length()) / static_cast<double>(std::max(pitch, 1e-3f));
}

void AudioMixer::set_listener(Vec3 position, Quat rotation) {
    listener_pos_ = position;
    listener_rot_ = rotation;
}

AudioMixer& AudioMixer::get() {
    return *installed();
}

// Null puts a SilentMixer back, so the pointer is never left empty. The old mixer is destroyed
// here, so a reference from get() must not be kept across this call.
void AudioMixer::install(std::unique_ptr<AudioMixer> mixer) {
    installed() = mixer ? std::move(mixer) : std::make_unique<SilentMixer>();
}

// Finished voices are dropped first, so repeated plays don't pile them up even when no frame calls
// mix.
VoiceId SilentMixer::play(const Voice& v, double at) {
    mix(at);
    const VoiceId id = next_++;
    voices_.push_back(Entry{id, v, at});
    return id;
}

void SilentMixer::stop(VoiceId id) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [id](const Entry& e) { return e.id == id; }),
        voices_.end());
}

void SilentMixer::set_volume(VoiceId id, float volume) {
    for (auto& e : voices_)
        if (e.id == id) e.voice.volume = volume;
}

void SilentMixer::set_position(VoiceId id, Vec3 position) {
    for (auto& e : voices_)
        if (e.id == id) e.voice.position = position;
}

namespace {
// Loops are settled before the span test: their span is infinite, so a looping clip of zero length
// would otherwise count as sounding forever.
bool sounding(const Voice& v, double started, double at) {
    if (!v.clip) return false;
    if (v.loop) return v.clip->length() > 0.0f;
    // A small tolerance so a clip of exactly n frames ends on frame n, not n + 1. A delayed
    // voice counts from its play call: it is on its way.
    return at - started < v.span() - 1e-6;
}
}  // namespace

bool SilentMixer::is_playing(VoiceId id, double at) const {
    for (auto& e : voices_)
        if (e.id == id) return sounding(e.voice, e.started, at);
    return false;
}

void SilentMixer::mix(double at) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [at](const Entry& e) { return !sounding(e.voice, e.started, at); }),
        voices_.end());
}

// Finished voices may linger in the list until the next mix, so they are filtered out by time here
// rather than counted by size.
int SilentMixer::voice_count(double at) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [at](const Entry& e) {
        return sounding(e.voice, e.started, at);
    }));
}

// Takes no time, so it can still return a voice that has ended but not been mixed away. The
// pointer goes into voices_; don't hold it across play, stop or mix.
const Voice* SilentMixer::find(VoiceId id) const {
    for (auto& e : voices_)
        if (e.id == id) return &e.voice;
    return nullptr;
}

// --- AudioSource ---------------------------------------------------------------------------

float AudioSource::effective_volume(float scale) const {
    // Only volume is clamped; scale is applied afterwards, so volume 0.8 with scale 2 gives 1.6.
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * scale;
}

// Restarts the main voice and leaves one-shots running. The old voice is stopped before the clip
// check, so calling this without a clip ends in silence. An id of 0 means no voice.
void AudioSource::play() {
    if (!is_active_and_enabled()) return;
    AudioMixer& m = AudioMixer::get();
    if (main_voice_) m.stop(main_voice_);
    main_voice_ = 0;
    if (!clip) return;
    main_voice_ =
        m.play(Voice{clip, effective_volume(1.0f), loop, spatial, object().position(), 0.0f, pitch},
               now());
    sent_volume_ = volume;
    sent_mute_ = mute;
}

// Ends one-shots as well as the main voice. Disabling and destroying both come through here; a
// second call finds nothing left to stop.
void AudioSource::stop() {
    AudioMixer& m = AudioMixer::get();
    if (main_voice_) m.stop(main_voice_);
    main_voice_ = 0;
    for (auto& [v, scale] : one_shots_) m.stop(v);
    one_shots_.clear();
}

void AudioSource::play_one_shot(const AudioClipRef& c, float volume_scale) {
    if (!c || !is_active_and_enabled()) return;
    const VoiceId v = AudioMixer::get().play(
        Voice{c, effective_volume(volume_scale), false, spatial, object().position(), 0.0f, pitch},
        now());
    // The scale is kept beside the id so on_update can work out this voice's volume again when
    // volume or mute changes.
    one_shots_.emplace_back(v, volume_scale);
}

bool AudioSource::is_playing() const {
    const AudioMixer& m = AudioMixer::get();
    const double t = now();
    if (main_voice_ && m.is_playing(main_voice_, t)) return true;
    for (auto& [v, scale] : one_shots_)
        if (m.is_playing(v, t)) return true;
    return false;
}

// Setting the same clip again leaves it playing. A different one stops the main voice but doesn't
// start the new clip; that takes a play call.
void AudioSource::set_clip(AudioClipRef c) {
    if (c == clip) return;
    if (main_voice_) AudioMixer::get().stop(main_voice_);
    main_voice_ = 0;
    clip = std::move(c);
}

VoiceId AudioSource::play_clip_at_point(const AudioClipRef& c, Vec3 position, float volume) {
    return play_sound_at(c, position, volume);
}

// No component keeps the returned id, so the sound stays at its position and outlives whatever
// object caused it. Returns 0 when there is no clip.
VoiceId play_sound_at(const AudioClipRef& clip, Vec3 position, float volume, float delay,
                      float pitch) {
    if (!clip) return 0;
    return AudioMixer::get().play(Voice{clip, std::clamp(volume, 0.0f, 1.0f), false, true, position,
                                        std::max(delay, 0.0f), pitch},
                                  now());
}

float sound_travel_time(Vec3 point) {
    return glm::length(point - AudioMixer::get().listener_position()) / kSpeedOfSound;
}

namespace {

// The camera the picture is seen through: the highest enabled one that sees every layer (one
// with a narrower mask only overlays, as a rifle camera would).
Camera* view_camera() {
    // No break in the loop: the last match wins, which relies on all_enabled listing the highest
    // camera last, as does the fallback to back().
    Camera* best = nullptr;
    for (Camera* c : Camera::all_enabled())
        if (c->culling_mask == LayerMask::everything()) best = c;
    if (!best) {
        auto all = Camera::all_enabled();
        if (!all.empty()) best = all.back();
    }
    return best;
}

}  // namespace

// The first enabled listener is the ear, else the view camera; with neither, the mixer keeps its
// previous pose. The pose is set before mix so that the mix uses this frame's position.
void audio_frame(double at) {
    AudioMixer& m = AudioMixer::get();
    Object* ear = nullptr;
    for (AudioListener* l : runtime().find_components<AudioListener>(false))
        if (l->is_active_and_enabled()) {
            ear = &l->object();
            break;
        }
    if (!ear)
        if (Camera* cam = view_camera()) ear = &cam->object();
    if (ear) m.set_listener(ear->position(), ear->rotation());
    m.mix(at);
}

void AudioSource::on_enable() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::on_destroy() {
    stop();
}

void AudioSource::on_update() {
    AudioMixer& m = AudioMixer::get();
    const double t = now();
    // Ended voices are forgotten first, so the updates below go only to ids the mixer still
    // reports as playing.
    one_shots_.erase(std::remove_if(one_shots_.begin(), one_shots_.end(),
                                    [&](const auto& p) { return !m.is_playing(p.first, t); }),
                     one_shots_.end());
    if (main_voice_ && !m.is_playing(main_voice_, t)) main_voice_ = 0;
    // Volume and mute are plain fields; hand their changes to the voices.
    if (volume != sent_volume_ || mute != sent_mute_) {
        sent_volume_ = volume;
        sent_mute_ = mute;
        if (main_voice_) m.set_volume(main_voice_, effective_volume(1.0f));
        for (auto& [v, scale] : one_shots_) m.set_volume(v, effective_volume(scale));
    }
    if (spatial) {
        const Vec3 p = object().position();
        if (main_voice_) m.set_position(main_voice_, p);
        for (auto& [v, scale] : one_shots_) m.set_position(v, p);
    }
}

// Changes to volume and mute reach sounding voices through on_update, while loop and pitch are
// read only when a voice starts.
void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("loop", &AudioSource::loop);
    t.field("volume", &AudioSource::volume);
    t.field("play_on_awake", &AudioSource::play_on_awake);
    t.field("mute", &AudioSource::mute);
    t.field("spatial", &AudioSource::spatial);
    t.field("pitch", &AudioSource::pitch);
    t.op("play", &AudioSource::play_op);
    t.op("stop", &AudioSource::stop_op);
}

ENGINE_REGISTER_COMPONENT(AudioSource)
ENGINE_REGISTER_COMPONENT(AudioListener)

}  // namespace engine
