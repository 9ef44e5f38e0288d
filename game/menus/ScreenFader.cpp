/*
 * Moves one colour towards a goal each frame, with two flags choosing the goal. FadeToBlack and
 * FadeToClear raise one flag and lower the other, so a fade can be turned round midway and goes on
 * from the current colour.
 */
#include "game/menus/ScreenFader.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"

void ScreenFader::on_start() {
    if (engine::Image* image = get_component<engine::Image>()) {
        FadeImg = image;
    } else if (engine::SpriteRenderer* renderer = get_component<engine::SpriteRenderer>()) {
        sr = renderer;
    }
    // A new fader fades in.
    DoFade = false;
    // Overrides a direction set before the start; fadeSpeed is kept.
    UnDoFade = true;
}

void ScreenFader::on_update() {
    if (!DoFade && !UnDoFade) return;
    // Real frame time: the icons fade while the game is paused too.
    const float t = std::clamp(fadeSpeed * engine::unscaled_delta_time(), 0.0f, 1.0f);
    // The sprite wins if both references are set.
    engine::Vec4& color = sr ? sr->color : FadeImg->color;
    // At speed 2 and a 0.1 s frame, t is 0.2: alpha goes 1, 0.8, 0.64, slowing as it nears 0.
    if (DoFade) color = glm::mix(color, engine::Vec4(0.0f, 0.0f, 0.0f, 0.0f), t);
    if (UnDoFade) color = glm::mix(color, engine::Vec4(1.0f, 1.0f, 1.0f, 1.0f), t);
}

void ScreenFader::FadeToBlack(float setfadespeed) {
    fadeSpeed = setfadespeed;
    DoFade = true;
    UnDoFade = false;
}

void ScreenFader::FadeToClear(float setfadespeed) {
    fadeSpeed = setfadespeed;
    DoFade = false;
    UnDoFade = true;
}

void ScreenFader::describe(engine::TypeBuilder<ScreenFader>& t) {
    t.field("fadeSpeed", &ScreenFader::fadeSpeed);
    t.field("sr", &ScreenFader::sr);
    t.field("FadeImg", &ScreenFader::FadeImg);
    t.field("DoFade", &ScreenFader::DoFade);
    t.field("UnDoFade", &ScreenFader::UnDoFade);
    t.op("FadeToBlack", &ScreenFader::FadeToBlack);
    t.op("FadeToClear", &ScreenFader::FadeToClear);
}

ENGINE_REGISTER_COMPONENT(ScreenFader)
