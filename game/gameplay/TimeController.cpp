#include "game/gameplay/TimeController.hpp"

#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"

namespace {

struct Clock {
    int minutes;
    int seconds;
};

Clock clock_of(float t) {
    return {static_cast<int>(std::abs(t / 60.0f)), static_cast<int>(t) % 60};
}

std::string clock_text(Clock c) {
    return "0" + std::to_string(c.minutes) + ":" + (c.seconds < 10 ? "0" : "") +
           std::to_string(c.seconds);
}

}  // namespace

std::string TimeController::format_time(float t) {
    return clock_text(clock_of(t));
}

void TimeController::on_create() {
    AdPlacements::hideBanner();
}

void TimeController::on_start() {
    isTimeOver = false;
    isGamePaused = false;
    auto* source = get_component<engine::AudioSource>();
    if (!source) engine::throw_missing_component(engine::AudioSource::kTypeName);
    source->loop = true;
}

void TimeController::on_update() {
    // 1. The display shows the value the frame started with.
    const Clock shown = clock_of(timeToCompleteLevel);
    // 2. Past zero the count stops, so the value rests just below it.
    if (timeToCompleteLevel >= 0.0f && !isGamePaused) timeToCompleteLevel -= engine::delta_time();
    // 3. Time-up opens its dialog once.
    if (timeToCompleteLevel < 0.0f && !isTimeOver) {
        RX19_Panels_Handler::instance->Dia_TimesUp();
        isTimeOver = true;
    }
    // 4. The display.
    timeTM->set_text(clock_text(shown));
}

void TimeController::Pasue() {
    // 1. The banner.
    AdPlacements::showBanner();
    // 2. The pause dialog.
    RX19_Panels_Handler::instance->Dia_Paused();
    // 3. The countdown is held.
    isGamePaused = true;
    // 4. The controls, the pause control and the scope overlay go.
    buttonPaused->set_active(false);
    GameControls->set_active(false);
    if (zoomSprite) zoomSprite->set_active(false);
    // 5. Time stops.
    engine::set_time_scale(0.0f);
}

void TimeController::describe(engine::TypeBuilder<TimeController>& t) {
    t.field("timeTM", &TimeController::timeTM);
    t.field("timeToCompleteLevel", &TimeController::timeToCompleteLevel);
    t.static_field("isTimeOver", &TimeController::isTimeOver);
    t.static_field("isGamePaused", &TimeController::isGamePaused);
    t.field("buttonPaused", &TimeController::buttonPaused);
    t.field("zoomSprite", &TimeController::zoomSprite);
    t.field("GameControls", &TimeController::GameControls);
    t.op("Pasue", &TimeController::Pasue);
}
ENGINE_REGISTER_COMPONENT(TimeController)
