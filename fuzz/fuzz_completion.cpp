// The completion of the configuration fetch: a body handed to QuorvaneAds::setDataObj, as the
// network handler does on success. The body is accepted or refused with ConfigDocumentError;
// either way the layer then refuses any second document, and the slots it filled are usable as
// cache names or refused as such.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/MiniADdIcon_script.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/mini_ad_icon.hpp"

using WexAdSdk::ConfigDocumentError;
using WexAdSdk::QuorvaneAds;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int sink = engine::add_log_sink([](engine::LogLevel, std::string_view) {});
    (void)sink;
    WexAdSdk::AdIDs::reset();
    QuorvaneAds::reset();
    engine::set_store(engine::make_memory_store());
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        QuorvaneAds::setDataObj(body);
    } catch (const ConfigDocumentError&) {
    }
    if (!QuorvaneAds::isDataRead) fuzz_support::fail("a completion did not mark the data read");
    const auto before = QuorvaneAds::CrossPromoPackages;
    QuorvaneAds::setDataObj(std::string("<Config/>"));
    if (QuorvaneAds::CrossPromoPackages != before) fuzz_support::fail("a second document read");
    for (const auto& slot : QuorvaneAds::arrpackages) {
        if (!slot) continue;
        const std::string name = WexAdSdk::MiniADdIcon_script::getFileName(*slot);
        if (WexAdSdk::is_plain_file_name(name) &&
            (name.find('/') != std::string::npos || name.find("..") == 0))
            fuzz_support::fail("a path passed as a plain cache name");
    }
    return 0;
}
