#pragma once
// Pointer-down receiver of the native-ad panel; a press does nothing.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class NativeAdClickHandler : public engine::Component {
    ENGINE_COMPONENT(NativeAdClickHandler)
  public:
    /// Receives a press on the panel; nothing happens.
    void OnPointerDown() {}

    static void describe(engine::TypeBuilder<NativeAdClickHandler>& t);
};

}  // namespace WexAdSdk
