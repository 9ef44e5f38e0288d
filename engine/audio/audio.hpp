#pragma once
// Sound: clips made from text recipes (content/sounds/NAME.yaml), sources that play them, and
// the process-wide mixer that the front-end implements. Headless, the silent mixer keeps the
// same state, so a source reports playing for exactly its clip's length of real time, and no
// clip's samples are ever made.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

/// The volume control a sound answers to, besides the master volume.
enum class AudioBus : std::uint8_t { Effects, Ambience, Interface };
/// "effects", "ambience", "interface".
const char* bus_name(AudioBus bus);
/// The bus of that name, if any.
std::optional<AudioBus> bus_from_name(std::string_view name);

/// How a spatial sound fades with distance (inverse distance, clamped): full volume within
/// reference metres, then reference / (reference + rolloff * (d - reference)), constant
/// beyond max_distance.
struct AudioFalloff {
    float reference = 4.0f;  // metres
    float rolloff = 1.0f;
    float max_distance = 3000.0f;  // metres
    /// The gain at distance d metres.
    float gain_at(float d) const;
};

/// Speed of sound in air, metres per second: what a far impact or an echo waits for.
inline constexpr float kSpeedOfSound = 343.0f;

/// Mono PCM samples in -1..1, made from a recipe the first time a mixer that makes sound asks.
class AudioClip {
  public:
    std::string name;
    int sample_rate = 22050;
    AudioBus bus = AudioBus::Effects;
    AudioFalloff falloff;

    /// Length in seconds (known without making the samples).
    float length() const;
    std::size_t frame_count() const { return frames_; }
    /// The samples; made now when they have not been yet (call from the main thread).
    const std::vector<float>& samples() const;
    /// True once the samples exist.
    bool samples_made() const { return made_.load(); }

    /// A clip of ready samples.
    static std::shared_ptr<AudioClip> create(std::string name, int sample_rate,
                                             std::vector<float> samples);
    /// A clip of frames samples that make() produces when first needed.
    static std::shared_ptr<AudioClip> deferred(std::string name, int sample_rate,
                                               std::size_t frames,
                                               std::function<std::vector<float>()> make);

  private:
    std::size_t frames_ = 0;
    mutable std::once_flag once_;
    mutable std::function<std::vector<float>()> make_;
    mutable std::vector<float> samples_;
    mutable std::atomic<bool> made_{false};
};
using AudioClipRef = std::shared_ptr<AudioClip>;

/// The clip made from the recipe content/sounds/NAME.yaml (or registered under name); cached.
/// Throws ContentError when there is no such recipe or it is malformed.
AudioClipRef load_audio_clip(std::string_view name);
/// Makes a clip from recipe data (type: layers | noise_burst | noise_loop | tone | sweep
/// | chord | arpeggio); the recipe is checked now, its samples made when first needed.
AudioClipRef make_clip_from_recipe(const Data& recipe, const std::string& name);
/// Makes name resolve to clip for the rest of the process.
void register_audio_clip(const std::string& name, AudioClipRef clip);
/// Forgets every cached and registered clip.
void clear_audio_clip_cache();

/// A clip field: a recipe name, or null for no clip.
template <>
struct Codec<AudioClipRef> {
    static void read(const Data& d, AudioClipRef& v, LoadContext&);
    static std::string write(const AudioClipRef& v);
};

using VoiceId = std::uint64_t;

/// One sound the mixer plays.
struct Voice {
    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool spatial = false;  // at position, fading with distance (the clip's falloff); else flat
    Vec3 position{0.0f};
    float delay = 0.0f;  // seconds of real time before it starts sounding (sound on its way)
    float pitch = 1.0f;  // playback speed (and so its length: length / pitch)

    /// Seconds from the play call until it has ended (infinite for a loop).
    double span() const;
};

