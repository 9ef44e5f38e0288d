#pragma once
// The scope toggle: swaps the rifle model for the scope overlay and back.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class RX19_Gun_ZoomIn : public engine::Component {
    ENGINE_COMPONENT(RX19_Gun_ZoomIn)
  public:
    engine::ObjectRef ZoomImage;
    engine::ObjectRef Gun;
    bool IsZoomed = false;

    /// Flips the scope state and shows the overlay or the rifle accordingly.
    void Zoom_Active();

    static void describe(engine::TypeBuilder<RX19_Gun_ZoomIn>& t);
};
