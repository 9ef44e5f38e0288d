/*
 * Wraps the engine's store, debug log and platform reachability in static functions for the ad
 * layer. Flags are kept as integers in the same store that serves the plain integer getters, so a
 * flag can also be read as a number. The debug switch, the rating key and the reachability hook
 * are process-wide and can be replaced by callers.
 */
#include "game/ads/UtilsWexSdk.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"

namespace WexAdSdk {

std::function<bool()> UtilsWexSdk::reachability = [] {
    return engine::Platform::network_reachable();
};

void UtilsWexSdk::Log(std::string_view msg) {
    if (isDebugOn) engine::debug_log(msg);
}

bool UtilsWexSdk::isInternetConnected() {
    // An empty hook counts as offline; calling it would throw std::bad_function_call.
    return reachability ? reachability() : false;
}

bool UtilsWexSdk::getBooleanValue(std::string_view name) {
    // Only a stored 1 is true: a missing name reads as 0, and a 2 is false as well.
    return engine::store().get_int(name, 0) == 1;
}

void UtilsWexSdk::setBooleanValue(std::string_view name, bool value) {
    engine::store().set_int(name, value ? 1 : 0);
}

std::string UtilsWexSdk::getStringValue(std::string_view name) {
    return engine::store().get_string(name);
}

void UtilsWexSdk::setStringValue(std::string_view name, std::string_view value) {
    engine::store().set_string(name, value);
}

int UtilsWexSdk::getIntValue(std::string_view name) {
    return engine::store().get_int(name, 0);
}

void UtilsWexSdk::setIntValue(std::string_view name, int value) {
    engine::store().set_int(name, value);
}

std::string UtilsWexSdk::getAdID(std::string_view adName) {
    return getStringValue(adName);
}

void UtilsWexSdk::setAdID(std::string_view adName, std::string_view adID) {
    setStringValue(adName, adID);
}

bool UtilsWexSdk::isRated() {
    return engine::store().get_int(appRateKey, 0) == 1;
}

void UtilsWexSdk::setRating() {
    engine::store().set_int(appRateKey, 1);
}

void UtilsWexSdk::reset() {
    // The store is not touched, so a rating saved earlier is still there after a reset.
    isDebugOn = false;
    appRateKey = "WEXAppRatedOrNot";
    reachability = [] { return engine::Platform::network_reachable(); };
}

}  // namespace WexAdSdk
