#pragma once
// Small utilities of the ad layer: its debug-switched log, the internet check and thin
// wrappers over the persistent store.
#include <functional>
#include <string>
#include <string_view>

namespace WexAdSdk {

class UtilsWexSdk {
  public:
    UtilsWexSdk() = delete;

    static inline bool isDebugOn = false;
    static inline std::string appRateKey = "WEXAppRatedOrNot";
    /// Platform reachability (carrier or local network up): engine::Platform::network_reachable
    /// unless replaced. It never contacts a host.
    static std::function<bool()> reachability;

    /// Writes msg to the debug log only while isDebugOn is set.
    static void Log(std::string_view msg);
    /// True when the platform reports the network reachable.
    static bool isInternetConnected();

    static bool getBooleanValue(std::string_view name);
    static void setBooleanValue(std::string_view name, bool value);
    static std::string getStringValue(std::string_view name);
    static void setStringValue(std::string_view name, std::string_view value);
    static int getIntValue(std::string_view name);
    static void setIntValue(std::string_view name, int value);
    static std::string getAdID(std::string_view adName);
    static void setAdID(std::string_view adName, std::string_view adID);
    static bool isRated();
    static void setRating();

    /// Back to the defaults (tests only).
    static void reset();
};

}  // namespace WexAdSdk
