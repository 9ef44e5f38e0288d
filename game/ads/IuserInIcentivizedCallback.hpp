#pragma once
// The ad layer's reward hook: registered in QuorvaneAds::callbackObj, called when a rewarded
// video has been watched.

namespace WexAdSdk {

class IuserInIcentivizedCallback {
  public:
    virtual ~IuserInIcentivizedCallback() = default;
    /// Grants the reward of a watched video.
    virtual void incentivizeUsers() = 0;
};

}  // namespace WexAdSdk
