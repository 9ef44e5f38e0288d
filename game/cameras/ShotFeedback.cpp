/*
 * Turns shot results into timed HUD marks. The static report compares a target's health with its
 * value before the shot, so damage must already be applied, and passes a hit or kill to the shared
 * instance. There hit sets real-time deadlines, and show derives visibility, colour and fade from
 * the time left, on each update as well as at once.
 */
#include "game/cameras/ShotFeedback.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "kit/character_motor.hpp"

void ShotFeedback::describe(engine::TypeBuilder<ShotFeedback>& t) {
    t.field("hit_mark", &ShotFeedback::hit_mark);
    t.field("kill_text", &ShotFeedback::kill_text);
    t.field("mark_seconds", &ShotFeedback::mark_seconds);
    t.field("kill_seconds", &ShotFeedback::kill_seconds);
    t.field("hit_color", &ShotFeedback::hit_color);
    t.field("kill_color", &ShotFeedback::kill_color);
    t.field("kill_message", &ShotFeedback::kill_message);
}
ENGINE_REGISTER_COMPONENT(ShotFeedback)

void ShotFeedback::on_create() {
    instance = this;
    // Both deadlines start at -1, already past, so this hides the mark and the text from the
    // outset.
    show();
}

void ShotFeedback::on_destroy() {
    // Clears only its own registration, so a newer instance stays reachable.
    if (instance.get() == this) instance = nullptr;
}

void ShotFeedback::hit(bool killed) {
    const double now = engine::runtime().real_time();
    mark_until_ = now + mark_seconds;
    killed_ = killed;
    // A plain hit leaves this deadline alone, so a running confirmation stays up while the mark
    // returns to the hit colour.
    if (killed) kill_until_ = now + kill_seconds;
    show();
}

float ShotFeedback::mark_left() const {
    return static_cast<float>(std::max(0.0, mark_until_ - engine::runtime().real_time()));
}

float ShotFeedback::kill_left() const {
    return static_cast<float>(std::max(0.0, kill_until_ - engine::runtime().real_time()));
}

void ShotFeedback::report(const engine::Object& target, float health_before) {
    ShotFeedback* fb = instance.get();
    const auto* health = target.get_component<RUVKane_CharacterHealth>();
    if (!fb || !health || !(health->Health < health_before)) return;
    const bool character = target.get_component<kit::CharacterMotor>() != nullptr;
    // Requiring health above zero beforehand keeps further shots at a dead character from counting
    // as new kills.
    fb->hit(character && health_before > 0.0f && health->Health <= 0.0f);
}

void ShotFeedback::show() {
    const float mark = mark_left(), kill = kill_left();
    if (engine::Object* m = hit_mark.get()) {
        m->set_active(mark > 0.0f);
        // The colour is copied afresh each time, so the fade does not compound: with 0.3 s in
        // total, 0.05 s left halves the alpha.
        if (auto* image = m->get_component<engine::Image>()) {
            image->color = killed_ ? kill_color : hit_color;
            // Fades out over its last third.
            image->color.a *= std::clamp(mark / std::max(mark_seconds / 3.0f, 1e-3f), 0.0f, 1.0f);
        }
    }
    if (engine::Object* k = kill_text.get()) {
        k->set_active(kill > 0.0f);
        if (auto* text = k->get_component<engine::Text>()) {
            text->text = kill_message;
            text->color = kill_color;
            // Opaque until 0.4 s remain, then linear: 0.1 s left gives 0.25.
            text->color.a = std::clamp(kill / 0.4f, 0.0f, 1.0f);
        }
    }
}

void ShotFeedback::on_update() {
    show();
}
