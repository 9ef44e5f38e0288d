#pragma once
// Static state of the ad layer: the configuration document last accepted, its SDK reader, the
// cross-promotion slots and the fetch flags.
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/type_registry.hpp"

namespace WexAdSdk {

class NetworkHandler;
class IuserInIcentivizedCallback;

/// A configuration document that does not parse, or lacks a required attribute. attribute() is
/// the missing attribute's name, empty for a parse failure.
class ConfigDocumentError : public std::runtime_error {
  public:
    ConfigDocumentError(const std::string& what, std::string attribute)
        : std::runtime_error(what), attribute_(std::move(attribute)) {}
    const std::string& attribute() const { return attribute_; }

  private:
    std::string attribute_;
};

/// A parsed configuration document; opaque outside the ad layer.
struct XmlTree;

class QuorvaneAds {
  public:
    QuorvaneAds() = delete;
    using Text = std::optional<std::string>;

    // The document.
    static inline Text dataObj;
    static inline std::shared_ptr<const XmlTree> xmlObj;
    static inline std::string PackageA;
    static inline std::string PackageB;
    static inline std::string PackageC;
    static inline std::string PackageD;
    static inline std::string PackageE;
    static inline std::string xmlURL;
    static inline std::array<Text, 5> arrpackages;
    static inline bool isBackFilledEnabled = true;
    static inline Text CrossPromoPackages;

    // The fetch.
    static inline std::string WEX_SDK_Version = "Version 3.4 Updated on 30/9/2015";
    static inline bool isDataRead = false;
    static inline Text packageName;
    static inline bool HaltEverything = false;
    static constexpr int ScreenOrientation_Landscape = 1;
    static constexpr int ScreenOrientation_Portrait = 2;
    static inline int Current_ScreenOrientation = 1;
    static inline bool quorvaneAdsSdk_initialized = false;

    // The reward hook (nothing in the game registers one).
    static inline std::shared_ptr<IuserInIcentivizedCallback> callbackObj;

    /// Stores the settings, checks the network and starts the fetch through networkHandObj;
    /// offline it logs the offline message and halts the layer for the rest of the run.
    static void setConfig(bool debugMode, std::string mpackageName, std::string AppName,
                          std::string AppBundleVersion,
                          const std::shared_ptr<NetworkHandler>& networkHandObj,
                          int screen_Orientation);
    /// Completion of the fetch: parses data, or reads the resource copy when data is null, then
    /// marks the layer initialised (not when the parse throws).
    static void init(Text data);
    /// A rewarded video was watched: calls callbackObj when registered (amount unused).
    static void VideoAdRewardedEvent(int amount);

    /// Parses dataObj (a document type declaration is accepted, never fetched or expanded) and
    /// runs getIDs. Throws ConfigDocumentError; a parse failure changes nothing.
    static void ParseJson();
    /// dataObj = obj, then ParseJson without setDataObj's guards.
    static void temp_parsingxml(Text obj);
    /// The SDK reader over every "IDs" entry of xmlObj, then InitializeAllAdNetworks. Throws
    /// ConfigDocumentError at the first absent required attribute, leaving earlier fields set.
    static void getIDs();
    /// Writes the store string "StartAppID" = AdIDs.StartAppID (empty when unset).
    static void InitializeAllAdNetworks();
    /// Cross-promotion slots 0..4; nullopt until the SDK reader has run.
    static Text getaddsurlpackage();
    static Text getaddsurlpackage2();
    static Text getaddsurlpackage3();
    static Text getaddsurlpackage4();
    static Text getaddsurlpackage5();
    /// Undoes the identifier scramble (its own inverse), counting UTF-8 characters; under five
    /// characters gives "" and a debug-switched log line.
    static std::string decryptID(std::string_view val);

    /// Accepts the first document only (unless halted) and parses it; ParseJson's errors pass
    /// through.
    static void setDataObj(Text obj);
    /// Reads the text resource named packageName (engine::Platform) into setDataObj; a missing
    /// copy is logged, an unreadable one is silent.
    static void readDataLocally();

    /// The console view of the layer's state.
    static void describe(engine::TypeBuilder<QuorvaneAds>& t);
    /// Back to the defaults (tests only).
    static void reset();
};

}  // namespace WexAdSdk
