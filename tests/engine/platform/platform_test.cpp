/*
 * Drives the static Platform interface through links, quitting, screen sleep, reachability,
 * content folders and named text resources. A test sets the state it needs, calls Platform, then
 * checks the result, in many cases together with the events from the sink, the argument lists
 * handed to a replaced launcher, or the lines in log. The state is static and outlives a test, so
 * teardown has to put it back. Tests that need files share one temporary folder per test, made on
 * first use.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/net/reachability.hpp"
#include "tests/engine/platform/platform_events.hpp"

namespace fs = std::filesystem;
using engine::Platform;

namespace {

// mkdtemp replaces the six X characters in place, so the template has to be a writable array and
// not a pointer to a literal. On failure the test is marked as failed but carries on with an empty
// path.
fs::path make_temp_dir() {
    char tmpl[] = "/tmp/ridgeline-platform-XXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    return made ? fs::path(made) : fs::path();
}

void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a caller reads or runs it.
    std::ofstream(p, std::ios::binary) << text;
}

class PlatformTest : public PlatformFixture {
  protected:
    void TearDown() override {
        // reset_all() names only Platform, AdPlatform and Analytics, so the two reachability
        // settings are put back here.
        engine::set_offline(false);
        engine::set_reachability_override(std::nullopt);
        // An empty dir_ means that the test never called dir(), so there is nothing to delete.
        if (!dir_.empty()) fs::remove_all(dir_);
        PlatformFixture::TearDown();
    }
    const fs::path& dir() {
        if (dir_.empty()) dir_ = make_temp_dir();
        return dir_;
    }
    fs::path dir_;
};

struct LinkCase {
    std::string url;
    bool opened;
};

TEST_F(PlatformTest, OpensOnlyWebAndStoreLinksAsOneArgument) {
    const std::vector<LinkCase> cases = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"market://details?id=com.example.game", true},
        {"HTTPS://EXAMPLE.ORG", true},
        // Shell syntax must reach the opener untouched, as part of the one argument.
        {"https://example.org/?a=1&b=$(touch /tmp/x); echo 'q' \"r\"", true},
        {"", false},
        {"market://", true},
        {"https:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan#Intent;end", false},
        {"--help", false},
        {"example.org", false},
        {"https://example.org\nquit 0", false},
    };
    std::vector<std::vector<std::string>> launched;
    // Without a window the launcher is not called, and the accepted cases would find launched
    // empty.
    Platform::set_windowed(true);
    // The launcher holds a reference to a local vector, so it must not be called once this test
    // body has ended.
    Platform::set_launcher([&](const std::vector<std::string>& argv) { launched.push_back(argv); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        events_.clear();
        launched.clear();
        log.clear();
        EXPECT_EQ(Platform::open_url(c.url), c.opened);
        if (c.opened) {
            EXPECT_EQ(events_, std::vector<std::string>{"open_url " + c.url});
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(events_.empty());
            EXPECT_TRUE(launched.empty());
            ASSERT_EQ(log.lines().size(), 1u);
            // rfind with start position 0 can match only at the beginning, which makes this a
            // prefix test.
            EXPECT_EQ(log.lines()[0].rfind("open_url: refused", 0), 0u) << log.lines()[0];
            // A refused link may itself hold a line break, and it must not split the log entry in
            // two.
            EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
        }
    }
}

// No set_windowed call is made, so this runs in the state left by the reset. The call still
// returns true and emits its event, since acceptance does not depend on a launch.
TEST_F(PlatformTest, WithoutAWindowALinkIsOnlyReported) {
    int launches = 0;
    Platform::set_launcher([&](const std::vector<std::string>&) { ++launches; });
    EXPECT_TRUE(Platform::open_url("market://details?id=a.b"));
    EXPECT_TRUE(emitted("open_url market://details?id=a.b"));
    EXPECT_EQ(launches, 0);
}

// The real launch: a stand-in xdg-open on PATH records the arguments it was given.
TEST_F(PlatformTest, RealLaunchPassesTheLinkVerbatimWithoutAShell) {
    const fs::path bin = dir() / "bin";
    const fs::path out = dir() / "args.txt";
    const fs::path marker = dir() / "ran-by-shell";
    // The script writes the argument count, then one argument per line, to a .tmp file and renames
    // it. The wait loop below looks for args.txt, so it can never find a half-written file.
    write_file(bin / "xdg-open",
               "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$RIDGELINE_ARGS.tmp\"\n"
               "mv \"$RIDGELINE_ARGS.tmp\" \"$RIDGELINE_ARGS\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
    setenv("RIDGELINE_ARGS", out.c_str(), 1);

    // A shell would run the touch command and create the marker file, and would cut the command at
    // the semicolon. The space would also split an unquoted link into two arguments.
    const std::string url = "https://example.org/?q=$(touch " + marker.string() + ");x y";
    Platform::set_windowed(true);
    EXPECT_TRUE(Platform::open_url(url));
    setenv("PATH", old_path.c_str(), 1);

    // The opener may still be running when open_url returns, so this waits up to 500 times 10 ms,
    // about 5 seconds. If the file never appears, count and arg stay empty and the checks below
    // fail.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(marker));
    unsetenv("RIDGELINE_ARGS");
}

TEST_F(PlatformTest, QuitAndScreenSleepAreReportedAndReadable) {
    EXPECT_FALSE(Platform::quit_requested());
    EXPECT_FALSE(Platform::screen_sleep_never());
    Platform::set_screen_sleep_never();
    // quit only records the request and the code and then returns; ending the process is left to
    // whoever reads quit_requested().
    Platform::quit(3);
    EXPECT_EQ(events_, (std::vector<std::string>{"screen_sleep never", "quit 3"}));
    EXPECT_TRUE(Platform::quit_requested());
    EXPECT_EQ(Platform::exit_code(), 3);
    EXPECT_TRUE(Platform::screen_sleep_never());
    Platform::reset_for_tests();
    EXPECT_FALSE(Platform::quit_requested());
    EXPECT_EQ(Platform::exit_code(), 0);
}

TEST_F(PlatformTest, ReachabilityAndIdentity) {
    engine::set_reachability_override(true);
    EXPECT_TRUE(Platform::network_reachable());
    // Offline mode wins over the override, which still says reachable at this point.
    engine::set_offline(true);
    EXPECT_FALSE(Platform::network_reachable());
    EXPECT_FALSE(Platform::is_android());
    Platform::set_android(true);
    EXPECT_TRUE(Platform::is_android());
}

TEST_F(PlatformTest, FoldersFollowTheContentFolderUnlessSet) {
    // The trailing slash must not lead to a double slash in the derived paths.
    Platform::set_content_dir("/games/ridgeline/content/");
    EXPECT_EQ(Platform::streaming_assets_dir(), "/games/ridgeline/content/streaming");
    EXPECT_EQ(Platform::resources_dir(), "/games/ridgeline/content/resources");
    // An explicit streaming folder replaces only that one path; resources still follow the content
    // folder. The persistent folder is never derived and stays empty until it is set.
    Platform::set_streaming_assets_dir("/build/content/streaming");
    EXPECT_EQ(Platform::streaming_assets_dir(), "/build/content/streaming");
    EXPECT_EQ(Platform::resources_dir(), "/games/ridgeline/content/resources");
    EXPECT_EQ(Platform::persistent_data_dir(), "");
    Platform::set_persistent_data_dir("/home/p/.local/share/ridgeline");
    EXPECT_EQ(Platform::persistent_data_dir(), "/home/p/.local/share/ridgeline");
}

// The files are written out of order, so the expected list proves the sorting: "com.a.meta" comes
// before "com.a.xml" because m sorts before x. Subfolders are left out, and a missing folder gives
// an empty list, not an exception.
TEST_F(PlatformTest, ListsStreamingAssetFilesSorted) {
    EXPECT_TRUE(Platform::list_streaming_assets().empty());  // no folder at all
    write_file(dir() / "streaming" / "com.b.xml", "b");
    write_file(dir() / "streaming" / "com.a.xml", "a");
    write_file(dir() / "streaming" / "com.a.meta", "m");
    fs::create_directories(dir() / "streaming" / "a-folder");
    Platform::set_content_dir(dir().string());
    EXPECT_EQ(Platform::list_streaming_assets(),
              (std::vector<std::string>{"com.a.meta", "com.a.xml", "com.b.xml"}));
    Platform::set_streaming_assets_dir((dir() / "missing").string());
    EXPECT_TRUE(Platform::list_streaming_assets().empty());
}

TEST_F(PlatformTest, TextResourcesPreferXmlThenTxt) {
    write_file(dir() / "resources" / "both.xml", "<xml/>");
    write_file(dir() / "resources" / "both.txt", "text");
    write_file(dir() / "resources" / "only.txt", "only text");
    // The extension has to be appended, not substituted: replacing ".game" would look for
    // com.example.xml and miss this file.
    write_file(dir() / "resources" / "com.example.game.xml", "<ids/>");
    // A folder that bears the preferred name must not count as a match, so the lookup goes on to
    // folder.txt.
    fs::create_directories(dir() / "resources" / "folder.xml");
    write_file(dir() / "resources" / "folder.txt", "beside a folder");
    Platform::set_content_dir(dir().string());
    EXPECT_EQ(Platform::load_text_resource("both"), "<xml/>");
    EXPECT_EQ(Platform::load_text_resource("only"), "only text");
    EXPECT_EQ(Platform::load_text_resource("com.example.game"), "<ids/>");
    EXPECT_EQ(Platform::load_text_resource("folder"), "beside a folder");
    EXPECT_EQ(Platform::load_text_resource("absent"), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlatformTest, ResourceNamesThatLeaveTheFolderAreRefused) {
    // These files exist where the bad names could lead, so a nullopt below comes from the refusal
    // and not from a file that isn't there. The log line tells the two apart as well, since an
    // absent resource logs nothing.
    write_file(dir() / "secret.xml", "outside");
    write_file(dir() / "resources" / "sub" / "inner.xml", "inner");
    write_file(dir() / "resources" / "ok.xml", "ok");
    Platform::set_content_dir(dir().string());
    const std::vector<std::string> names = {
        "../secret", "..", "sub/inner", "sub\\inner", "/etc/passwd", std::string("ok\0.x", 5), ""};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        log.clear();
        EXPECT_EQ(Platform::load_text_resource(name), std::nullopt);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("load_text_resource: refused", 0), 0u);
    }
}

}  // namespace
