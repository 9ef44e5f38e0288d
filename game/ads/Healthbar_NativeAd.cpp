#include "game/ads/Healthbar_NativeAd.hpp"

#include "engine/core/runtime.hpp"

namespace WexAdSdk {

void Healthbar_NativeAd::on_create() {
    circularSilder->set_fill_amount(0.0f);
}

void Healthbar_NativeAd::on_update() {
    // A duration of zero or less fills the ring at once instead of dividing by it.
    const float step = time > 0.0f ? engine::delta_time() / time : 1.0f;
    circularSilder->set_fill_amount(circularSilder->fill_amount + step);
}

void Healthbar_NativeAd::describe(engine::TypeBuilder<Healthbar_NativeAd>& t) {
    t.field("circularSilder", &Healthbar_NativeAd::circularSilder);
    t.field("time", &Healthbar_NativeAd::time);
}

void Healthbar_NativeAd_KT::describe(engine::TypeBuilder<Healthbar_NativeAd_KT>& t) {
    t.base(Healthbar_NativeAd::kTypeName);
}

ENGINE_REGISTER_COMPONENT(Healthbar_NativeAd)
ENGINE_REGISTER_COMPONENT(Healthbar_NativeAd_KT)

}  // namespace WexAdSdk
