#pragma once
// Cross-promotion icon of slot 0 (the document's "PackageA").
#include "game/ads/mini_ad_icon.hpp"

namespace WexAdSdk {

class MiniADdIcon_script : public MiniADdIconSlot<0> {
    ENGINE_COMPONENT(MiniADdIcon_script)
  public:
    static void describe(engine::TypeBuilder<MiniADdIcon_script>& t) { describe_slot(t); }
};

}  // namespace WexAdSdk
