// Cross-promotion icons (the five copies share one implementation), their picture cache and
// decoder, and the small mini-ad panel components.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "engine/ui/ui.hpp"
#include "game/ads/Healthbar_NativeAd.hpp"
#include "game/ads/MiniAd_Hide.hpp"
#include "game/ads/SlideShow.hpp"
#include "game/ads/picture_decoder.hpp"
#include "tests/game/ads/ads_fixture.hpp"

namespace {

using namespace ads_test;
using WexAdSdk::MiniADdIcon2_script;
using WexAdSdk::MiniADdIcon_script;
using WexAdSdk::QuorvaneAds;

// Stands in for the menus' image fader, which this test program does not link: it records the
// fades the rotation asks for.
class ScreenFader : public engine::Component {
    ENGINE_COMPONENT(ScreenFader)
  public:
    // The list is static so that a test can read it without holding the component. It outlives
    // each icon, which is why SetUp has to clear it before a test compares the whole list.
    static inline std::vector<std::string> calls;
    // std::to_string prints six decimals, so a speed of 0.8 is recorded as "black 0.800000", the
    // form the expectations compare against.
    void FadeToBlack(float speed) { calls.push_back("black " + std::to_string(speed)); }
    void FadeToClear(float speed) { calls.push_back("clear " + std::to_string(speed)); }
    // The class lives in an unnamed namespace, so the icon code cannot name the type. Registering
    // both fades under their method names gives it a way to reach them.
    static void describe(engine::TypeBuilder<ScreenFader>& t) {
        t.op("FadeToBlack", &ScreenFader::FadeToBlack);
        t.op("FadeToClear", &ScreenFader::FadeToClear);
    }
};
ENGINE_REGISTER_COMPONENT(ScreenFader)

// A w x h PNG of one colour (RGBA bytes).
std::string make_png(int w, int h, std::array<std::uint8_t, 4> rgba) {
    // The cast comes first so that the whole product is computed as std::size_t and not as int.
    // Each pixel takes four bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % 4];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and just stores the needed size, so the same call
    // is made twice: once to size the string and once to fill it.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets size to the bytes really written. Trimming to it keeps stray zero bytes
    // off the end of the picture.
    out.resize(size);
    return out;
}

const std::array<std::uint8_t, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255};

// Ties three names together: the package URL on the local server, the cached files named after its
// last segment, and the extra pictures served under /moreadicons. Tests put files or responses in
// place first, then fill a slot of arrpackages, create the icon and step frames.
class CrossPromotion : public AdsFixture {
  protected:
    // Two tests also call this by hand for each row of their tables, so it must leave a clean
    // state even when it runs again on a fixture already set up.
    void SetUp() override {
        AdsFixture::SetUp();
        ScreenFader::calls.clear();
        // The main picture is fetched just on Android, as the off-Android test below shows, so the
        // other tests need this switch on.
        engine::Platform::set_android(true);
        package = server.url("/pkg/com.promo.one");
    }

    // Puts a picture where an earlier download would have left it. The suffix is ".png" for the
    // main picture and ".1.png" or ".2.png" for the extras.
    void cache(const std::string& suffix, std::array<std::uint8_t, 4> color) {
        write_file(data_dir() + "/com.promo.one" + suffix, make_png(4, 4, color));
    }
    // The main picture is served under the bare package name, although its cached copy ends in
    // ".png".
    void serve_main(std::array<std::uint8_t, 4> c) {
        server.set("/pkg/com.promo.one", 200, make_png(4, 4, c));
    }
    void serve_extra(const std::string& suffix, std::array<std::uint8_t, 4> c) {
        server.set("/moreadicons/com.promo.one" + suffix, 200, make_png(4, 4, c));
    }
    // A displaying icon of slot 0 on an object with a screen image and a fader.
    MiniADdIcon_script& icon() {
        // The image and the fader go on before the script, so both are there whenever the script
        // looks for them.
        engine::Object& o = make_object("Icon");
        o.add_component<engine::Image>();
        o.add_component<ScreenFader>();
        return *o.add_component<MiniADdIcon_script>();
    }
    // Returns -1 in all four channels when the image is disabled or has no sprite, a value no real
    // pixel has. Otherwise one pixel is enough, since the test pictures have a single colour.
    static engine::Vec4 shown_colour(const MiniADdIcon_script& i) {
        const engine::Image* image = i.object().get_component<engine::Image>();
        if (!image->enabled() || !image->sprite) return engine::Vec4(-1.0f);
        return image->sprite->texture()->get_pixel(0, 0);
    }
    bool exists(const std::string& suffix) const {
        return std::filesystem::exists(data_dir() + "/com.promo.one" + suffix);
    }

