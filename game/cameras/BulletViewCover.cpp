/*
 * Switches the listed objects off while this component is enabled, repeats that each late update,
 * and switches back on those it hid.
 */
#include "game/cameras/BulletViewCover.hpp"

#include <algorithm>

#include "engine/core/object.hpp"

void BulletViewCover::describe(engine::TypeBuilder<BulletViewCover>& t) {
    t.field("hide", &BulletViewCover::hide);
}
ENGINE_REGISTER_COMPONENT(BulletViewCover)

void BulletViewCover::cover() {
    for (const engine::ObjectRef& r : hide) {
        engine::Object* o = r.get();
        if (!o || !o->active_self()) continue;
        o->set_active(false);
        // An object switched on again mid-flight is hidden repeatedly but listed once.
        if (std::find(hidden_.begin(), hidden_.end(), r) == hidden_.end()) hidden_.push_back(r);
    }
}

void BulletViewCover::on_enable() {
    hidden_.clear();
    cover();
}

// The zoom toggled, or the HUD shown again by a dialog, during the flight.
void BulletViewCover::on_late_update() {
    cover();
}

void BulletViewCover::on_disable() {
    // Objects that were off throughout never entered hidden_, so they stay off.
    for (const engine::ObjectRef& r : hidden_)
        if (engine::Object* o = r.get()) o->set_active(true);
    hidden_.clear();
}
