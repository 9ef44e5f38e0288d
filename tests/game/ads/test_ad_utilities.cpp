// The identifier scramble, the wait-time parse and the build setting of the pass phrase.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/log.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/startup_reader.hpp"

namespace {

using namespace WexAdSdk;

// The first character stays and each following pair is swapped: abcdefg is a, bc, de, fg and
// becomes a, cb, ed, gf. In abcdef the f has no partner and stays. Fewer than five characters give
// an empty text, counted in characters and not bytes.
TEST(DecryptID, ScramblesCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"abcd", ""},
        {"abcde", "acbed"},
        {"abcdef", "acbedf"},
        {"abcdefg", "acbedgf"},
        {"äöüßé", "äüöéß"},  // five characters in ten bytes
        {"äöüß", ""},        // four characters, eight bytes: still too short
        {"a🦌b🐗c", "ab🦌c🐗"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(QuorvaneAds::decryptID(in), out) << in;
}

// Swapping the same pairs twice restores the text. The fixed seed repeats the same 200 inputs on
// each run, the length of 5 to 24 stays above the short limit, and the alphabet mixes characters
// of one to four bytes.
TEST(DecryptID, IsItsOwnInverse) {
    std::mt19937 rng(5);
    const std::string alphabet[] = {"a", "b", "Z", "0", "-", "é", "ß", "雪", "🦌"};
    for (int i = 0; i < 200; ++i) {
        std::string s;
        const int n = 5 + static_cast<int>(rng() % 20);
        for (int k = 0; k < n; ++k) s += alphabet[rng() % std::size(alphabet)];
        EXPECT_EQ(QuorvaneAds::decryptID(QuorvaneAds::decryptID(s)), s) << s;
    }
}

// The debug switch is static, so it is reset before the test and again after it, or later tests
// would log.
TEST(DecryptID, ShortValueLogsOnlyWithDebugOn) {
    UtilsWexSdk::reset();
    engine::LogCapture log;
    QuorvaneAds::decryptID("abc");
    EXPECT_TRUE(log.lines().empty());
    UtilsWexSdk::isDebugOn = true;
    QuorvaneAds::decryptID("abc");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Unable to Decrypt ID. Please verify the Encrypted IDs."});
    UtilsWexSdk::reset();
}

// Spaces, units and a decimal comma make the whole text fail rather than being cut off. The range
// is not judged: 0 and -1 are accepted.
TEST(LoadingWaitTime, WholeTextMustBeANumber) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3", 3.0},           {"2.5", 2.5},          {"31", 31.0},         {"0", 0.0},
        {"-1", -1.0},         {"", std::nullopt},    {" 3", std::nullopt}, {"3 ", std::nullopt},
        {"3s", std::nullopt}, {"2,5", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_loading_wait_time(text), value) << '"' << text << '"';
}

class PassPhraseSetting : public ::testing::Test {
  protected:
    // The phrase is static and would otherwise carry over into the next test.
    void TearDown() override { AdIDs::reset(); }
    std::string write(const std::string& body) {
        const std::string path = std::string(RIDGELINE_BINARY_DIR) + "/test_game_ads_settings.yaml";
        std::ofstream(path) << body;
        return path;
    }
};

TEST_F(PassPhraseSetting, ShippedSettingsHoldAValidPhrase) {
    AdIDs::load_settings(std::string(RIDGELINE_SOURCE_DIR) + "/content/config/settings.yaml");
    EXPECT_TRUE(AdIDs::is_valid_pass_phrase(AdIDs::Cipher_Passwords));
    AdIDs::reset();
    EXPECT_TRUE(AdIDs::Cipher_Passwords.empty());
}

// The refused phrases have 9 characters, 17 characters, 16 with a hyphen, and 15 characters that
// take 16 bytes because of the é, so counting bytes is not enough. The error text must not contain
// the phrase.
TEST_F(PassPhraseSetting, BadPhrasesAreRefusedWithoutEchoingThem) {
    for (const char* phrase :
         {"Short1234", "abcdefghijklmnopq", "abcdefgh-jklmnop", "abcdéfghijklmno"}) {
        const std::string path = write(std::string("cipher_pass_phrase: \"") + phrase + "\"\n");
        try {
            AdIDs::load_settings(path);
            ADD_FAILURE() << "accepted " << phrase;
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()).find(phrase), std::string::npos);
        }
        // A refused load leaves no phrase behind.
        EXPECT_TRUE(AdIDs::Cipher_Passwords.empty());
    }
    // A missing key, a list in place of a text and a missing file all raise the same error type.
    EXPECT_THROW(AdIDs::load_settings(write("app_name: x\n")), SettingsError);
    EXPECT_THROW(AdIDs::load_settings(write("cipher_pass_phrase: [a, b]\n")), SettingsError);
    EXPECT_THROW(AdIDs::load_settings(std::string(RIDGELINE_BINARY_DIR) + "/no-such.yaml"),
                 SettingsError);
    AdIDs::load_settings(write("cipher_pass_phrase: Ab7rDs7oNy9vSf7w\n"));
    EXPECT_EQ(AdIDs::Cipher_Passwords, "Ab7rDs7oNy9vSf7w");
}

}  // namespace