    std::string package;
};

const engine::Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);

// With all three files on disk the icon needs no network. The flags are set after two frames, the
// main picture appears on the third, and the rotation then runs red, green, blue and back to red.
TEST_F(CrossPromotion, AllPicturesCachedStartTheRotationWithTheMainPicture) {
    cache(".png", kRed);
    cache(".1.png", kGreen);
    cache(".2.png", kBlue);
    QuorvaneAds::arrpackages[0] = package;
    MiniADdIcon_script& i = icon();
    EXPECT_FALSE(i.object().get_component<engine::Image>()->enabled());
    step(2);  // the URL is taken on the second frame
    EXPECT_EQ(MiniADdIcon_script::tempaddpackage, package);
    EXPECT_EQ(MiniADdIcon_script::miniicon_url, "market://details?id=com.promo.one");
    EXPECT_TRUE(MiniADdIcon_script::miconok && MiniADdIcon_script::icon1ok &&
                MiniADdIcon_script::icon2ok && MiniADdIcon_script::checkall);
    step();
    EXPECT_TRUE(i.dontshow);
    EXPECT_EQ(shown_colour(i), red);
    EXPECT_EQ(i.tempaddsprite->pixels_per_unit(), 128.0f);

    // Real time: the rotation goes on while the game is paused.
    engine::set_time_scale(0.0f);
    run_for(4.1f);
    // Comparing the whole list also proves that the fade back to clear has not been asked for yet
    // at 4.1 s.
    EXPECT_EQ(ScreenFader::calls, std::vector<std::string>{"black 0.800000"});
    EXPECT_TRUE(log.contains("gb0"));
    run_for(1.5f);
    EXPECT_TRUE(log.contains("gb1"));
    EXPECT_EQ(shown_colour(i), green);
    run_for(4.1f);
    EXPECT_EQ(shown_colour(i), blue);
    run_for(2.5f);
    EXPECT_EQ(shown_colour(i), red);
    // The picture has changed three times by now (red to green, green to blue, blue to red), yet
    // there are two pairs of fades, so one of the changes happens without its own pair.
    EXPECT_EQ(ScreenFader::calls, (std::vector<std::string>{"black 0.800000", "clear 1.500000",
                                                            "black 0.800000", "clear 1.500000"}));
    EXPECT_EQ(server.total_hits(), 0);
    // Other copies read their own slots and keep their own statics.
    EXPECT_FALSE(MiniADdIcon2_script::checkurl);
}

