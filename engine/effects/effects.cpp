// Effects as data, and the particles of each kind worked out from seed and age.
#include "engine/effects/effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/errors.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {

// The order must match EffectKind: effect_name() indexes this array with the enum value and
// effect_from_name() casts the index back.
constexpr std::array<const char*, 8> kNames{"muzzle_flash", "smoke",  "tracer", "dust",
                                            "wood",         "sparks", "blood",  "explosion"};
constexpr float kTracerSpeed = 750.0f;  // metres per second of game time
constexpr float kTracerLength = 12.0f;  // metres

// Built on first use, so it is ready whoever spawns first. spawn(), live() and clear() all work on
// this one vector.
std::vector<Effect>& list() {
    static std::vector<Effect> effects;
    return effects;
}

// Starts at 1 because 0 in an Effect means "take the next one"; only spawn() advances it.
std::uint32_t& next_seed() {
    static std::uint32_t seed = 1;
    return seed;
}

/// A number in 0..1 fixed by seed, particle and which draw (a hash, not a sequence, so each
/// particle is worked out on its own).
float rnd(std::uint32_t seed, int particle, int draw) {
    // Each input gets its own odd multiplier, so swapping particle and draw gives another number.
    // Unsigned arithmetic wraps, which the hash relies on.
    std::uint32_t h = seed * 0x9e3779b1u ^ static_cast<std::uint32_t>(particle) * 0x85ebca77u ^
                      static_cast<std::uint32_t>(draw) * 0xc2b2ae3du;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

/// Two unit vectors at right angles to n.
void basis(Vec3 n, Vec3& a, Vec3& b) {
    // Crossing n with a nearly parallel axis gives a vector close to zero that cannot be
    // normalised, so a steep n uses x instead. For n = (0,1,0), a is (0,0,-1) and b is (-1,0,0).
    const Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    a = glm::normalize(glm::cross(n, helper));
    // Already of unit length, since n and a are unit and at right angles; n must therefore come in
    // normalised.
    b = glm::cross(n, a);
}

/// Where a particle is after t seconds from p0 at v0, slowed by drag (per second) and pulled
/// by gravity (metres per second squared, along y).
Vec3 flight(Vec3 p0, Vec3 v0, float drag, float gravity, float t) {
    // The general formula divides by drag squared, so almost no drag falls back to the plain
    // throw.
    if (drag < 1e-4f) return p0 + v0 * t + Vec3(0, 0.5f * gravity * t * t, 0);
    // Speed decays as exp(-drag * t), so the launch part never carries further than v0 / drag: 6
    // m/s at drag 3 ends within 2 metres. Falling levels off at gravity / drag.
    const float e = 1.0f - std::exp(-drag * t);
    return p0 + v0 * (e / drag) + Vec3(0, gravity * (t / drag - e / (drag * drag)), 0);
}

/// A spray of n particles leaving along dir, spread sideways by spread (metres per second).
struct Spray {
    // The calls below fill this by position: count, slowest, fastest, spread, drag, gravity.
    // Reordering the fields would silently change the effects.
    int n;
    float speed_min, speed_max, spread, drag, gravity;
};

// Uses draws 0 to 2 of particle i; spray() takes 3 and 4, so speed, size and opacity stay
// unrelated. With speeds 2 to 6, a draw of 0.25 gives 3 m/s. Scale multiplies the velocity, so a
// larger effect spreads further in the same time.
Vec3 launch(const Effect& e, const Spray& s, int i, Vec3 a, Vec3 b) {
    const float speed = s.speed_min + (s.speed_max - s.speed_min) * rnd(e.seed, i, 0);
    const float sa = (rnd(e.seed, i, 1) - 0.5f) * 2.0f * s.spread;
    const float sb = (rnd(e.seed, i, 2) - 0.5f) * 2.0f * s.spread;
    return (e.direction * speed + a * sa + b * sb) * e.scale;
}

// The clamp keeps the base of pow() from going negative. At f = 0.5, power 2 leaves 0.25 while
// power 0.5 still leaves about 0.71, so low powers hold on longer and then drop quickly.
float fade(float f, float power) {
    return std::pow(std::clamp(1.0f - f, 0.0f, 1.0f), power);
}

// Rebuilds n particles from nothing on each call. t is the age in seconds and drives the motion; f
// is the age as a fraction of the duration and drives growth and fading. first shifts the particle
// numbers, so two sprays of one effect don't share their random draws.
void spray(const Effect& e, float t, float f, const Spray& s, float size_min, float size_max,
           float grow, Vec4 color, float alpha_power, bool glow, std::vector<Particle>& out,
           int first = 0) {
    Vec3 a, b;
    basis(e.direction, a, b);
    for (int i = first; i < first + s.n; ++i) {
        const Vec3 v0 = launch(e, s, i, a, b);
        Particle p;
        p.position = flight(e.position, v0, s.drag, s.gravity, t);
        const float size = size_min + (size_max - size_min) * rnd(e.seed, i, 3);
        // The square root makes growth fast at first: half of grow is already added at f = 0.25.
        p.size = (size + grow * std::sqrt(f)) * e.scale;
        p.color = color;
        // Each particle keeps its own opacity factor between 0.6 and 1 for its whole life, which
        // breaks up the even look.
        p.color.a *= fade(f, alpha_power) * (0.6f + 0.4f * rnd(e.seed, i, 4));
        p.glow = glow;
        out.push_back(p);
    }
}

}  // namespace

