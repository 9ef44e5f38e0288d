#pragma once
// Cross-promotion icon of slot 4 (the document's "PackageE").
#include "game/ads/mini_ad_icon.hpp"

namespace WexAdSdk {

class MiniADdIcon5_script : public MiniADdIconSlot<4> {
    ENGINE_COMPONENT(MiniADdIcon5_script)
  public:
    static void describe(engine::TypeBuilder<MiniADdIcon5_script>& t) { describe_slot(t); }
};

}  // namespace WexAdSdk