// A cached main picture is enough for checkall, even while icon1ok is still false. The missing
// extras are downloaded afterwards, but their arrival does not start a rotation on an icon that is
// already showing.
TEST_F(CrossPromotion, MainCachedSecondMissingShowsTheMainPictureAlone) {
    cache(".png", kRed);
    serve_extra(".1.png", kGreen);
    serve_extra(".2.png", kBlue);
    QuorvaneAds::arrpackages[0] = package;
    MiniADdIcon_script& i = icon();
    step(2);
    EXPECT_TRUE(MiniADdIcon_script::checkall);
    EXPECT_FALSE(MiniADdIcon_script::icon1ok);
    // The file checks below rely on this wait. Once icon2ok is set, both extras are expected on
    // disk.
    ASSERT_TRUE(run_until([] { return MiniADdIcon_script::icon2ok; }))
        << ::testing::PrintToString(log.lines()) << server.hits("/moreadicons/com.promo.one.1.png")
        << MiniADdIcon_script::icon1ok;
    EXPECT_TRUE(exists(".1.png"));
    EXPECT_TRUE(exists(".2.png"));
    // Six seconds is well past the roughly four at which a rotation would have logged "gb0", so
    // its absence means something.
    run_for(6.0f);
    EXPECT_EQ(shown_colour(i), red);
    EXPECT_FALSE(log.contains("gb0"));  // no rotation ...
    // ... until the icon is disabled and enabled again.
    i.object().set_active(false);
    i.object().set_active(true);
    step();
    run_for(4.1f);
    EXPECT_TRUE(log.contains("gb0"));
}

TEST_F(CrossPromotion, DownloadsAreCachedOnlyWhenTheyAre2xxPngs) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        bool cached;
    };
    // Each refused row fails for one reason: the 404 carries a valid PNG, the page comes with
    // status 200, and the wide picture is a valid PNG one pixel over the limit.
    const std::vector<Case> cases = {
        {"a PNG", 200, make_png(2, 2, kRed), true},
        {"a 404 with a PNG", 404, make_png(2, 2, kRed), false},
        {"not a picture", 200, "<html>site</html>", false},
        {"a picture over 4096 pixels wide", 200, make_png(4097, 1, kRed), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp once and will run TearDown once more after the loop, so both
        // must tolerate being called twice in a row.
        SetUp();
        server.set("/pkg/com.promo.one", c.status, c.body);
        QuorvaneAds::arrpackages[0] = package;
        icon();
        step(2);
        // Lets the request finish first. Without it the refused rows would pass merely because
        // nothing had arrived yet.
        settle();
        EXPECT_EQ(exists(".png"), c.cached);
        EXPECT_EQ(MiniADdIcon_script::miconok, c.cached);
        // The ".part" name must be gone after a refused download as well as after a stored one.
        EXPECT_FALSE(exists(".png.part"));
        TearDown();
    }
}

// The last path segment is taken when the text has both a "/" and a "."; if either is missing, the
// text comes back whole.
TEST_F(CrossPromotion, FileNamesOfPackageUrls) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"http://host/pics/com.promo.two.png", "com.promo.two.png"},
        {"com.promo.three", "com.promo.three"},                // no "/"
        {"http://host/pics/promo", "http://host/pics/promo"},  // no "."
        {"", ""},
    };
    for (const auto& [url, name] : table) EXPECT_EQ(MiniADdIcon_script::getFileName(url), name);

    QuorvaneAds::arrpackages[0] = "com.promo.three";
    icon();
    step(2);
    EXPECT_EQ(MiniADdIcon_script::miniicon_url, "market://details?id=com.promo.three");
}

// The rows cover a name made of dots, a leading dot, a backslash and a space. None may become a
// path in the data directory.
TEST_F(CrossPromotion, ANameThatIsNotAPlainFileNameSkipsTheCopy) {
    for (const char* bad :
         {"http://127.0.0.1:1/pics/..", "http://h/p/.hidden", "a\\b.png", "http://h/p/a b.png"}) {
        SCOPED_TRACE(bad);
        SetUp();
        QuorvaneAds::arrpackages[0] = bad;
        icon();
        step(5);
        // checkurl is set although the copy gives up, so the slot counts as handled and the
        // refusal is logged once, not in each of the five frames.
        EXPECT_TRUE(MiniADdIcon_script::checkurl);
        EXPECT_FALSE(MiniADdIcon_script::checkall);
        EXPECT_EQ(MiniADdIcon_script::miniicon_url, "");
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(data_dir()));
        EXPECT_EQ(engine::Http::instance().active_count(), 0u);
        TearDown();
    }
}