const char* effect_name(EffectKind kind) {
    // There is no range check, so kind must be one of the eight enumerators.
    return kNames[static_cast<std::size_t>(kind)];
}

std::optional<EffectKind> effect_from_name(std::string_view name) {
    // Names must match exactly, case included; anything else gives nullopt.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<EffectKind>(i);
    return std::nullopt;
}

float effect_duration(EffectKind kind, float scale) {
    switch (kind) {
        case EffectKind::MuzzleFlash:
            return 0.07f;
        case EffectKind::Smoke:
            return 1.6f;
        case EffectKind::Tracer:
            return 0.5f;
        case EffectKind::Dust:
            return 1.4f;
        case EffectKind::Wood:
            return 1.0f;
        case EffectKind::Sparks:
            return 0.45f;
        case EffectKind::Blood:
            return 1.0f;
        case EffectKind::Explosion:
            // Grows with the blast but never goes under 1.5 seconds: scale 2 lasts 6 seconds,
            // scale 0.2 lasts 1.5.
            return 3.0f * std::max(scale, 0.5f);
    }
    return 1.0f;
}

const Effect& Effects::spawn(Effect e) {
    // Zero stands for "not set", so a start of exactly 0 is replaced by the current game time.
    if (e.start == 0.0) e.start = runtime().time();
    if (e.seed == 0) e.seed = next_seed()++;
    // Normalising a zero vector would give NaN in every particle, so a missing direction becomes
    // straight up. basis() and spray() depend on the unit length made here.
    if (glm::length(e.direction) < 1e-6f) e.direction = Vec3(0, 1, 0);
    e.direction = glm::normalize(e.direction);
    // A tracer's duration always follows from its distance, even if the caller set one: 750 metres
    // gives 1.03 seconds. During the last 0.03 the streak rests at its far end.
    if (e.kind == EffectKind::Tracer)
        e.duration = glm::length(e.end - e.position) / kTracerSpeed + 0.03f;
    else if (e.duration <= 0.0f)
        e.duration = effect_duration(e.kind, e.scale);
    // Nothing may draw them (headless): the ended ones go as new ones come.
    live(e.start);
    list().push_back(e);
    return list().back();
}

// Edits the shared list while reading it, so a reference from an earlier call or from spawn() must
// not be kept across this one. Survivors stay in spawn order.
const std::vector<Effect>& Effects::live(double now) {
    auto& l = list();
    l.erase(std::remove_if(l.begin(), l.end(),
                           [now](const Effect& e) {
                               // The second test allows a start up to one second ahead: at now =
                               // 5, a start of 5.8 stays and 6.5 is dropped. After the clock goes
                               // back from 100 to 0, old effects would otherwise wait in the list
                               // until it caught up.
                               return now > e.start + static_cast<double>(e.duration) ||
                                      now + 1.0 < e.start;  // from an earlier clock (a reset)
                           }),
            l.end());
    return l;
}

void Effects::clear() {
    // The seed counter keeps running, so a new scene doesn't restart the same sequence of seeds.
    list().clear();
}

std::optional<Streak> effect_streak(const Effect& e, double now) {
    if (e.kind != EffectKind::Tracer) return std::nullopt;
    // Subtracted as doubles before narrowing, so the age stays precise late in a long game.
    const auto t = static_cast<float>(now - e.start);
    const float length = glm::length(e.end - e.position);
    // The length test also protects the division on the next line.
    if (t < 0.0f || t > e.duration || length < 1e-3f) return std::nullopt;
    const Vec3 dir = (e.end - e.position) / length;
    const float head = std::min(kTracerSpeed * t, length);
    // The streak grows out of the start before it flies: at 0.01 s the head is at 7.5 metres and
    // the tail at 0, at 0.1 s they are at 75 and 63.
    const float tail = std::max(0.0f, std::min(head - kTracerLength, length));
    if (head - tail < 1e-3f) return std::nullopt;
    Streak s;
    s.from = e.position + dir * tail;
    s.to = e.position + dir * head;
    s.width = 0.06f * e.scale;
    s.color = Vec4(1.0f, 0.86f, 0.55f, 0.9f);
    return s;
}

