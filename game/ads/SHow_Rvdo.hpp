#pragma once
// The rewarded-video button.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class SHow_Rvdo : public engine::Component {
    ENGINE_COMPONENT(SHow_Rvdo)
  public:
    /// Shows the rewarded video of AdPlacements::_VideoOnRewardId, then preloads the next one.
    void Show_video();

    static void describe(engine::TypeBuilder<SHow_Rvdo>& t);
};

}  // namespace WexAdSdk
