#pragma once
// The start-up ad bootstrap on the native-ad loading panel: configures the ad platform once per
// process with the units of AdIDs, requests the banners, preloads the interstitials and the
// rewarded video, waits the configured time and loads the next scene.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class NativeAdScene : public engine::Component {
    ENGINE_COMPONENT(NativeAdScene)
  public:
    // True until the platform has been configured in this process.
    static inline bool isPluginsLoaded = true;
    bool adsAlreadyShown = false;
    engine::ObjectRef MiniAdIcon1;
    float time = 0.0f;
    engine::ObjectRef AdManagerObject;

    /// Configures the platform unless that already happened in this process.
    void initialization();
    /// The platform configuration: unit lists, network identifiers, initialise, plug-ins.
    void ConfigureAdUnits();
    /// The platform is ready: banners, preloads, analytics, then delay17seconds.
    void OnSdkInitializedEvent(std::string adUnitId);
    /// MiniAdIcon1 active exactly when AdIDs::ShowMiniAdIconOnGameStart is "1".
    void showHideMiniAdIcon();
    /// Waits AdIDs::LoadingWaitTimeOnGameStart seconds (scaled), hides the big banner,
    /// requests banner 1 and loads the next scene.
    engine::Routine delay17seconds();

    static void describe(engine::TypeBuilder<NativeAdScene>& t);
    /// Back to the start-of-process statics (tests only).
    static void reset();

  protected:
    void on_update() override;
    void on_gui() override;
};

}  // namespace WexAdSdk
