/*
 * Turns the engine's voices into OpenAL sources, heard either through the default sound card or
 * rendered into memory by a loopback device. The mixer passes play, stop, volume and position
 * changes to a SilentMixer, whose timing decides which voices count as sounding, and keeps sources
 * and buffers in step with it. A voice without a delay starts inside play; delayed ones start from
 * mix, which also releases those that have ended. Both owners make their context current before
 * building the mixer and uninstall the mixer before destroying the context, because its destructor
 * still makes AL calls. The recorder also logs a cue as each voice starts, renders frames in
 * advance, and writes the results out.
 */
#include "frontend/audio_output.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_settings.hpp"

namespace frontend {

using engine::Vec3;
using engine::VoiceId;

namespace {

// Our world is left-handed (+x right, +y up, +z forward); OpenAL's is right-handed. Mirroring
// x keeps every sound on the side it is on.
void al_vec(Vec3 v, float out[3]) {
    // A sound at engine (1, 0, 0) becomes (-1, 0, 0). With forward at +z and up at +y, OpenAL
    // takes right as forward x up = -x, so the sound is still heard on the right.
    out[0] = -v.x;
    out[1] = v.y;
    out[2] = v.z;
}

/// The engine's mixer on an OpenAL context (current on this thread). Main thread only.
class OpenAlMixer final : public engine::AudioMixer {
  public:
    using OnStart = std::function<void(const engine::Voice&, float gain, float distance)>;

    // The context must already be current, since the extension query and the listener calls act on
    // it.
    OpenAlMixer(ALCdevice* device, OnStart on_start) : on_start_(std::move(on_start)) {
        float32_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        air_ = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
        // Gain falls as reference / (reference + rolloff x (distance - reference)), with distance
        // clamped to the source's range. With reference 2, rolloff 1 and distance 6 that is 2 / (2
        // + 4), about 0.33.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        volumes_ = engine::audio_volumes();
        // OpenAL's own default listener looks along -z, so without this sounds ahead would be
        // placed behind until the first set_listener.
        set_listener(Vec3(0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    // The order matters: release detaches each buffer and moves its source to the free list, so
    // the second loop reaches every source, and the buffers go last because OpenAL refuses to
    // delete one still attached to a source.
    ~OpenAlMixer() override {
        for (Playing& p : voices_) release(p);
        for (ALuint s : free_sources_) alDeleteSources(1, &s);
        for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.id);
    }

    // The id comes from the silent mixer even when the clip is null or empty, so the caller's
    // timing is the same; such a voice just never gets an entry here, which lets the other methods
    // use voice.clip without checking it.
    VoiceId play(const engine::Voice& v, double now) override {
        const VoiceId id = state_.play(v, now);
        if (!v.clip || v.clip->frame_count() == 0) return id;
        // A negative delay counts as none. Played at 10.0 with a delay of 0.25, the voice waits
        // with source 0 until the first mix at 10.25 or later.
        voices_.push_back(Playing{id, v, now + static_cast<double>(std::max(v.delay, 0.0f)), 0});
        if (v.delay <= 0.0f) start(voices_.back());
        return id;
    }

    void stop(VoiceId id) override {
        state_.stop(id);
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (it->id == id) {
                release(*it);
                // Erasing invalidates the iterator, so the loop has to end here.
                voices_.erase(it);
                return;
            }
    }

    void set_volume(VoiceId id, float volume) override {
        state_.set_volume(id, volume);
        if (Playing* p = find(id)) {
            // The stored copy changes even while there is no source, so a voice still waiting out
            // its delay starts with the latest volume.
            p->voice.volume = volume;
            if (p->source) alSourcef(p->source, AL_GAIN, gain_of(p->voice));
        }
    }

    void set_position(VoiceId id, Vec3 position) override {
        state_.set_position(id, position);
        if (Playing* p = find(id)) {
            p->voice.position = position;
            // A flat voice stays at the listener's own origin; moving its source would pan it.
            if (p->source && p->voice.spatial) {
                float v[3];
                al_vec(position, v);
                alSourcefv(p->source, AL_POSITION, v);
            }
        }
    }

    bool is_playing(VoiceId id, double now) const override { return state_.is_playing(id, now); }
    int voice_count(double now) const override { return state_.voice_count(now); }
    bool audible() const override { return true; }

    void set_listener(Vec3 position, engine::Quat rotation) override {
        AudioMixer::set_listener(position, rotation);
        // AL_ORIENTATION takes six floats in a row, the forward vector and then the up vector.
        float p[3], o[6];
        al_vec(position, p);
        al_vec(rotation * engine::kForward, o);
        al_vec(rotation * engine::kUp, o + 3);
        alListenerfv(AL_POSITION, p);
        alListenerfv(AL_ORIENTATION, o);
    }

    // The silent mixer advances first so that find below answers for this moment. Ended voices are
    // released before waiting ones start, so their sources can be reused within the same call.
    void mix(double now) override {
        state_.mix(now);
        // A voice the game no longer counts as sounding goes quiet too.
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                     [&](Playing& p) {
                                         if (state_.find(p.id)) return false;
                                         release(p);
                                         return true;
                                     }),
                      voices_.end());
        // The small tolerance keeps rounding in now from putting off a start by a whole call. A
        // failed voice is not tried again.
        for (Playing& p : voices_)
            if (!p.source && !p.failed && now + 1e-9 >= p.start_at) start(p);
        // Gains are sent again only when some volume has changed. Voices started just above have a
        // source by now, so they are brought up to date too.
        const engine::AudioVolumes& vol = engine::audio_volumes();
        if (vol.master != volumes_.master || vol.effects != volumes_.effects ||
            vol.ambience != volumes_.ambience || vol.interface != volumes_.interface) {
            volumes_ = vol;
            for (Playing& p : voices_)
                if (p.source) alSourcef(p.source, AL_GAIN, gain_of(p.voice));
        }
        // The sweep runs on every 300th call, about every five seconds at 60 calls a second.
        if (++frames_ % 300 == 0) drop_unused_buffers();
    }