TEST_F(CrossPromotion, AnUnsetSlotIsPolledAndAnEmptyLinkIsNotOpened) {
    MiniADdIcon2_script& second = *make_object("Icon2").add_component<MiniADdIcon2_script>();
    // A filled slot is taken within two frames, so three frames show that an empty one is left
    // waiting.
    step(3);
    EXPECT_FALSE(MiniADdIcon2_script::checkurl);
    second.OnMiniaddicon();
    EXPECT_EQ(count_events("open_url"), 0);
    EXPECT_EQ(log.lines().size(), 1u);  // the refusal

    QuorvaneAds::arrpackages[1] = "com.promo.four";
    step(2);
    second.OnMiniaddicon();
    EXPECT_EQ(events.back(), "open_url market://details?id=com.promo.four");
}

TEST_F(CrossPromotion, OffAndroidTheMainFetchFailsAndNothingShows) {
    engine::Platform::set_android(false);
    serve_main(kRed);
    QuorvaneAds::arrpackages[0] = package;
    MiniADdIcon_script& i = icon();
    step(2);
    settle();
    EXPECT_EQ(MiniADdIcon_script::url, "");
    EXPECT_FALSE(MiniADdIcon_script::miconok);
    // The server would have answered with a red picture, so zero hits prove that no request was
    // sent.
    EXPECT_EQ(server.hits("/pkg/com.promo.one"), 0);
    EXPECT_EQ(shown_colour(i), engine::Vec4(-1.0f));
}

TEST_F(CrossPromotion, TheMovesUseTheCreationPosition) {
    engine::Object& o = make_object("Mover");
    o.set_position({10.0f, 2.0f, 7.0f});
    MiniADdIcon_script& i = *o.add_component<MiniADdIcon_script>();
    EXPECT_FALSE(i.checkshowadd);  // nothing to draw with
    i.setback();
    EXPECT_EQ(o.position(), engine::Vec3(6.0f, 2.0f, 0.0f));
    // The result is 10 + 4 = 14, not 6 + 4 = 10: both moves count from the creation position, not
    // from where the last move left the object. They also set z to 0.
    i.setforth();
    EXPECT_EQ(o.position(), engine::Vec3(14.0f, 2.0f, 0.0f));
    i.onmove();
    EXPECT_EQ(i.startpos, engine::Vec3(10.0f, 2.0f, 0.0f));
    // z returns to 7 although startpos now holds 0 there, so the original position is kept apart
    // from startpos.
    i.setoriginalpos();
    EXPECT_EQ(o.position(), engine::Vec3(10.0f, 2.0f, 7.0f));
}

TEST(PictureDecoder, DecodesBottomRowFirstAndRefusesBadInput) {
    // Top row red, bottom row blue.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 255, 255};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr));
    std::string bytes(size, '\0');
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, px.data(), 0, nullptr));
    bytes.resize(size);
    auto tex = WexAdSdk::decode_png_texture(bytes);
    ASSERT_NE(tex, nullptr);
    // PNG stores its top row first, while row 0 of the texture is the bottom one, so the decoder
    // has to flip the rows.
    EXPECT_EQ(tex->get_pixel(0, 0), blue);
    EXPECT_EQ(tex->get_pixel(0, 1), red);

    std::string error;
    // Half the bytes still begin with a valid PNG signature, so this fails on the truncated data
    // and not on the file type.
    EXPECT_FALSE(WexAdSdk::decode_png(bytes.substr(0, bytes.size() / 2), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WexAdSdk::decode_png("GIF89a....", &error));
    EXPECT_FALSE(WexAdSdk::decode_png(make_png(1, 4097, kRed), &error));
    EXPECT_NE(error.find("4096"), std::string::npos);
    // The limit is inclusive: 4096 passes and 4097 does not. The error argument may be left out.
    EXPECT_TRUE(WexAdSdk::decode_png(make_png(4096, 1, kRed)));
}

// --- panels ----------------------------------------------------------------------------------

class MiniAdPanels : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        reset_ad_statics();
    }
};

