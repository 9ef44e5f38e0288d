// The configuration document through both readers: the ad layer's (a document type declaration
// skipped, never fetched or expanded) and the start-up reader's (one refused). Either may refuse
// with ConfigDocumentError; nothing else may escape, and a refusal by the ad layer's parser
// leaves the previous state alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/startup_reader.hpp"

using WexAdSdk::AdIDs;
using WexAdSdk::ConfigDocumentError;
using WexAdSdk::QuorvaneAds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int sink = engine::add_log_sink([](engine::LogLevel, std::string_view) {});
    (void)sink;
    const std::string text(reinterpret_cast<const char*>(data), size);
    AdIDs::reset();
    QuorvaneAds::reset();
    engine::set_store(engine::make_memory_store());

    try {
        QuorvaneAds::temp_parsingxml(text);
        if (!QuorvaneAds::xmlObj) fuzz_support::fail("accepted document left no tree");
    } catch (const ConfigDocumentError& e) {
        // A document that did not parse (attribute() empty, before getIDs) sets no tree.
        if (e.attribute().empty() && QuorvaneAds::xmlObj)
            fuzz_support::fail("a document that did not parse was kept");
    }
    (void)QuorvaneAds::getaddsurlpackage();
    (void)QuorvaneAds::getaddsurlpackage5();

    AdIDs::reset();
    std::string url = "unchanged";
    try {
        auto tree = WexAdSdk::parse_startup_document(text, url);
        if (!tree) fuzz_support::fail("start-up reader returned no tree");
    } catch (const ConfigDocumentError&) {
    }
    if (AdIDs::LoadingWaitTimeOnGameStart)
        (void)WexAdSdk::parse_loading_wait_time(*AdIDs::LoadingWaitTimeOnGameStart);
    return 0;
}
