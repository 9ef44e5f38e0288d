#pragma once
// The radial progress ring of the native-ad panel: fills once over `time` seconds of scaled
// time. Healthbar_NativeAd_KT is the same component under a second name.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"

namespace WexAdSdk {

class Healthbar_NativeAd : public engine::Component {
    ENGINE_COMPONENT(Healthbar_NativeAd)
  public:
    engine::Ref<engine::Image> circularSilder;
    float time = 1.0f;  // seconds of scaled time for one full fill

    static void describe(engine::TypeBuilder<Healthbar_NativeAd>& t);

  protected:
    void on_create() override;
    void on_update() override;
};

class Healthbar_NativeAd_KT : public Healthbar_NativeAd {
    ENGINE_COMPONENT(Healthbar_NativeAd_KT)
  public:
    static void describe(engine::TypeBuilder<Healthbar_NativeAd_KT>& t);
};

}  // namespace WexAdSdk