TEST_F(MiniAdPanels, SlideShowWrapsAndCountsEveryGuiPass) {
    load_scene_text(R"(
objects:
  - name: P0
  - name: P1
  - name: P2
  - name: Panel
  - name: Show
    components:
      - SlideShow: {miniAd: [P0, P1, P2], currentSlide: 2, changeTime: 1.0, MiniAdPanel: Panel}
)");
    auto active = [&](const char* n) { return rt().find_path(n)->active_self(); };
    EXPECT_FALSE(active("P0"));
    EXPECT_TRUE(active("P2"));
    // Two passes a frame: 0.25 s frames reach past 1 s in the third frame, not the fifth.
    step(2, 0.25f);
    // Two frames give 2 x 2 x 0.25 = 1.0 s, which equals changeTime but does not pass it. The
    // third reaches 1.5 s, and slide 2, being the last, wraps to 0.
    EXPECT_TRUE(active("P2"));
    step(1, 0.25f);
    EXPECT_TRUE(active("P0"));
    EXPECT_FALSE(active("P2"));
    EXPECT_EQ(rt().find_path("Show")->get_component<WexAdSdk::SlideShow>()->currentSlide, 0);
    rt().find_path("Show")->get_component<WexAdSdk::SlideShow>()->HideMiniAd();
    EXPECT_FALSE(active("Panel"));
}

TEST_F(MiniAdPanels, RadialFillRunsOnScaledTimeUnderBothNames) {
    load_scene_text(R"(
objects:
  - name: Ring
    components:
      - Image: {fill_amount: 0.7}
      - Healthbar_NativeAd: {circularSilder: Ring, time: 2.0}
  - name: RingKT
    components:
      - Image
      - Healthbar_NativeAd_KT: {circularSilder: RingKT, time: 2.0}
  - name: Instant
    components:
      - Image
      - Healthbar_NativeAd: {circularSilder: Instant, time: 0}
)");
    auto fill = [&](const char* n) {
        return rt().find_path(n)->get_component<engine::Image>()->fill_amount;
    };
    // The scene sets 0.7, so a zero here shows that the component resets the fill when it starts.
    EXPECT_EQ(fill("Ring"), 0.0f);
    engine::set_time_scale(0.3f);
    run_for(2.0f, 0.05f);
    // Two seconds at scale 0.3 are 0.6 s of game time, and 0.6 / 2.0 = 0.3. One frame adds 0.0075,
    // so the tolerance allows for about two frames.
    EXPECT_NEAR(fill("Ring"), 0.3f, 0.02f);
    EXPECT_NEAR(fill("RingKT"), 0.3f, 0.02f);
    EXPECT_EQ(fill("Instant"), 1.0f);  // no duration: full at once, no division by zero
    run_for(5.0f, 0.05f);
    // In all 7 s x 0.3 = 2.1 s have passed, more than the 2.0 s duration, and the fill stops at
    // exactly 1.
    EXPECT_EQ(fill("Ring"), 1.0f);
}

TEST_F(MiniAdPanels, CloseButtonWaitsForThePicture) {
    load_scene_text(R"(
objects:
  - name: Close
  - name: Panel
  - name: Picture
    components:
      - Image
      - MiniAd_Hide: {closebtn: Close, MiniADPanell: Panel}
)");
    EXPECT_FALSE(rt().find_path("Close")->active_self());
    auto* image = rt().find_path("Picture")->get_component<engine::Image>();
    // The sprite is a single black pixel: having one at all is what brings up the close button on
    // the next frame.
    image->sprite =
        engine::Sprite::create(engine::Texture2D::create(1, 1, {0, 0, 0, 255}), {0, 0, 1, 1});
    step();
    EXPECT_TRUE(rt().find_path("Close")->active_self());
    rt().find_path("Picture")->get_component<WexAdSdk::MiniAd_Hide>()->HideMiniAd();
    EXPECT_FALSE(rt().find_path("Picture")->active_self());
    EXPECT_FALSE(rt().find_path("Panel")->active_self());
}

}  // namespace