void effect_particles(const Effect& e, double now, std::vector<Particle>& out) {
    const auto t = static_cast<float>(now - e.start);
    if (t < 0.0f || t > e.duration) return;
    // The floor avoids dividing by zero when the duration is 0.
    const float f = t / std::max(e.duration, 1e-4f);
    const float s = e.scale;
    Vec3 a, b;
    basis(e.direction, a, b);
    switch (e.kind) {
        case EffectKind::MuzzleFlash: {
            out.push_back({e.position + e.direction * 0.05f * s, 0.2f * s * (1.0f - 0.5f * f),
                           Vec4(1.0f, 0.9f, 0.6f, 1.0f - f), true});
            // Six tongues of flame that slide forward as f grows, by a factor from 0.6 to 1.6,
            // while they shrink to nothing.
            for (int i = 0; i < 6; ++i) {
                const float along = (0.08f + 0.45f * rnd(e.seed, i, 0)) * (0.6f + f);
                const Vec3 side =
                    (a * (rnd(e.seed, i, 1) - 0.5f) + b * (rnd(e.seed, i, 2) - 0.5f)) * 0.12f;
                out.push_back({e.position + (e.direction * along + side) * s,
                               (0.1f + 0.12f * rnd(e.seed, i, 3)) * s * (1.0f - f),
                               Vec4(1.0f, 0.62f, 0.22f, 0.9f * (1.0f - f)), true});
            }
            break;
        }
        case EffectKind::Smoke:
            for (int i = 0; i < 5; ++i) {
                // The constant upward part makes the puff rise whichever way it was sent. Puff i
                // also starts 0.15 * i metres further along, so the five form a short plume.
                const Vec3 v = e.direction * (0.3f + 0.6f * rnd(e.seed, i, 0)) + Vec3(0, 0.35f, 0) +
                               a * (rnd(e.seed, i, 1) - 0.5f) * 0.3f;
                out.push_back(
                    {e.position + e.direction * (0.15f * static_cast<float>(i) * s) + v * t * s,
                     (0.1f + 0.6f * std::sqrt(f)) * s,
                     Vec4(0.74f, 0.73f, 0.7f, 0.2f * fade(f, 1.5f)), false});
            }
            break;
        case EffectKind::Tracer:
            // Takes the head position from effect_streak(), so the glow sits exactly on the tip
            // and vanishes with the streak.
            if (auto st = effect_streak(e, now))
                out.push_back({st->to, 0.14f * s, Vec4(1.0f, 0.85f, 0.55f, 0.8f), true});
            break;
        case EffectKind::Dust:
            // A puff that reads at a few hundred metres through the scope.
            spray(e, t, f, {18, 2.0f, 6.0f, 2.5f, 3.0f, -5.0f}, 0.2f, 0.4f, 1.4f,
                  Vec4(0.55f, 0.47f, 0.36f, 0.85f), 1.5f, false, out);
            break;
        case EffectKind::Wood:
            spray(e, t, f, {12, 3.0f, 7.0f, 2.5f, 1.0f, -9.8f}, 0.06f, 0.14f, 0.0f,
                  Vec4(0.5f, 0.33f, 0.18f, 1.0f), 3.0f, false, out);
            // Sawdust: slower, with more drag and less gravity than the chips, so it hangs in the
            // air. Numbering from 100 keeps clear of the chips' 0 to 11.
            spray(e, t, f, {6, 1.0f, 2.5f, 1.0f, 3.0f, -3.0f}, 0.15f, 0.3f, 0.8f,
                  Vec4(0.62f, 0.52f, 0.4f, 0.6f), 1.5f, false, out, 100);
            break;
        case EffectKind::Sparks:
            if (t < 0.05f)
                out.push_back(
                    {e.position, 0.3f * s, Vec4(1.0f, 0.95f, 0.8f, 1.0f - t / 0.05f), true});
            spray(e, t, f, {18, 4.0f, 12.0f, 4.0f, 2.0f, -9.8f}, 0.05f, 0.09f, 0.0f,
                  Vec4(1.0f, 0.85f, 0.45f, 1.0f), 1.0f, true, out);
            break;
        case EffectKind::Blood:
            spray(e, t, f, {16, 1.5f, 4.5f, 1.5f, 1.5f, -9.8f}, 0.05f, 0.12f, 0.0f,
                  Vec4(0.42f, 0.02f, 0.03f, 0.95f), 2.0f, false, out);
            spray(e, t, f, {4, 0.3f, 0.8f, 0.4f, 2.0f, -1.0f}, 0.2f, 0.35f, 0.6f,
                  Vec4(0.5f, 0.05f, 0.05f, 0.45f), 1.0f, false, out, 100);
            break;
        case EffectKind::Explosion: {
            // Smoke and debris leave upwards whatever direction the effect was given; the copy
            // keeps its seed, so they stay repeatable.
            Effect up = e;
            up.direction = Vec3(0, 1, 0);
            // Smoke first, behind the flame: it rises out of the fire once the flash is over.
            const std::size_t smoke_from = out.size();
            // Motion runs 0.15 seconds behind the blast and is held at 0 until then, while f is
            // not delayed. Gravity is positive here, so the smoke climbs.
            spray(up, std::max(0.0f, t - 0.15f), f, {12, 1.0f, 3.0f, 1.5f, 0.8f, 0.6f}, 0.8f, 1.4f,
                  4.0f, Vec4(0.2f, 0.19f, 0.18f, 0.55f), 1.0f, false, out, 300);
            const float rise = glm::smoothstep(0.1f, 0.6f, t);
            // Starts at smoke_from because out may already hold particles of other effects, which
            // must keep their alpha. The factor is 0 until 0.1 s, 0.5 at 0.35 s and 1 from 0.6 s.
            for (std::size_t i = smoke_from; i < out.size(); ++i) out[i].color.a *= rise;
            // The flame lives for the first 35% of the duration, about 1.05 seconds at scale 1.
            const float fire = std::clamp(f / 0.35f, 0.0f, 1.0f);
            if (fire < 1.0f)
                for (int i = 0; i < 18; ++i) {
                    // y is never negative, so the fireball opens as a dome over its centre.
                    Vec3 dir(rnd(e.seed, i, 0) - 0.5f, rnd(e.seed, i, 1) * 0.8f,
                             rnd(e.seed, i, 2) - 0.5f);
                    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : Vec3(0, 1, 0);
                    const Vec3 v0 = dir * (3.0f + 5.0f * rnd(e.seed, i, 3)) * s;
                    // Flame covers what is behind it (added up, a ball of it would burn
                    // white against the sky); a few hot cores glow in it.
                    const Vec3 hot(1.0f, 0.62f, 0.18f), dark(0.45f, 0.12f, 0.05f);
                    const Vec3 c = glm::mix(hot, dark, fire);
                    const Vec3 at = flight(e.position, v0, 3.0f, 1.5f, t);
                    const float size = (0.8f + 2.5f * std::sqrt(fire)) * s;
                    out.push_back({at, size, Vec4(c, 0.85f * fade(fire, 1.0f)), false});
                    if (i % 4 == 0)
                        out.push_back({at, size * 0.5f,
                                       Vec4(1.0f, 0.8f, 0.35f, 0.6f * fade(fire, 2.0f)), true});
                }
            spray(up, t, f, {14, 6.0f, 14.0f, 6.0f, 0.5f, -9.8f}, 0.1f, 0.2f, 0.0f,
                  Vec4(0.12f, 0.1f, 0.08f, 1.0f), 0.5f, false, out, 200);
            break;
        }
    }
}