  private:
    // The voice is a copy that shares ownership of its clip. While an entry lives its clip cannot
    // expire, so the buffer its source is playing is never dropped.
    struct Playing {
        VoiceId id;
        engine::Voice voice;
        double start_at;  // real time it starts sounding
        ALuint source;    // 0 until it does
        bool failed = false;
    };
    // A weak reference, so that caching a buffer does not keep its clip in memory.
    struct Buffer {
        std::weak_ptr<engine::AudioClip> clip;
        ALuint id = 0;
    };

    // The pointer holds only until voices_ next grows or shrinks.
    Playing* find(VoiceId id) {
        for (Playing& p : voices_)
            if (p.id == id) return &p;
        return nullptr;
    }

    // Distance is left out because OpenAL applies it to spatial sources itself. A negative volume
    // counts as zero.
    float gain_of(const engine::Voice& v) const {
        return std::max(v.volume, 0.0f) * volumes_.gain(v.clip->bus);
    }

    // Gives the clip's buffer, uploading the samples on first use, or 0 when OpenAL cannot make
    // one. The map is keyed by address, and a new clip can land where a freed one lay, so an entry
    // whose clip has expired is thrown away instead of being reused.
    ALuint buffer_for(const engine::AudioClipRef& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.id;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.id);
            buffers_.erase(it);
        }
        const std::vector<float>& s = clip->samples();
        ALuint b = 0;
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR || b == 0) return 0;
        const auto bytes = [](std::size_t n, std::size_t each) {
            return static_cast<ALsizei>(n * each);
        };
        if (float32_) {
            alBufferData(b, AL_FORMAT_MONO_FLOAT32, s.data(), bytes(s.size(), sizeof(float)),
                         clip->sample_rate);
        } else {
            // Without float support the samples are rounded to 16 bits: 0.5 becomes 16384, and 1.7
            // is clamped to 1 and becomes 32767 where it would otherwise overflow.
            std::vector<std::int16_t> pcm(s.size());
            for (std::size_t i = 0; i < s.size(); ++i)
                pcm[i] = static_cast<std::int16_t>(
                    std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
            alBufferData(b, AL_FORMAT_MONO16, pcm.data(), bytes(pcm.size(), 2), clip->sample_rate);
        }
        buffers_[clip.get()] = Buffer{clip, b};
        return b;
    }

