/*
 * Registers the marker with the engine's type system, exposing its colour, its visibility flag and
 * two operations on it.
 */
#include "kit/minimap_marker.hpp"

namespace kit {

void MinimapMarker::describe(engine::TypeBuilder<MinimapMarker>& t) {
    t.field("color", &MinimapMarker::color);
    t.field("visible", &MinimapMarker::visible);
    t.op("hide", &MinimapMarker::hide);
    t.op("show", &MinimapMarker::show);
}
ENGINE_REGISTER_COMPONENT(MinimapMarker)

}  // namespace kit
