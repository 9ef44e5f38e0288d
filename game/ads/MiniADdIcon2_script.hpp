#pragma once
// Cross-promotion icon of slot 1 (the document's "PackageB").
#include "game/ads/mini_ad_icon.hpp"

namespace WexAdSdk {

class MiniADdIcon2_script : public MiniADdIconSlot<1> {
    ENGINE_COMPONENT(MiniADdIcon2_script)
  public:
    static void describe(engine::TypeBuilder<MiniADdIcon2_script>& t) { describe_slot(t); }
};

}  // namespace WexAdSdk
