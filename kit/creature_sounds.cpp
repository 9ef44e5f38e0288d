/*
 * Derives a creature's sounds from how it moves and whether its AI is aware. Each on_update
 * measures ground speed from the change in position, then settles the alarm, the running loop or
 * footfalls, and the calls, in that order. The previous update's state is kept, so that a change
 * can be told from a state that lasts. Death, disabling and destruction all go through stop_loop,
 * since the loop plays on until stopped.
 */
#include "kit/creature_sounds.hpp"

#include <cmath>
#include <cstring>

#include "engine/core/runtime.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"

namespace kit {

void CreatureSounds::describe(engine::TypeBuilder<CreatureSounds>& t) {
    t.field("step", &CreatureSounds::step);
    t.field("stride", &CreatureSounds::stride);
    t.field("run_loop", &CreatureSounds::run_loop);
    t.field("run_speed", &CreatureSounds::run_speed);
    t.field("calls", &CreatureSounds::calls);
    t.field("call_every_min", &CreatureSounds::call_every_min);
    t.field("call_every_max", &CreatureSounds::call_every_max);
    t.field("alarm", &CreatureSounds::alarm);
    t.field("volume", &CreatureSounds::volume);
}
ENGINE_REGISTER_COMPONENT(CreatureSounds)

float CreatureSounds::random() {
    if (!seeded_) {
        // Seeded by where the creature stands when it is first heard: object ids depend on
        // everything built before it (a content check, an earlier scene), and a run must sound
        // the same whatever came first.
        const engine::Vec3 at = object().position();
        std::uint32_t h = 2166136261u;
        for (const float f : {at.x, at.y, at.z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 16777619u;
        }
        // The shifts below would turn a zero state into zero forever, so the lowest bit is forced
        // on.
        rng_ = h | 1u;
        seeded_ = true;
    }
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, and dividing by 2 to the 24th keeps the result below 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void CreatureSounds::stop_loop() {
    if (loop_) engine::AudioMixer::get().stop(loop_);
    loop_ = 0;
}

void CreatureSounds::on_disable() {
    stop_loop();
}

void CreatureSounds::on_destroy() {
    stop_loop();
}

void CreatureSounds::on_update() {
    engine::AudioMixer& mixer = engine::AudioMixer::get();
    if (!mixer.audible()) return;
    const auto* motor = get_component<CharacterMotor>();
    if (motor && motor->is_dead()) {
        stop_loop();
        return;
    }
    const float dt = engine::delta_time();
    if (dt <= 0.0f) return;  // paused: nothing moves
    const engine::Vec3 at = object().position();
    const double now = engine::runtime().time();
    const float moved = has_last_ ? std::hypot(at.x - last_.x, at.z - last_.z) : 0.0f;
    last_ = at;
    has_last_ = true;
    // The weight is 8 * dt: at dt 0.02 it is 0.16, so a start from rest at 5 m/s first reads 0.8.
    // The cap at 1 keeps a long frame from overshooting.
    speed_ += (moved / dt - speed_) * std::min(1.0f, 8.0f * dt);

    // Fright: aware of the hunter, or off at a run.
    const auto* ai = get_component<AIController>();
    const bool aware = ai && ai->is_aware();
    const bool running = speed_ > run_speed;
    // Only the change sets it off. The flags below are updated even within the 6 seconds, so a
    // fright that falls there is dropped, not sounded late.
    if (((aware && !was_aware_) || (running && !was_running_)) && now - last_alarm_ > 6.0) {
        // A moment to react, then as long as the sound takes to reach the listener.
        const float react = 0.25f + 0.35f * random();
        engine::play_sound_at(alarm, at, volume, react + engine::sound_travel_time(at));
        last_alarm_ = now;
    }
    was_aware_ = aware;
    was_running_ = running;

    if (running && run_loop) {
        if (!loop_) {
            engine::Voice v;
            v.clip = run_loop;
            v.volume = volume;
            v.loop = true;
            v.spatial = true;
            v.position = at;
            v.pitch = 0.95f + 0.1f * random();
            loop_ = mixer.play(v, engine::runtime().real_time());
        }
        mixer.set_position(loop_, at);
        walked_ = 0.0f;
    } else {
        stop_loop();
        walked_ += moved;
        if (step && stride > 0.0f && walked_ >= stride) {
            // The remainder carries over so the rhythm keeps to distance: at stride 0.5, 0.57
            // walked leaves 0.07.
            walked_ = std::fmod(walked_, stride);
            engine::play_sound_at(step, at, volume * (0.7f + 0.3f * random()), 0.0f,
                                  0.9f + 0.2f * random());
        }
    }

    // The countdown stands still while running or aware and goes on from the same value
    // afterwards.
    if (calls.empty() || running || aware) return;
    // Starts negative, so the first call gets a random wait of its own.
    if (next_call_ < 0.0f)
        next_call_ = call_every_min + (call_every_max - call_every_min) * random();
    next_call_ -= dt;
    if (next_call_ <= 0.0f) {
        const auto pick = static_cast<std::size_t>(random() * static_cast<float>(calls.size()));
        engine::play_sound_at(calls[std::min(pick, calls.size() - 1)], at, volume, 0.0f,
                              0.95f + 0.1f * random());
        next_call_ = call_every_min + (call_every_max - call_every_min) * random();
    }
}

}  // namespace kit