    // Takes a source from the free list or makes a new one, then sets it up in full. A reused
    // source keeps its former voice's settings, so both the spatial and the flat branch must set
    // everything the other one changes.
    void start(Playing& p) {
        const engine::Voice& v = p.voice;
        const ALuint buffer = buffer_for(v.clip);
        ALuint s = 0;
        if (!free_sources_.empty()) {
            s = free_sources_.back();
            free_sources_.pop_back();
        } else {
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) s = 0;
        }
        if (!buffer || !s) {
            // Out of sources: this voice stays silent, the game's timing goes on.
            if (s) free_sources_.push_back(s);
            p.failed = true;
            return;
        }
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_PITCH, std::clamp(v.pitch, 0.25f, 4.0f));
        alSourcef(s, AL_GAIN, gain_of(v));
        float distance = 0.0f, fade = 1.0f;
        if (v.spatial) {
            const engine::AudioFalloff& f = v.clip->falloff;
            float pos[3];
            al_vec(v.position, pos);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(s, AL_POSITION, pos);
            alSourcef(s, AL_REFERENCE_DISTANCE, f.reference);
            alSourcef(s, AL_ROLLOFF_FACTOR, f.rolloff);
            alSourcef(s, AL_MAX_DISTANCE, f.max_distance);
            if (air_) alSourcef(s, AL_AIR_ABSORPTION_FACTOR, 1.0f);
            // Distance and fade serve only the callback's report; the source itself gets the gain
            // without the fade, or the falloff would count twice.
            distance = glm::length(v.position - listener_pos_);
            fade = f.gain_at(distance);
        } else {
            // Position zero relative to the listener keeps a flat voice centred wherever the
            // listener goes, and a rolloff of 0 switches off distance fading.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
            if (air_) alSourcef(s, AL_AIR_ABSORPTION_FACTOR, 0.0f);
        }
        alSourcePlay(s);
        p.source = s;
        // With volume 0.8, bus volume 0.5 and fade 0.25 the reported gain is 0.1. The sound card's
        // mixer has no callback.
        if (on_start_) on_start_(v, gain_of(v) * fade, distance);
    }

    // Does nothing for a voice that has no source. The stop comes first because OpenAL rejects a
    // buffer change on a playing source, and detaching the buffer lets it be deleted later.
    void release(Playing& p) {
        if (!p.source) return;
        alSourceStop(p.source);
        alSourcei(p.source, AL_BUFFER, 0);
        free_sources_.push_back(p.source);
        p.source = 0;
    }

    void drop_unused_buffers() {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                // erase hands back the next entry, so the iterator steps on only when an entry is
                // kept.
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    OnStart on_start_;
    bool float32_ = false;
    bool air_ = false;
    engine::SilentMixer state_;
    std::vector<Playing> voices_;
    std::vector<ALuint> free_sources_;
    std::map<const engine::AudioClip*, Buffer> buffers_;
    engine::AudioVolumes volumes_;
    long frames_ = 0;
};

}  // namespace

// --- the sound card -------------------------------------------------------------------------

struct AudioOutput::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

AudioOutput::AudioOutput() : impl_(std::make_unique<Impl>()) {}

// Each failure undoes what was already opened and leaves the installed mixer alone, as install is
// reached only once the context is current.
std::unique_ptr<AudioOutput> AudioOutput::open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<AudioOutput> out(new AudioOutput());
    out->impl_->device = device;
    out->impl_->context = context;
    engine::AudioMixer::install(std::make_unique<OpenAlMixer>(device, nullptr));
    return out;
}

AudioOutput::~AudioOutput() {
    engine::AudioMixer::install(nullptr);  // its sources and buffers go first
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

// --- the loopback recorder --------------------------------------------------------------------

struct AudioRecorder::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<float> samples;
    std::vector<VoiceCue> cues;
    double owed = 0.0;  // frames asked for but not yet whole
    long frames = 0;
};

