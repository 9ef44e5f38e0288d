/*
 * Plays the rewarded video on a button press and at once requests another for the next press.
 */
#include "game/ads/SHow_Rvdo.hpp"

#include "game/ads/AdPlacements.hpp"

namespace WexAdSdk {

void SHow_Rvdo::Show_video() {
    // Must precede both calls, which read the unit id.
    AdPlacements::ensure_snapshot();
    AdPlacements::ShowRewardedVideo(AdPlacements::_VideoOnRewardId);
    AdPlacements::loadRewardedVideo(AdPlacements::_VideoOnRewardId);
}

void SHow_Rvdo::describe(engine::TypeBuilder<SHow_Rvdo>& t) {
    t.op("Show_video", &SHow_Rvdo::Show_video);
}

ENGINE_REGISTER_COMPONENT(SHow_Rvdo)

}  // namespace WexAdSdk
