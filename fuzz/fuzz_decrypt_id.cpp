// QuorvaneAds::decryptID: the identifier scramble is its own inverse and keeps every byte, for
// any bytes; under five characters it gives "". Well-formed text comes back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/QuorvaneAds.hpp"

namespace {

bool well_formed_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t len = lead < 0x80           ? 1
                                : (lead >> 5) == 0x6  ? 2
                                : (lead >> 4) == 0xe  ? 3
                                : (lead >> 3) == 0x1e ? 4
                                                      : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int sink = engine::add_log_sink([](engine::LogLevel, std::string_view) {});
    (void)sink;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string once = WexAdSdk::QuorvaneAds::decryptID(input);
    if (once.empty()) {
        if (size >= 5 * 4) fuzz_support::fail("a long identifier gave nothing");
        return 0;
    }
    if (once.size() != input.size()) fuzz_support::fail("the scramble changed the length");
    std::string a(input), b(once);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) fuzz_support::fail("the scramble changed the bytes");
    // Whole characters move, so well-formed text scrambles back to itself. Damaged text need
    // not: a stray lead byte may meet a continuation byte and become one character.
    if (well_formed_utf8(input) && WexAdSdk::QuorvaneAds::decryptID(once) != input)
        fuzz_support::fail("the scramble is not its own inverse");
    return 0;
}