/// The process-wide sound output. The front-end installs one that reaches the speakers.
class AudioMixer {
  public:
    virtual ~AudioMixer() = default;
    /// Starts a voice at real time now; returns its id (never 0).
    virtual VoiceId play(const Voice& v, double now) = 0;
    /// Stops a voice (nothing when it has ended).
    virtual void stop(VoiceId id) = 0;
    virtual void set_volume(VoiceId id, float volume) = 0;
    virtual void set_position(VoiceId id, Vec3 position) = 0;
    /// True while the voice sounds at real time now (a looping one until stopped).
    virtual bool is_playing(VoiceId id, double now) const = 0;
    /// Called once a frame at real time now: drops ended voices (and mixes, for real output).
    virtual void mix(double now) = 0;
    /// Voices sounding at real time now.
    virtual int voice_count(double now) const = 0;
    /// Where the listener is (spatial voices are heard from there).
    virtual void set_listener(Vec3 position, Quat rotation);
    Vec3 listener_position() const { return listener_pos_; }
    Quat listener_rotation() const { return listener_rot_; }
    /// True when this mixer makes sound: work done only to be heard (an echo's ray casts)
    /// is skipped when it is false.
    virtual bool audible() const { return false; }

    /// The installed mixer (the silent one until the front-end installs its own).
    static AudioMixer& get();
    /// Installs a mixer (nullptr: back to a fresh silent one).
    static void install(std::unique_ptr<AudioMixer> mixer);

  protected:
    Vec3 listener_pos_{0.0f};
    Quat listener_rot_{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Once a frame, by a front-end that makes sound: puts the listener on the enabled
/// AudioListener of an active object, else on the view's camera (the enabled camera of the
/// highest depth that sees every layer), then lets the mixer do its frame at real time now.
void audio_frame(double now);

/// Plays a clip once at a world point (volume 0..1, delayed and pitched as asked), owned by no
/// source; returns its voice (0 for no clip).
VoiceId play_sound_at(const AudioClipRef& clip, Vec3 position, float volume = 1.0f,
                      float delay = 0.0f, float pitch = 1.0f);
/// Seconds a sound made at point takes to reach the listener.
float sound_travel_time(Vec3 point);

/// Keeps voices and their timing without producing sound.
class SilentMixer : public AudioMixer {
  public:
    VoiceId play(const Voice& v, double now) override;
    void stop(VoiceId id) override;
    void set_volume(VoiceId id, float volume) override;
    void set_position(VoiceId id, Vec3 position) override;
    bool is_playing(VoiceId id, double now) const override;
    void mix(double now) override;
    int voice_count(double now) const override;

    /// The voice as last set, or nullptr when unknown or dropped.
    const Voice* find(VoiceId id) const;

  private:
    struct Entry {
        VoiceId id;
        Voice voice;
        double started;  // when play was called (it sounds from started + delay)
    };
    std::vector<Entry> voices_;
    VoiceId next_ = 1;
};

/// Plays clips at its object.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
  public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1.0f;
    bool play_on_awake = true;
    bool mute = false;
    bool spatial = false;
    float pitch = 1.0f;

    /// Plays clip from its start (restarts it when playing).
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// Plays another clip once over whatever plays, at volume times the source's volume.
    void play_one_shot(const AudioClipRef& c, float volume_scale = 1.0f);
    /// True while the clip or a one-shot of this source sounds.
    bool is_playing() const;
    /// Replaces the clip (stops the old one when it played).
    void set_clip(AudioClipRef c);
    /// Plays a clip once at a world position, owned by no source; returns its voice.
    static VoiceId play_clip_at_point(const AudioClipRef& c, Vec3 position, float volume = 1.0f);

    static void describe(TypeBuilder<AudioSource>& t);

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void on_destroy() override;

  private:
    float effective_volume(float scale) const;
    void play_op() { play(); }
    void stop_op() { stop(); }

    VoiceId main_voice_ = 0;
    std::vector<std::pair<VoiceId, float>> one_shots_;  // voice, its volume scale
    float sent_volume_ = -1.0f;
    bool sent_mute_ = false;
};

/// Marks where the player hears from, when that is not the view's camera (audio_frame).
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener)
  public:
    static void describe(TypeBuilder<AudioListener>& t) {}
};

}  // namespace engine
