/*
 * Returns the ad layer to its start state by calling the reset of each static holder in turn and
 * then overwriting the shared game settings with an empty object.
 */
#include "game/ads/ad_statics.hpp"

#include "game/ads/AdIDs.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/ads/GameStartScript.hpp"
#include "game/ads/MiniADdIcon2_script.hpp"
#include "game/ads/MiniADdIcon3_script.hpp"
#include "game/ads/MiniADdIcon4_script.hpp"
#include "game/ads/MiniADdIcon5_script.hpp"
#include "game/ads/MiniADdIcon_script.hpp"
#include "game/ads/NativeAdScene.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/game_settings.hpp"

void reset_ad_statics() {
    WexAdSdk::AdIDs::reset();
    WexAdSdk::QuorvaneAds::reset();
    WexAdSdk::UtilsWexSdk::reset();
    AdPlacements::reset();
    GameStartScript::reset();
    WexAdSdk::NativeAdScene::reset();
    WexAdSdk::MiniADdIcon_script::reset();
    WexAdSdk::MiniADdIcon2_script::reset();
    WexAdSdk::MiniADdIcon3_script::reset();
    WexAdSdk::MiniADdIcon4_script::reset();
    WexAdSdk::MiniADdIcon5_script::reset();
    // Assigned through the reference, so references handed out earlier by load_game_settings stay
    // valid and now see empty strings.
    game_settings() = GameSettings{};
}
