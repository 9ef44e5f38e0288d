// The content cache's entries, as a damaged or foreign cache folder would hold them. The first
// byte picks what the rest is: the parsed form of a file, which must decode to a tree that
// encodes back to exactly those bytes, or be refused; or a whole entry file, which the cache
// must read as a form, a record of a passed check, or nothing. A crash, a sanitizer report or
// a tree that does not read back is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/content_cache.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        if (auto tree = engine::decode_data(rest, "content/fuzz.yaml"))
            if (engine::encode_data(*tree) != rest)
                fuzz_support::fail("a form read back differently");
        return 0;
    }
    static const std::filesystem::path dir = fuzz_support::scratch_dir("content_cache");
    const engine::ContentCache cache(dir.string(), "fuzz build");
    const engine::Digest key = engine::digest_of("the entry");
    fuzz_support::write_file(
        std::filesystem::path(cache.folder()) / (engine::hex_of(key) + ".data"), rest);
    fuzz_support::write_file(
        std::filesystem::path(cache.folder()) / (engine::hex_of(key) + ".checked"), rest);
    (void)cache.load(key, "content/fuzz.yaml");
    (void)cache.passed(key);
    return 0;
}
