// Scene and template files, as the game meets them at start-up: the build list names one scene
// (the input up to a line "%%template%%") and the templates folder holds one template (the rest).
// The whole content is validated as the game does before it runs; content that passes is then
// loaded, which runs the creation steps of every component. A refusal must be a ContentError
// naming file:line; anything else escaping, or a sanitizer report, is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/reachability.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr std::string_view kSplit = "\n%%template%%\n";

struct Setup {
    Setup() {
        engine::add_log_sink([](engine::LogLevel, std::string_view) {});
        content = fuzz_support::scratch_dir("scene") / "content";
        fuzz_support::write_file(content / "build.yaml", "scenes:\n  - Fuzz: scenes/fuzz.yaml\n");
        // A few of the game's own templates, so that inputs can copy real objects.
        const std::filesystem::path real = std::filesystem::path(RIDGELINE_SOURCE_DIR) / "content";
        for (const char* t : {"soldier", "deer", "tank", "hit_marker"}) {
            const std::string file = std::string("templates/") + t + ".yaml";
            std::filesystem::create_directories(content / "templates");
            std::error_code ec;  // a template the content no longer has is simply left out
            std::filesystem::copy_file(real / file, content / file,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    std::filesystem::path content;
};

bool names_a_line(const std::string& what) {
    // "content/scenes/fuzz.yaml:12: ..." (or the template file that holds the fault)
    if (what.rfind("content/", 0) != 0) return false;
    const std::size_t colon = what.find(':');
    const std::size_t next = colon == std::string::npos ? colon : what.find(':', colon + 1);
    if (next == std::string::npos || next == colon + 1) return false;
    for (std::size_t i = colon + 1; i < next; ++i)
        if (what[i] < '0' || what[i] > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(kSplit);
    const std::string_view scene = input.substr(0, split);
    const std::string_view templ =
        split == std::string_view::npos ? std::string_view{} : input.substr(split + kSplit.size());

    engine::Runtime& rt = engine::Runtime::get();
    rt.reset_for_tests();
    engine::Platform::reset_for_tests();
    // Nothing a document names may reach a real process or the network.
    engine::Platform::set_launcher([](const std::vector<std::string>&) {});
    engine::set_reachability_override(false);
    engine::set_store(engine::make_memory_store());

    fuzz_support::write_file(setup.content / "scenes" / "fuzz.yaml", scene);
    std::filesystem::remove(setup.content / "templates" / "fuzzed.yaml");
    if (split != std::string_view::npos)
        fuzz_support::write_file(setup.content / "templates" / "fuzzed.yaml", templ);

    try {
        rt.set_content_dir(setup.content.string());
        rt.validate_content();
    } catch (const engine::ContentError& e) {
        if (!names_a_line(e.what())) {
            std::fprintf(stderr, "refusal without file:line: %s\n", e.what());
            fuzz_support::fail("content error without a location");
        }
        rt.reset_for_tests();
        return 0;
    }
    // Validated content must load: the game starts here.
    try {
        rt.load_scene_now("Fuzz");
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "validated content refused on load: %s\n", e.what());
        fuzz_support::fail("validated scene did not load");
    }
    rt.reset_for_tests();
    return 0;
}
