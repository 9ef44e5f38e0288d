#pragma once
// Short-lived visual effects (a muzzle flash, a tracer, dust thrown up by a bullet, blood, an
// explosion) as data: what plays where and since when. Every particle of an effect follows from
// its seed and its age in game time, so effects are deterministic, slow down with the time
// scale, and cost nothing but a list entry until something draws them (the front-end's effects
// pass). Trails (a bullet's wake) are kept by the Trail component on the moving object.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

enum class EffectKind : std::uint8_t {
    MuzzleFlash,  // the flame at a muzzle, along direction
    Smoke,        // a drifting puff
    Tracer,       // a bright streak flying from position to end
    Dust,         // earth thrown up along direction (the surface normal)
    Wood,         // chips and sawdust
    Sparks,       // off metal
    Blood,        // droplets and a mist
    Explosion,    // fireball, debris and smoke
};
/// "muzzle_flash", "smoke", "tracer", "dust", "wood", "sparks", "blood", "explosion".
const char* effect_name(EffectKind kind);
std::optional<EffectKind> effect_from_name(std::string_view name);

/// One effect that plays.
struct Effect {
    EffectKind kind = EffectKind::Dust;
    Vec3 position{0.0f};
    Vec3 direction{0.0f, 1.0f, 0.0f};  // unit: where it sprays (flash: the shot's way)
    Vec3 end{0.0f};                    // a tracer's far end
    float scale = 1.0f;
    double start = 0.0;     // game time it began
    float duration = 0.0f;  // seconds of game time (0: the kind's own)
    std::uint32_t seed = 1;
};

/// A camera-facing round sprite of an effect.
struct Particle {
    Vec3 position{0.0f};
    float size = 0.1f;  // diameter, metres
    Vec4 color{1.0f};   // alpha 0..1
    bool glow = false;  // added to the picture (light) instead of covering it
};

/// A lit streak (a tracer).
struct Streak {
    Vec3 from{0.0f}, to{0.0f};
    float width = 0.05f;  // metres
    Vec4 color{1.0f};
};

/// The process-wide list of effects.
class Effects {
  public:
    /// Starts an effect now (start and duration filled in from its kind when left at 0; a seed
    /// of 0 takes the next one in turn) and drops the ended ones. Returns the effect as stored,
    /// valid until the next spawn or live().
    static const Effect& spawn(Effect e);
    /// The effects playing at game time now (ended ones are dropped).
    static const std::vector<Effect>& live(double now);
    /// Forgets every effect (a new scene; tests).
    static void clear();
};

/// The usual length of an effect of kind, seconds of game time.
float effect_duration(EffectKind kind, float scale = 1.0f);
/// The particles of e at game time now (appended to out); none before its start or after it.
void effect_particles(const Effect& e, double now, std::vector<Particle>& out);
/// A tracer's streak at game time now (nullopt for other kinds, or when not in the air).
std::optional<Streak> effect_streak(const Effect& e, double now);

/// Starts an effect of its kind at its object each time the object is switched on (pooled
/// copies of a blood or explosion template play again).
class ParticleBurst : public Component {
    ENGINE_COMPONENT(ParticleBurst)
  public:
    std::string kind = "dust";  // an effect name
    float scale = 1.0f;
    /// Starts its effect now at its object (also bound as the operation "play").
    void play();
    static void describe(TypeBuilder<ParticleBurst>& t);

  protected:
    void on_enable() override;
};

/// The recent path of its object, one point per rendered frame (a bullet's wake). Cleared
/// when the object is switched on again.
class Trail : public Component {
    ENGINE_COMPONENT(Trail)
  public:
    int points = 40;      // how many frames back it reaches
    float width = 0.04f;  // metres at the head
    Vec4 color{1.0f, 0.95f, 0.85f, 0.55f};
    /// Oldest first.
    const std::vector<Vec3>& path() const { return path_; }
    static void describe(TypeBuilder<Trail>& t);

  protected:
    void on_enable() override;
    void on_late_update() override;

  private:
    std::vector<Vec3> path_;
};

}  // namespace engine