AudioRecorder::AudioRecorder() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<AudioRecorder> AudioRecorder::open(std::string& why) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        why = "OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    // These are extension functions, so they are looked up at run time.
    auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open_loopback || !render) {
        why = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    ALCdevice* device = open_loopback(nullptr);
    if (!device) {
        why = "OpenAL did not open a loopback device";
        return nullptr;
    }
    // Pairs of attribute and value, ended by a zero. The format must match what advance makes room
    // for: two floats a frame at kRate.
    const ALCint attrs[] = {ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,      ALC_FREQUENCY,  kRate,
                            ALC_HRTF_SOFT,        ALC_FALSE,      0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        why = "OpenAL did not make a 44.1 kHz stereo float context";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<AudioRecorder> r(new AudioRecorder());
    // The callback keeps this plain pointer. Impl lives on the heap, so it stays put when the
    // recorder is handed to the caller, and the destructor uninstalls the mixer, callback
    // included, before impl_ is freed.
    Impl* impl = r->impl_.get();
    impl->device = device;
    impl->context = context;
    impl->render = render;
    auto on_start = [impl](const engine::Voice& v, float gain, float distance) {
        VoiceCue c;
        // Time is counted in frames rendered, so a cue marks the place in the recording where its
        // sound begins: after 22050 frames it is 0.5 s.
        c.time = static_cast<double>(impl->frames) / kRate;
        c.clip = v.clip->name;
        c.bus = engine::bus_name(v.clip->bus);
        c.spatial = v.spatial;
        c.loop = v.loop;
        c.position = v.position;
        c.distance = distance;
        c.gain = gain;
        impl->cues.push_back(std::move(c));
    };
    engine::AudioMixer::install(std::make_unique<OpenAlMixer>(device, on_start));
    return r;
}

AudioRecorder::~AudioRecorder() {
    engine::AudioMixer::install(nullptr);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

// At 1/64 s a call, 689.0625 frames are due: 689 are rendered and 0.0625 is carried, so the
// sixteenth call renders 690. The 1e-6 stops a sum such as 734.9999999 from losing a frame to
// rounding.
void AudioRecorder::advance(double seconds) {
    impl_->owed += seconds * kRate;
    const auto n = static_cast<long>(std::floor(impl_->owed + 1e-6));
    if (n <= 0) return;
    impl_->owed -= static_cast<double>(n);
    // An offset and not a pointer, because resize may move the samples.
    const std::size_t at = impl_->samples.size();
    impl_->samples.resize(at + static_cast<std::size_t>(n) * 2);
    impl_->render(impl_->device, impl_->samples.data() + at, static_cast<ALCsizei>(n));
    impl_->frames += n;
}

const std::vector<float>& AudioRecorder::samples() const {
    return impl_->samples;
}

const std::vector<VoiceCue>& AudioRecorder::cues() const {
    return impl_->cues;
}

double AudioRecorder::seconds() const {
    return static_cast<double>(impl_->frames) / kRate;
}

namespace {
// Writes the low byte first whatever the machine's own order, as WAV requires: 44100 goes out as
// 44 AC 00 00 in hex.
void put_u32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    f.write(b, 4);
}
void put_u16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
}  // namespace

bool AudioRecorder::write_wav(const std::string& path, std::string& why) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    // Two bytes a sample: one second is 44100 x 2 samples, or 176400 bytes.
    const auto data_bytes = static_cast<std::uint32_t>(impl_->samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is the remaining 36 of the 44-byte
    // header plus the data.
    put_u32(f, 36 + data_bytes);
    f.write("WAVEfmt ", 8);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, 2);
    put_u32(f, kRate);
    // Bytes per second: 4 bytes a frame, from two channels of 16 bits.
    put_u32(f, kRate * 4);
    put_u16(f, 4);
    put_u16(f, 16);
    f.write("data", 4);
    put_u32(f, data_bytes);
    for (float s : impl_->samples)
        put_u16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                       std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    // A stream's error state sticks, so a write that failed earlier still shows here.
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

bool AudioRecorder::write_cues(const std::string& path, std::string& why) const {
    std::ofstream f(path, std::ios::trunc);
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    // Written even when there are no cues, so an empty recording gives a file with just this line.
    f << "# time clip bus flat|spatial loop|once distance gain\n";
    for (const VoiceCue& c : impl_->cues) {
        char line[256];
        std::snprintf(line, sizeof line, "%.4f %s %s %s %s %.2f %.5f\n", c.time, c.clip.c_str(),
                      c.bus.c_str(), c.spatial ? "spatial" : "flat", c.loop ? "loop" : "once",
                      static_cast<double>(c.distance), static_cast<double>(c.gain));
        f << line;
    }
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace frontend
