#pragma once
// Cross-promotion icon of slot 3 (the document's "PackageD").
#include "game/ads/mini_ad_icon.hpp"

namespace WexAdSdk {

class MiniADdIcon4_script : public MiniADdIconSlot<3> {
    ENGINE_COMPONENT(MiniADdIcon4_script)
  public:
    static void describe(engine::TypeBuilder<MiniADdIcon4_script>& t) { describe_slot(t); }
};

}  // namespace WexAdSdk
