#pragma once
// Sound: clips made from text recipes (content/sounds/NAME.yaml), sources that play them, and
// the process-wide mixer that the front-end implements. Headless, the silent mixer keeps the
// same state, so a source reports playing for exactly its clip's length of real time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

/// Mono PCM samples in -1..1.
struct AudioClip {
    std::string name;
    int sample_rate = 22050;
    std::vector<float> samples;

    /// Length in seconds.
    float length() const;
    static std::shared_ptr<AudioClip> create(std::string name, int sample_rate,
                                             std::vector<float> samples);
};
using AudioClipRef = std::shared_ptr<AudioClip>;

/// The clip made from the recipe content/sounds/NAME.yaml (or registered under name); cached.
/// Throws ContentError when there is no such recipe or it is malformed.
AudioClipRef load_audio_clip(std::string_view name);
/// Makes a clip from recipe data (type: noise_burst | noise_loop | tone | sweep
/// | chord | arpeggio).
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
    bool spatial = false;  // at position, else heard flat
    Vec3 position{0.0f};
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
    /// Where the listener is (the front-end pans spatial voices from it).
    virtual void set_listener(Vec3 position, Quat rotation) {}

    /// The installed mixer (the silent one until the front-end installs its own).
    static AudioMixer& get();
    /// Installs a mixer (nullptr: back to a fresh silent one).
    static void install(std::unique_ptr<AudioMixer> mixer);
};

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
        double started;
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

/// Marks where the player hears from (usually the main camera's object).
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener)
  public:
    static void describe(TypeBuilder<AudioListener>& t) {}

  protected:
    void on_late_update() override;
};

}  // namespace engine
