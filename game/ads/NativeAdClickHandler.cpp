/*
 * Registers the panel's press receiver and exposes its empty handler as an operation.
 */
#include "game/ads/NativeAdClickHandler.hpp"

namespace WexAdSdk {

void NativeAdClickHandler::describe(engine::TypeBuilder<NativeAdClickHandler>& t) {
    t.op("OnPointerDown", &NativeAdClickHandler::OnPointerDown);
}

ENGINE_REGISTER_COMPONENT(NativeAdClickHandler)

}  // namespace WexAdSdk