// --- components -----------------------------------------------------------------------------

void ParticleBurst::describe(TypeBuilder<ParticleBurst>& t) {
    t.field("kind", &ParticleBurst::kind);
    t.field("scale", &ParticleBurst::scale);
    t.op("play", &ParticleBurst::play);
}

void ParticleBurst::on_enable() {
    play();
}

void ParticleBurst::play() {
    // Looked up on every play, so a changed kind counts from the next one. An unknown name throws,
    // also out of on_enable().
    const std::optional<EffectKind> k = effect_from_name(kind);
    if (!k) throw MissingReference("ParticleBurst: no effect named '" + kind + "'");
    Effect e;
    e.kind = *k;
    e.position = object().position();
    e.direction = object().up();
    e.scale = scale;
    Effects::spawn(e);
}

void Trail::describe(TypeBuilder<Trail>& t) {
    t.field("points", &Trail::points);
    t.field("width", &Trail::width);
    t.field("color", &Trail::color);
}

void Trail::on_enable() {
    // Without this a reused object would draw a line from where it was last to where it reappears.
    path_.clear();
}

void Trail::on_late_update() {
    const Vec3 p = object().position();
    // A resting object adds no points, so its path stays as it is until it moves again.
    if (!path_.empty() && glm::length(p - path_.back()) < 1e-4f) return;
    path_.push_back(p);
    // At least two points are kept, enough for one segment; this also stops a negative setting
    // from turning into a huge size. With points = 40, the 41st point pushes out the oldest.
    const auto keep = static_cast<std::size_t>(std::max(points, 2));
    if (path_.size() > keep) path_.erase(path_.begin(), path_.end() - static_cast<long>(keep));
}

ENGINE_REGISTER_COMPONENT(ParticleBurst)
ENGINE_REGISTER_COMPONENT(Trail)

}  // namespace engine
