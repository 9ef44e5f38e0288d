#pragma once
// Cross-promotion icon of slot 2 (the document's "PackageC").
#include "game/ads/mini_ad_icon.hpp"

namespace WexAdSdk {

class MiniADdIcon3_script : public MiniADdIconSlot<2> {
    ENGINE_COMPONENT(MiniADdIcon3_script)
  public:
    static void describe(engine::TypeBuilder<MiniADdIcon3_script>& t) { describe_slot(t); }
};

}  // namespace WexAdSdk
