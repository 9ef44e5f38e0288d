// Links and names taken from documents: a package identifier with shell characters, blanks or
// ".." reaches the link opener as one argument and the picture cache as a refused name.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/ads/ads_fixture.hpp"

namespace {

using namespace ads_test;

const std::vector<std::string> kHostile = {
    "com.evil;touch${HOME}/pwned",   "com.evil app", "../../../../tmp/ridgeline-escape",
    "$(touch /tmp/ridgeline-pwned)", "`id`|sh",      "a'b\"c&&d"};

class LinkFaults : public AdsFixture {};

TEST_F(LinkFaults, HostileIdentifiersReachTheOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    engine::Platform::set_windowed(true);
    engine::Platform::set_launcher(
        [&launched](const std::vector<std::string>& argv) { launched.push_back(argv); });
    for (const std::string& id : kHostile) {
        SCOPED_TRACE(id);
        launched.clear();
        const std::string link = std::string("market://details?id=") + id;
        EXPECT_TRUE(engine::Platform::open_url(link));
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", link}));
    }
}

TEST_F(LinkFaults, HostilePackageNamesAreRefusedByTheCache) {
    for (const std::string& id : kHostile) {
        SCOPED_TRACE(id);
        SetUp();
        engine::Platform::set_android(true);
        WexAdSdk::QuorvaneAds::arrpackages[0] = server.url("/x/" + id);
        const int hits_before = server.total_hits();
        engine::Object& o = make_object("Icon");
        auto* icon = o.add_component<WexAdSdk::MiniADdIcon_script>();
        step(5);
        settle();
        // The cache name is what follows the last '/': a name that is not plain is refused
        // (nothing fetched, nothing written, no link); a plain one stays inside the cache.
        const std::string url = server.url("/x/" + id);
        const std::string name = url.substr(url.find_last_of('/') + 1);
        const bool plain = WexAdSdk::is_plain_file_name(name);
        for (auto& e : std::filesystem::directory_iterator(data_dir()))
            EXPECT_EQ(e.path().filename().string().rfind(name, 0), 0u) << e.path();
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(root_dir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"data", "resources", "streaming"}));
        std::vector<std::vector<std::string>> launched;
        engine::Platform::set_windowed(true);
        engine::Platform::set_launcher(
            [&launched](const std::vector<std::string>& argv) { launched.push_back(argv); });
        icon->OnMiniaddicon();
        if (plain) {
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0].size(), 2u);
        } else {
            EXPECT_EQ(server.total_hits(), hits_before) << "a refused name was fetched";
            EXPECT_TRUE(std::filesystem::is_empty(data_dir()));
            EXPECT_TRUE(launched.empty());
        }
        TearDown();
    }
}

}  // namespace
