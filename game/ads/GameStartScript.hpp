#pragma once
// The start-up component: writes the three link keys, reads and decrypts the shipped
// configuration copy and starts the ad layer, which fetches the remote document. Its object
// survives scene loads so the reading and the fetch finish when the start-up scene is left.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "game/ads/NetworkHandler.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/WEXNetworkHandlerDelegate.hpp"

class GameStartScript : public WexAdSdk::WEXNetworkHandlerDelegate {
    ENGINE_COMPONENT(GameStartScript)
  public:
    static inline std::string BundleIdentifier;
    static inline std::string PrivacyPolicy;
    static inline std::string MoreApps;
    std::string filePath;
    static inline std::optional<std::string> dataObj;
    static inline std::shared_ptr<const WexAdSdk::XmlTree> xmlObj;
    static inline std::string xmlURL;
    static inline std::shared_ptr<WexAdSdk::NetworkHandler> networkobj;

    /// Android: reads filePath one frame later, decrypts it and hands it to the reader.
    engine::Routine userDetailsXmlPath1();
    /// Other platforms: starts LoadFile for every streaming-assets file whose name contains
    /// BundleIdentifier, in name order.
    void userDetailsXmlPath();
    /// Reads one streaming-assets file (a name with "meta" ends at once), decrypts it and
    /// hands it to the reader.
    engine::Routine LoadFile(std::string file);
    /// dataObj = obj, then ParseJson.
    void temp_parsingxml(std::optional<std::string> obj);
    /// Parses dataObj (a document type declaration is refused) into xmlObj and runs getIDs.
    void ParseJson();
    /// The start-up reader, then screen sleep never and QuorvaneAds::setConfig.
    void getIDs();

    /// QuorvaneAds::init with the data.
    void NetworkCallSuccess(std::string data) override;
    /// QuorvaneAds::init with null.
    void NetworkCallFailure(std::string errorMsg) override;

    static void describe(engine::TypeBuilder<GameStartScript>& t);
    /// Back to the start-of-process statics (tests only).
    static void reset();

  protected:
    void on_create() override;
};
