#pragma once
// What a deer or a soldier sounds like as it moves: footfalls at a walk, a running loop at
// speed, calls now and then while calm, and an alarm when it takes fright (it becomes aware of
// the hunter, or breaks into a run), a moment later and as late as the sound takes to reach
// the listener. Dead, it is silent. The sounds follow the body in the
// world. With a mixer that makes no sound (headless) it does nothing at all, and its own
// random numbers never touch the game's.
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace kit {

class CreatureSounds : public engine::Component {
    ENGINE_COMPONENT(CreatureSounds)
  public:
    engine::AudioClipRef step;                // one footfall
    float stride = 0.5f;                      // metres between footfalls
    engine::AudioClipRef run_loop;            // played over and over while running
    float run_speed = 3.0f;                   // metres per second above which it runs
    std::vector<engine::AudioClipRef> calls;  // one of them now and then while calm
    float call_every_min = 8.0f;              // seconds of game time between calls, at least
    float call_every_max = 20.0f;             // and at most
    engine::AudioClipRef alarm;               // when it takes fright
    float volume = 1.0f;

    /// True while its running loop sounds.
    bool running() const { return loop_ != 0; }

    static void describe(engine::TypeBuilder<CreatureSounds>& t);

  protected:
    void on_update() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    float random();  // 0..1, its own sequence
    void stop_loop();

    bool seeded_ = false;
    std::uint32_t rng_ = 0;
    bool has_last_ = false;
    engine::Vec3 last_{0.0f};
    float speed_ = 0.0f;       // smoothed metres per second
    float walked_ = 0.0f;      // metres since the last footfall
    float next_call_ = -1.0f;  // seconds until the next call
    bool was_running_ = false;
    bool was_aware_ = false;
    double last_alarm_ = -1e9;
    engine::VoiceId loop_ = 0;
};

}  // namespace kit
