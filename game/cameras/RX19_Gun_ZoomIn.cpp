/*
 * Shows either the scope overlay or the gun model, swapping them on each Zoom_Active call, which
 * is also registered as a named operation.
 */
#include "game/cameras/RX19_Gun_ZoomIn.hpp"

void RX19_Gun_ZoomIn::describe(engine::TypeBuilder<RX19_Gun_ZoomIn>& t) {
    t.field("ZoomImage", &RX19_Gun_ZoomIn::ZoomImage);
    t.field("Gun", &RX19_Gun_ZoomIn::Gun);
    t.field("IsZoomed", &RX19_Gun_ZoomIn::IsZoomed);
    t.op("Zoom_Active", &RX19_Gun_ZoomIn::Zoom_Active);
}
ENGINE_REGISTER_COMPONENT(RX19_Gun_ZoomIn)

// 1. Nothing else changes: no field of view, no time scale.
void RX19_Gun_ZoomIn::Zoom_Active() {
    // The state before the flip picks the branch, so the flag and both objects change together.
    const bool was_zoomed = IsZoomed;
    IsZoomed = !IsZoomed;
    if (!was_zoomed) {
        ZoomImage->set_active(true);
        Gun->set_active(false);
    } else {
        ZoomImage->set_active(false);
        Gun->set_active(true);
    }
}
