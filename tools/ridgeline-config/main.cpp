// ridgeline-config: produces and checks the ad configuration documents.
//   encrypt IN OUT     plain document -> shipped (encrypted) copy
//   decrypt IN OUT     shipped copy -> plain document
//   scramble ID        identifier -> the scrambled form the documents carry
//   unscramble ID      the inverse (the same operation)
//   check DOC          what each reader would set from DOC, or where it stops
// The pass phrase comes from the settings file or --pass-phrase-file and is never printed.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/install/build_info.hpp"
#include "app/install/install_layout.hpp"
#include "engine/core/file_read.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/StringCipher.hpp"
#include "game/ads/UtilsWexSdk.hpp"
#include "game/ads/startup_reader.hpp"

namespace {

using namespace WexAdSdk;

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only a regular file is read: a folder would read as an empty document, a FIFO would wait
// for a writer, a device would never end.
std::string read_file(const std::string& path) {
    engine::FileRead file = engine::read_regular_file(path);
    if (!file.ok) throw ToolError("cannot read " + path + ": " + file.error);
    return std::move(file.bytes);
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw ToolError("cannot write " + path);
}

// The settings file defaults to the game's own: installed beside this tool, or the source tree's
// when the tool runs from its build folder.
std::string default_settings_file() {
    const std::string content =
        app::find_content_dir(app::content_search(RIDGELINE_INSTALLED_CONTENT));
    return content.empty() ? "content/config/settings.yaml" : content + "/config/settings.yaml";
}

struct PassSource {
    std::string settings = default_settings_file();
    std::string pass_file;

