// The content cache: parsed files kept in binary form, and content sets that passed the full
// check, both keyed by digests and the build; nothing read from it is taken on trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/content_cache.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class Crate : public engine::Component {
    ENGINE_COMPONENT(Crate)
  public:
    int count = 0;
    engine::ObjectRef next;
    static void describe(engine::TypeBuilder<Crate>& t) {
        t.field("count", &Crate::count);
        t.field("next", &Crate::next);
    }
};
ENGINE_REGISTER_COMPONENT(Crate)

/// Every node of a tree, one a line, with its kind, line and text: equal trees read alike.
std::string dump(const engine::Data& d, int depth = 0) {
    std::ostringstream s;
    s << std::string(depth * 2, ' ') << static_cast<int>(d.kind) << " " << d.file << ":" << d.line
      << " " << d.scalar << "\n";
    for (const auto& item : d.items) s << dump(item, depth + 1);
    for (const auto& [key, value] : d.entries)
        s << std::string(depth * 2, ' ') << key << ":\n" << dump(value, depth + 1);
    return s.str();
}

const char* kScene = R"(# a scene with everything a file can hold
templates:
  pair: {name: Pair, components: [Crate: {count: 2}]}
objects:
  - name: A
    position: [1, 2.5, -3]
    components:
      - Crate: {count: 7, next: B}
  - &b
    name: B
    tag: "two words"
    children: [{name: Kid}, {template: box}]
  - {name: Empty, components: ~}
)";

class ContentCacheTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        root_ = fs::temp_directory_path() /
                ("ridgeline-cache-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(content() / "scenes");
        fs::create_directories(content() / "templates");
        write("build.yaml", "scenes:\n  - Main: scenes/main.yaml\n");
        write("scenes/main.yaml", kScene);
        write("templates/box.yaml", "name: Box\ncomponents:\n  - Crate: {count: 1}\n");
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        fs::remove_all(root_);
    }
    fs::path content() const { return root_ / "content"; }
    fs::path cache() const { return root_ / "cache"; }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(content() / rel) << text;
    }
    /// A fresh start of the game on the content: the content folder set, the cache used, the
    /// content checked. True when the full check ran (objects were built for it).
    bool start() {
        rt().reset_for_tests();
        rt().set_content_dir(content().string());
        rt().set_content_cache(cache().string(), "test build");
        const auto before = rt().structure_version();
        rt().validate_content();
        return rt().structure_version() != before;
    }
    /// Every entry file of the cache.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> v;
        for (auto& f : fs::recursive_directory_iterator(cache()))
            if (f.is_regular_file()) v.push_back(f.path());
        return v;
    }
    fs::path root_;
};

TEST_F(ContentCacheTest, ParsedFormsReadBackAsTheSameTree) {
    const engine::Data parsed = engine::Data::parse_text(kScene, "content/scenes/main.yaml");
    const auto back = engine::decode_data(engine::encode_data(parsed), "content/scenes/main.yaml");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(dump(*back), dump(parsed));
}

TEST_F(ContentCacheTest, DamagedFormsAreRefusedNotTrusted) {
    const std::string bytes =
        engine::encode_data(engine::Data::parse_text(kScene, "content/scenes/main.yaml"));
    // Cut short anywhere, or with a byte more, it is no tree.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(engine::decode_data(std::string_view(bytes).substr(0, n), "f")) << n;
    EXPECT_FALSE(engine::decode_data(bytes + '\0', "f"));
    // A count or length claiming more than the bytes hold is refused before anything is made
    // for it; an unknown kind too; nesting deeper than any file can is refused too.
    std::string huge = bytes;
    huge[5] = huge[6] = huge[7] = huge[8] = '\xff';  // the root map's count
    EXPECT_FALSE(engine::decode_data(huge, "f"));
    std::string kind = bytes;
    kind[0] = 9;
    EXPECT_FALSE(engine::decode_data(kind, "f"));
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += std::string("\x02\x01\0\0\0\x01\0\0\0", 9);
    deep += std::string("\x00\x01\0\0\0", 5);
    EXPECT_FALSE(engine::decode_data(deep, "f"));
}

TEST_F(ContentCacheTest, AContentSetThatPassedIsNotCheckedAgainUnderTheSameBuild) {
    EXPECT_TRUE(start());
    EXPECT_FALSE(start());  // the cache says this exact content passed
    rt().load_scene_now("Main");
    EXPECT_EQ(rt().find_path("A")->get_component<Crate>()->count, 7);
    EXPECT_EQ(rt().find_path("A")->get_component<Crate>()->next.get(), rt().find_path("B"));
    EXPECT_NE(rt().find_path("B/Box"), nullptr);
    // Another build checks it again.
    rt().reset_for_tests();
    rt().set_content_dir(content().string());
    rt().set_content_cache(cache().string(), "another build");
    const auto before = rt().structure_version();
    rt().validate_content();
    EXPECT_NE(rt().structure_version(), before);
}

