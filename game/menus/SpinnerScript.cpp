#include "game/menus/SpinnerScript.hpp"

#include "engine/core/runtime.hpp"

void SpinnerScript::describe(engine::TypeBuilder<SpinnerScript>& t) {
    t.field("circularSilder", &SpinnerScript::circularSilder);
    t.field("time", &SpinnerScript::time);
}

void SpinnerScript::on_start() {
    engine::set_time_scale(1.0f);
    circularSilder->set_fill_amount(0.0f);
}

void SpinnerScript::on_update() {
    // A turn of no length would divide by zero: such a spinner stands still.
    if (time <= 0.0f) return;
    engine::Image& image = *circularSilder;
    image.set_fill_amount(image.fill_amount + engine::delta_time() / time);
    if (image.fill_amount >= 1.0f) image.set_fill_amount(0.0f);
}

ENGINE_REGISTER_COMPONENT(SpinnerScript)