    std::string load() const {
        if (pass_file.empty()) {
            AdIDs::load_settings(settings);
            return AdIDs::Cipher_Passwords;
        }
        std::string phrase = read_file(pass_file);
        while (!phrase.empty() && (phrase.back() == '\n' || phrase.back() == '\r'))
            phrase.pop_back();
        if (!AdIDs::is_valid_pass_phrase(phrase)) {
            throw ToolError(pass_file + ": the pass phrase must be 16 ASCII letters and digits");
        }
        return phrase;
    }
};

std::string show(const std::optional<std::string>& v) {
    return v ? '"' + *v + '"' : "(unset)";
}
std::string show(const std::string& v) {
    return '"' + v + '"';
}

void print_record(std::ostream& out) {
#define FIELD(name) out << "  AdIDs." #name " = " << show(AdIDs::name) << "\n"
    FIELD(AdmobBannerID);
    FIELD(AdmobInterID);
    FIELD(LeadboltAppTrackerID);
    FIELD(HeyZapPublisherKey);
    FIELD(GoogleAnalyticsID);
    FIELD(UnityAdID);
    FIELD(StartAppID);
    FIELD(ShowNewVersionDialog);
    FIELD(ShowMiniAdIconOnGameStart);
    FIELD(LoadingWaitTimeOnGameStart);
    FIELD(ForceDownloadNewGameOnCancelButtonClick);
    FIELD(EnableDelayForbuttonsOnDialogs);
    FIELD(EnableDelayForLevelSelectionLoadingPanel);
    FIELD(ShowBigBannerOnGameStart);
    FIELD(ShowBigBannerOnMainMenu);
    FIELD(AdMobAppID);
    FIELD(_bannerAdUnitId);
    FIELD(_bannerAdUnit2Id);
    FIELD(_BigBannerAdUnitId);
    FIELD(_interstitialOnSelectionId);
    FIELD(_interstitialOnGpEndId);
    FIELD(_interstitialOnExit);
    FIELD(_VideoOnRewardId);
    FIELD(_NativeAdID);
    FIELD(_AdcolonyAppID_Android);
    FIELD(_AdcolonyBannerID);
    FIELD(_AdcolonyInterstitialID);
    FIELD(_AdcolonyRewardedVideoID);
    FIELD(_LevelSelectionId);
    FIELD(_ModeSelectionId);
    FIELD(_SingleVSMultiplayerId);
    FIELD(_SnapAndroidAppID);
#undef FIELD
}

void fresh_state() {
    // The pass phrase is not part of what a reader sets; keep it out of the printed record.
    AdIDs::reset();
    QuorvaneAds::reset();
    UtilsWexSdk::reset();
    engine::set_store(engine::make_memory_store());
}

// Things that make the start-up screen misbehave although the document parses.
int warn_about_startup(std::ostream& out) {
    int warnings = 0;
    auto warn = [&](const std::string& text) {
        out << "warning: " << text << "\n";
        ++warnings;
    };
    if (AdIDs::LoadingWaitTimeOnGameStart) {
        auto wait = parse_loading_wait_time(*AdIDs::LoadingWaitTimeOnGameStart);
        if (!wait) {
            warn("\"LoadingWaitTimeOnGameStart\" is not a number: " +
                 show(AdIDs::LoadingWaitTimeOnGameStart));
        } else if (*wait >= 31) {
            warn(
                "\"LoadingWaitTimeOnGameStart\" is 31 s or more: the start-up ad screen gives up "
                "at 31 s before the wait ends");
        }
    }
    for (auto [name, field] :
         {std::pair{"ShowMiniAdIconOnGameStart", &AdIDs::ShowMiniAdIconOnGameStart},
          std::pair{"ShowBigBannerOnGameStart", &AdIDs::ShowBigBannerOnGameStart}}) {
        if (!*field) {
            warn(std::string("\"") + name +
                 "\" is missing: the start-up screen would never request banner 1");
        }
    }
    return warnings;
}

int check(const std::string& path, bool encrypted, const PassSource& pass) {
    std::string text = read_file(path);
    if (encrypted) text = StringCipher::Decrypt(text, pass.load());
    bool ok = true;

    fresh_state();
    std::string url;
    std::cout << "start-up reader:\n";
    try {
        parse_startup_document(text, url);
        std::cout << "  reads every entry\n";
    } catch (const ConfigDocumentError& e) {
        std::cout << "  FAILS: " << e.what() << "\n";
        ok = false;
    }
    std::cout << "  GameStartScript.xmlURL = " << show(url) << "\n";
    print_record(std::cout);
    warn_about_startup(std::cout);

    fresh_state();
    std::cout << "SDK reader:\n";
    try {
        QuorvaneAds::temp_parsingxml(text);
        std::cout << "  reads every entry\n";
    } catch (const ConfigDocumentError& e) {
        std::cout << "  FAILS: " << e.what() << "\n";
        ok = false;
    }
    std::cout << "  QuorvaneAds.xmlURL = " << show(QuorvaneAds::xmlURL) << "\n"
              << "  QuorvaneAds.isBackFilledEnabled = "
              << (QuorvaneAds::isBackFilledEnabled ? "true" : "false") << "\n"
              << "  QuorvaneAds.CrossPromoPackages = " << show(QuorvaneAds::CrossPromoPackages)
              << "\n";
    for (int i = 0; i < 5; ++i) {
        std::cout << "  cross-promotion slot " << i << " = "
                  << show(QuorvaneAds::arrpackages[static_cast<std::size_t>(i)]) << "\n";
    }
    print_record(std::cout);
    for (const char* key : {"StartAppID"}) {
        std::cout << "  store " << key << " = "
                  << (engine::store().has_key(key) ? show(engine::store().get_string(key))
                                                   : "(not written)")
                  << "\n";
    }
    for (const char* key :
         {"EnableDelayForbuttonsOnDialogs", "EnableDelayForLevelSelectionLoadingPanel"}) {
        std::cout << "  store " << key << " = "
                  << (engine::store().has_key(key) ? std::to_string(engine::store().get_int(key))
                                                   : "(not written)")
                  << "\n";
    }
    return ok ? 0 : 1;
}

std::string scramble(const std::string& id) {
    const std::string out = QuorvaneAds::decryptID(id);
    if (out.empty()) throw ToolError("an identifier needs at least 5 characters");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Produces and checks Ridgeline's ad configuration documents."};
    app.set_version_flag("--version", app::version_line("ridgeline-config"));
    app.require_subcommand(1);
    PassSource pass;
    auto add_pass_options = [&](CLI::App* cmd) {
        cmd->add_option("--settings", pass.settings, "settings file holding cipher_pass_phrase")
            ->capture_default_str();
        cmd->add_option("--pass-phrase-file", pass.pass_file,
                        "file holding the pass phrase instead");
    };

    std::string in, out, id;
    bool encrypted = false;
    auto* enc = app.add_subcommand("encrypt", "plain document IN -> shipped copy OUT");
    enc->add_option("IN", in)->required();
    enc->add_option("OUT", out)->required();
    add_pass_options(enc);
    auto* dec = app.add_subcommand("decrypt", "shipped copy IN -> plain document OUT");
    dec->add_option("IN", in)->required();
    dec->add_option("OUT", out)->required();
    add_pass_options(dec);
    auto* scr = app.add_subcommand("scramble", "print the scrambled form of an identifier");
    scr->add_option("ID", id)->required();
    auto* uns = app.add_subcommand("unscramble", "print the identifier of a scrambled value");
    uns->add_option("ID", id)->required();
    auto* chk = app.add_subcommand("check", "show what each reader sets from DOC");
    chk->add_option("DOC", in)->required();
    chk->add_flag("--encrypted", encrypted, "DOC is a shipped (encrypted) copy");
    add_pass_options(chk);

    CLI11_PARSE(app, argc, argv);
    try {
        if (*enc) write_file(out, StringCipher::Encrypt(read_file(in), pass.load()));
        if (*dec) write_file(out, StringCipher::Decrypt(read_file(in), pass.load()));
        if (*scr || *uns) std::cout << scramble(id) << "\n";
        if (*chk) return check(in, encrypted, pass);
    } catch (const std::exception& e) {
        std::cerr << "ridgeline-config: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