TEST_F(ContentCacheTest, ThePassOfAContentSetLeavesTheCacheWithinItsBounds) {
    // Four other builds' folders of 1000 bytes and five made entries of this build, older to
    // newer; a content set passing prunes the oldest beyond the counts and bytes kept. This
    // build's folder stays whatever its size, and so does the record of the pass.
    using Limits = engine::ContentCache::Limits;
    const auto now = fs::file_time_type::clock::now();
    const auto fill = [&](const engine::ContentCache& c) {
        fs::remove_all(cache());
        for (int i = 0; i < 4; ++i) {
            const fs::path other = cache() / ("other" + std::to_string(i));
            fs::create_directories(other);
            std::ofstream(other / "entry") << std::string(1000, 'x');
            fs::last_write_time(other, now - std::chrono::hours(10 - i));
        }
        for (int i = 0; i < 5; ++i) {
            engine::Digest key{};
            key[0] = static_cast<std::uint8_t>(i);
            c.store_made(key, std::string(400, static_cast<char>('a' + i)));
            fs::last_write_time(fs::path(c.folder()) / (engine::hex_of(key) + ".made"),
                                now - std::chrono::hours(5 - i));
        }
    };
    std::uintmax_t made_size = 0;
    {
        const engine::ContentCache probe(cache().string(), "this build");
        fill(probe);
        made_size = fs::file_size(fs::directory_iterator(probe.folder())->path());
    }
    const std::uintmax_t lots = 1u << 30;
    struct Case {
        const char* what;
        Limits limits;
        std::vector<char> made;  // the payloads' letters left, oldest first
        std::vector<int> others;
    };
    const Case cases[] = {
        {"by count", Limits{2, lots, 2, lots}, {'d', 'e'}, {2, 3}},
        {"by bytes", Limits{100, made_size * 5 / 2, 100, 3 * made_size + 1500}, {'d', 'e'}, {3}},
        {"nothing else fits", Limits{100, 1, 100, 1}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const engine::ContentCache c(cache().string(), "this build", k.limits);
        fill(c);
        engine::Digest set{};
        set.fill(7);
        c.mark_passed(set);
        EXPECT_TRUE(c.passed(set));
        std::vector<char> made;
        for (char letter = 'a'; letter <= 'e'; ++letter) {
            engine::Digest key{};
            key[0] = static_cast<std::uint8_t>(letter - 'a');
            if (const auto bytes = c.load_made(key)) made.push_back((*bytes)[0]);
        }
        EXPECT_EQ(made, k.made);
        std::vector<int> others;
        for (int i = 0; i < 4; ++i)
            if (fs::exists(cache() / ("other" + std::to_string(i)))) others.push_back(i);
        EXPECT_EQ(others, k.others);
    }
}

TEST_F(ContentCacheTest, AChangedFileIsCheckedAgainAndItsFaultReported) {
    ASSERT_TRUE(start());
    struct Case {
        const char* file;
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"scenes/main.yaml", "objects:\n  - name: A\n    components: [Crate: {count: many}]\n",
         "content/scenes/main.yaml:3: expected an integer"},
        {"templates/box.yaml", "name: Box\ncomponents: [Crates]\n",
         "content/templates/box.yaml:2: unknown component class 'Crates'"},
        {"templates/new.yaml", "name: New\ncomponents: [Nope]\n",
         "content/templates/new.yaml:2: unknown component class 'Nope'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = content() / c.file;
        const bool existed = fs::exists(path);
        std::string was;
        if (existed) {
            std::ifstream in(path);
            was.assign(std::istreambuf_iterator<char>(in), {});
        }
        write(c.file, c.text);
        try {
            start();
            ADD_FAILURE() << "the changed file passed";
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        if (existed)
            write(c.file, was);
        else
            fs::remove(path);
        EXPECT_FALSE(start()) << "back as it was: the old result holds";
    }
}

TEST_F(ContentCacheTest, ADamagedCacheIsIgnoredAndWrittenAgain) {
    ASSERT_TRUE(start());
    const auto replace_sevens = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        in.close();
        std::replace(bytes.begin(), bytes.end(), '7', '8');
        std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
    };
    const std::vector<std::function<void(const fs::path&)>> damages = {
        [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
        [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "not an entry"; },
    };
    for (size_t i = 0; i < damages.size(); ++i) {
        SCOPED_TRACE("damage " + std::to_string(i));
        for (const fs::path& f : entries()) damages[i](f);
        EXPECT_TRUE(start());  // checked in full, on the files themselves
        rt().load_scene_now("Main");
        EXPECT_EQ(rt().find_path("A")->get_component<Crate>()->count, 7);
        EXPECT_FALSE(start());  // and the cache is whole again
    }
    // Parsed forms damaged under an intact record of the check, into well-formed trees with
    // another number in them: the record holds, the forms do not, and the scene is read from
    // its file.
    for (const fs::path& f : entries())
        if (f.extension() == ".data") replace_sevens(f);
    EXPECT_FALSE(start());
    rt().load_scene_now("Main");
    EXPECT_EQ(rt().find_path("A")->get_component<Crate>()->count, 7);
}

}  // namespace
