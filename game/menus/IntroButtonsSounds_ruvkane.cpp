#include "game/menus/IntroButtonsSounds_ruvkane.hpp"

#include "engine/core/object.hpp"

void IntroButtonsSounds_ruvkane::describe(engine::TypeBuilder<IntroButtonsSounds_ruvkane>& t) {
    t.field("clip1", &IntroButtonsSounds_ruvkane::clip1);
    t.field("clip2", &IntroButtonsSounds_ruvkane::clip2);
    t.field("clip3", &IntroButtonsSounds_ruvkane::clip3);
    t.field("timee1", &IntroButtonsSounds_ruvkane::timee1);
    t.field("timee2", &IntroButtonsSounds_ruvkane::timee2);
    t.field("timee3", &IntroButtonsSounds_ruvkane::timee3);
    t.field("timee4", &IntroButtonsSounds_ruvkane::timee4);
    t.field("timee5", &IntroButtonsSounds_ruvkane::timee5);
}

void IntroButtonsSounds_ruvkane::on_start() {
    start_routine(playSounds());
}

engine::AudioSource& IntroButtonsSounds_ruvkane::source() {
    return object().require_component<engine::AudioSource>();
}

engine::Routine IntroButtonsSounds_ruvkane::playSounds() {
    // 1. A first wait.
    co_await engine::wait_seconds(timee1);
    // 2. The first clip, then a wait.
    source().set_clip(clip1);
    source().play();
    co_await engine::wait_seconds(timee2);
    // 3. Twice more, each with a wait.
    for (int i = 0; i < 2; ++i) {
        source().play();
        co_await engine::wait_seconds(timee2);
    }
    // 4. Once more, with a longer wait.
    source().play();
    co_await engine::wait_seconds(timee3);
    // 5. The second clip, then a wait.
    source().set_clip(clip2);
    source().play();
    co_await engine::wait_seconds(timee4);
    // 6. The third clip, looping.
    // The engine takes a voice's looping when the voice starts, so looping is switched on
    // first to make clip3 the one that keeps sounding.
    source().set_clip(clip3);
    source().loop = true;
    source().play();
}

ENGINE_REGISTER_COMPONENT(IntroButtonsSounds_ruvkane)
