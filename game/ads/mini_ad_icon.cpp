/*
 * Shows a cross-promotion icon for one of five slots. Each frame on_update polls the slot's
 * configured address until there is one, then starts a background routine that brings up to three
 * PNG pictures into the persistent data folder and raises a flag for each. Once checkall is set,
 * on_update starts either a single-picture display or an endless rotation of all three. The
 * address, the links and the flags are static, so instances of the same slot share them, and an
 * invisible instance can fill the cache for a visible one.
 */
#include "game/ads/mini_ad_icon.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/errors.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/mesh.hpp"
#include "game/ads/QuorvaneAds.hpp"
#include "game/ads/game_settings.hpp"
#include "game/ads/picture_decoder.hpp"
#include "game/gameplay/game_registry.hpp"

namespace WexAdSdk {
namespace {

using SlotGetter = QuorvaneAds::Text (*)();
// Indexed by the template argument Slot, so the order here decides which configured address each
// slot class reads.
constexpr SlotGetter kSlots[5] = {&QuorvaneAds::getaddsurlpackage, &QuorvaneAds::getaddsurlpackage2,
                                  &QuorvaneAds::getaddsurlpackage3,
                                  &QuorvaneAds::getaddsurlpackage4,
                                  &QuorvaneAds::getaddsurlpackage5};

// The error_code overload keeps file system errors from throwing; they count as "no file", as does
// the empty path that cache_path returns when there is no cache.
bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes next to the final name and renames, so an interrupted write never leaves a partial
// picture under the name the cache trusts.
bool write_atomically(const std::string& path, const std::string& bytes) {
    // The temporary file sits in the same folder as the target, so the rename stays within one
    // file system.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk shows up in the stream state tested next and
        // not after the rename.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Accepts ASCII letters, digits and underscores anywhere, and dots and hyphens from the second
// character on. "com.sample.game" passes; an empty name, "..", ".hidden" and anything with a
// slash, a space or a question mark are refused.
bool is_plain_file_name(const std::string& name) {
    auto allowed = [](char c, bool first) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || (!first && (c == '.' || c == '-'));
    };
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!allowed(name[i], i == 0)) return false;
    }
    return true;
}

// --- lifecycle ---------------------------------------------------------------------------------

template <int Slot>
void MiniADdIconSlot<Slot>::on_create() {
    // 1. The icon's place, and armed to show.
    currentpos = object().position();
    dontshow = false;
    checkshowadd = true;
    // 2. Nothing shows until a picture is drawn.
    engine::Image* image = get_component<engine::Image>();
    engine::SpriteRenderer* sprite_renderer = get_component<engine::SpriteRenderer>();
    if (image) image->set_enabled(false);
    if (sprite_renderer) sprite_renderer->set_enabled(false);
    // 3. An invisible instance only refreshes the cache.
    if (!image && !get_component<engine::MeshFilter>() && !sprite_renderer) {
        // Keeps on_update from ever starting a display here. If the address is not known yet, the
        // fetch is left to on_update, which starts it once the address arrives.
        checkshowadd = false;
        if (checkurl) start_routine(Temp_atbackend_GetAddPackage());
    }
    // 4. Counts the creations: a later enable may show the icon again.
    checkcount += 1;
}

template <int Slot>
void MiniADdIconSlot<Slot>::on_enable() {
    // Re-arms the display after the object was switched off and on. Without this, dontshow would
    // stay set from the first display and no new sequence would start.
    if (checkcount > 0) dontshow = false;
}

template <int Slot>
void MiniADdIconSlot<Slot>::on_update() {
    // The address step spans at least two frames: one stores the address in tempurl, a later one
    // uses it. While the configuration has no value for the slot, the getter is simply asked again
    // next frame.
    if (!checkurl) {
        if (tempurl.empty()) {
            tempurl = kSlots[Slot]().value_or("");
            return;
        }
        tempaddpackage = tempurl;
        // Set before the name check, so a refused name is logged once and not on each frame.
        checkurl = true;
        const std::string name = getFileName(tempaddpackage);
        if (!is_plain_file_name(name)) {
            // The name would become a path in the cache folder: this copy shows nothing.
            refused_ = true;
            engine::log_warning("cross-promotion icon skipped: \"" + name +
                                "\" is not a plain file name");
            return;
        }
        // On other platforms neither link is assigned here; the second and third pictures do not
        // depend on url, since source_url builds their addresses from the game settings.
        if (engine::Platform::is_android()) {
            url = tempaddpackage;
            miniicon_url = kStoreLinkPrefix + name;
        }
        start_routine(Temp_atbackend_GetAddPackage());
        return;
    }
    if (checkall && checkshowadd) {
        // Main picture alone gives a still icon, all three give the rotation. The flags are read
        // as they stand in this frame, so a cached main picture can start the still icon while the
        // second is still downloading; dontshow then holds off the rotation until it is cleared
        // again.
        if (miconok && !icon1ok && !icon2ok && !dontshow) {
            dontshow = true;
            start_routine(GetAddPackage());
        } else if (miconok && icon1ok && icon2ok && !dontshow) {
            dontshow = true;
            start_routine(GetAddPackage0());
        }
    }
}

// --- controls ------------------------------------------------------------------------------

template <int Slot>
void MiniADdIconSlot<Slot>::OnMiniaddicon() {
    // The platform refuses (and logs) an empty link or one of another scheme.
    engine::Platform::open_url(miniicon_url);
}

// The offset is taken from the position saved in on_create, so repeated calls do not add up: with
// a saved x of 10, setback gives 6 and setforth gives 14. Both put z to 0, whereas setoriginalpos
// restores the saved z too.
template <int Slot>
void MiniADdIconSlot<Slot>::setback() {
    object().set_position({currentpos.x - 4.0f, currentpos.y, 0.0f});
}

template <int Slot>
void MiniADdIconSlot<Slot>::setforth() {
    object().set_position({currentpos.x + 4.0f, currentpos.y, 0.0f});
}

template <int Slot>
void MiniADdIconSlot<Slot>::onmove() {
    // Only records a position; the object does not move.
    startpos = {currentpos.x, currentpos.y, 0.0f};
}

template <int Slot>
void MiniADdIconSlot<Slot>::setoriginalpos() {
    object().set_position(currentpos);
}

template <int Slot>
std::string MiniADdIconSlot<Slot>::getFileName(const std::string& tempaddpackage) {
    // Cuts at the last slash only when the text has both a slash and a dot:
    // "icons/com.sample.game" gives "com.sample.game", while a bare package name is returned
    // whole. A trailing slash gives an empty name, which is_plain_file_name refuses.
    if (tempaddpackage.find('/') != std::string::npos &&
        tempaddpackage.find('.') != std::string::npos) {
        return tempaddpackage.substr(tempaddpackage.find_last_of('/') + 1);
    }
    return tempaddpackage;
}

// --- pictures ----------------------------------------------------------------------------------

template <int Slot>
std::string MiniADdIconSlot<Slot>::cache_path(Picture p) {
    // No cache before the app has named its data folder (it would land in the file system root).
    const std::string dir = engine::Platform::persistent_data_dir();
    // The empty path reads as "not cached" in file_exists and makes store_download fail, so
    // callers need no check of their own.
    if (dir.empty() || refused_) return "";
    // The suffix is added to the full name: "com.sample.game" is cached as "com.sample.game.png",
    // "com.sample.game.1.png" and "com.sample.game.2.png".
    const char* suffix = p == Picture::Main ? ".png" : p == Picture::Second ? ".1.png" : ".2.png";
    return dir + "/" + getFileName(tempaddpackage) + suffix;
}

template <int Slot>
std::string MiniADdIconSlot<Slot>::source_url(Picture p) {
    if (p == Picture::Main) return url;
    return game_settings().icon_base_url + getFileName(tempaddpackage) +
           (p == Picture::Second ? ".1.png" : ".2.png");
}

template <int Slot>
engine::TextureRef MiniADdIconSlot<Slot>::cached_picture(Picture p) {
    const std::string path = cache_path(p);
    if (!file_exists(path)) return nullptr;
    const std::optional<std::string> bytes = read_file(path);
    // A cached file that no longer decodes gives null like a missing one, so the display routines
    // download it again and overwrite it.
    return bytes ? decode_png_texture(*bytes) : nullptr;
}

template <int Slot>
std::shared_ptr<engine::HttpRequest> MiniADdIconSlot<Slot>::request(Picture p) {
    return engine::Http::instance().get(source_url(p));
}

template <int Slot>
engine::TextureRef MiniADdIconSlot<Slot>::store_download(const engine::HttpRequest& www,
                                                         Picture p) {
    if (www.failed() || www.status() < 200 || www.status() >= 300) return nullptr;
    std::string why;
    // Decoded before it is written, so a body that is not a usable picture never enters the cache,
    // where later runs test only that the file exists.
    engine::TextureRef texture = decode_png_texture(www.body(), &why);
    if (!texture) {
        engine::log_warning("cross-promotion picture " + www.url() + " refused: " + why);
        return nullptr;
    }
    const std::string path = cache_path(p);
    // A picture that cannot be cached counts as failed even though it decoded; a display routine
    // that was waiting for it then deactivates the icon.
    if (path.empty() || !write_atomically(path, www.body())) {
        engine::log_warning("cross-promotion picture not cached: " +
                            (path.empty() ? std::string("no data folder") : path));
        return nullptr;
    }
    return texture;
}

template <int Slot>
void MiniADdIconSlot<Slot>::fade(const char* op, float speed) {
    // The fader is looked up and called by name, so it must sit on the same object; only the
    // rotation needs it, the still icon never gets here.
    engine::Component* fader = object().get_component("ScreenFader");
    if (!fader) engine::throw_missing_component("ScreenFader");
    engine::runtime().call_op(*fader, op, engine::OpArg{speed});
}

// Draws on the first target found, in the order mesh, image, sprite renderer. The texture must not
// be null, since its size is read at once. Image and sprite renderer are enabled here because
// on_create switched them off.
template <int Slot>
void MiniADdIconSlot<Slot>::draw(const engine::TextureRef& texture) {
    const engine::Vec4 whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height())};
    if (engine::MeshFilter* mesh = get_component<engine::MeshFilter>()) {
        mesh->mesh = quadmesh;
        engine::MeshRenderer* renderer = get_component<engine::MeshRenderer>();
        if (!renderer) engine::throw_missing_component(engine::MeshRenderer::kTypeName);
        renderer->texture = texture;
        renderer->shader = "Sprites/Default";
    } else if (engine::Image* image = get_component<engine::Image>()) {
        image->set_enabled(true);
        tempaddsprite = engine::Sprite::create(texture, whole, {0.5f, 0.5f}, 128.0f);
        image->sprite = tempaddsprite;
    } else if (engine::SpriteRenderer* sr = get_component<engine::SpriteRenderer>()) {
        sr->set_enabled(true);
        tempaddsprite = engine::Sprite::create(texture, whole, {0.5f, 0.5f}, 128.0f);
        sr->sprite = tempaddsprite;
    }
}

// The waits below are named locals of the routine, never temporaries of the co_await
// expression: this compiler destroys a lambda's captures twice when the lambda is built inside
// the awaited expression.
engine::detail::WaitAwaiter until_done(std::shared_ptr<engine::HttpRequest> www) {
    // The predicate holds its own reference to the request, which keeps it alive while the routine
    // is suspended.
    return engine::wait_until([www = std::move(www)] { return www->done(); });
}

// Fetches picture p into the cache, leaving whether it arrived in `ok`.
#define ICON_FETCH(p, ok)     \
    www = request(p);         \
    waiter = until_done(www); \
    co_await waiter;          \
    ok = store_download(*www, p) != nullptr

// The first part of each display sequence: a cached picture is drawn and the sequence goes on;
// one that had to be downloaded is drawn and the sequence ends there; a failed download
// deactivates the icon.
#define ICON_SHOW(p)                                \
    std::shared_ptr<engine::HttpRequest> www;       \
    engine::detail::WaitAwaiter waiter;             \
    engine::TextureRef picture = cached_picture(p); \
    if (picture) {                                  \
        draw(picture);                              \
    } else {                                        \
        www = request(p);                           \
        waiter = until_done(www);                   \
        co_await waiter;                            \
        picture = store_download(*www, p);          \
        if (!picture) {                             \
            object().set_active(false);             \
            co_return;                              \
        }                                           \
        draw(picture);                              \
        co_return;                                  \
    }

// Fills the cache in three steps, each skipped when its file exists, and raises the matching flag.
// On an empty cache step 1 fetches all three in a row, and steps 2 and 3 then just find the files.
// If the second picture fails in step 1, step 2 tries it once more; a failed main picture is not
// retried in this run, so miconok is not raised by it.
template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::Temp_atbackend_GetAddPackage() {
    // checkall stays unset by this run, so a refused name never leads to a display.
    if (refused_) co_return;
    bool ok = false;
    std::shared_ptr<engine::HttpRequest> www;
    engine::detail::WaitAwaiter waiter;
    // 1. The main picture: fetched (with the others after it) unless cached.
    if (!file_exists(cache_path(Picture::Main))) {
        ICON_FETCH(Picture::Main, ok);
        if (ok) {
            miconok = true;
            ICON_FETCH(Picture::Second, ok);
            if (ok) {
                icon1ok = true;
                ICON_FETCH(Picture::Third, ok);
                if (ok) icon2ok = true;
                checkall = true;
            }
        }
    } else {
        miconok = true;
        // Set before the other two are looked at, so a cached main picture can be shown without
        // waiting for their downloads.
        checkall = true;
    }
    // 2. The second picture: fetched (with the third after it) unless cached.
    if (!file_exists(cache_path(Picture::Second))) {
        ICON_FETCH(Picture::Second, ok);
        if (ok) {
            icon1ok = true;
            ICON_FETCH(Picture::Third, ok);
            if (ok) icon2ok = true;
            checkall = true;
        }
    } else {
        icon1ok = true;
    }
    // 3. The third picture: fetched unless cached.
    if (file_exists(cache_path(Picture::Third))) {
        icon2ok = true;
        checkall = true;
        // With everything cached the routine reaches this point without a single wait.
        co_return;
    }
    ICON_FETCH(Picture::Third, ok);
    if (ok) icon2ok = true;
    // Set even when the last fetch failed, so on_update can show what did arrive.
    checkall = true;
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::GetAddPackage() {
    // The macro declares its locals in the routine's own scope, so it can be used only once per
    // routine.
    ICON_SHOW(Picture::Main);
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::GetAddPackage0() {
    ICON_SHOW(Picture::Main);
    co_await engine::wait_real_seconds(4.0f);
    fade("FadeToBlack", 0.8f);
    start_routine(goblack());
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::goblack() {
    engine::debug_log("gb0");
    co_await engine::wait_real_seconds(1.5f);
    engine::debug_log("gb1");
    start_routine(GetAddPackage1());
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::GetAddPackage1() {
    // Fading back in starts before the picture is swapped; with a cached picture the swap follows
    // without a wait in between.
    fade("FadeToClear", 1.5f);
    ICON_SHOW(Picture::Second);
    co_await engine::wait_real_seconds(2.5f);
    fade("FadeToBlack", 0.8f);
    start_routine(goblack2());
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::goblack2() {
    co_await engine::wait_real_seconds(1.5f);
    start_routine(GetAddPackage2());
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::GetAddPackage2() {
    fade("FadeToClear", 1.5f);
    ICON_SHOW(Picture::Third);
    co_await engine::wait_real_seconds(2.5f);
    // No fade to black here: the main picture replaces the third directly.
    start_routine(GetAddPackage0());
}

template <int Slot>
engine::Routine MiniADdIconSlot<Slot>::WaitForRealSeconds(float delay) {
    co_await engine::wait_real_seconds(delay);
}

#undef ICON_SHOW
#undef ICON_FETCH

// Clears what the instances of this slot share, so the address step and the picture flags start
// over; files already in the cache folder stay.
template <int Slot>
void MiniADdIconSlot<Slot>::reset() {
    url.clear();
    miniicon_url.clear();
    tempaddpackage.clear();
    checkurl = miconok = icon1ok = icon2ok = checkall = false;
    refused_ = false;
}

// The member bodies live in this source file, so each slot class must be instantiated here for
// other files to link against it. A further slot would also need an entry in kSlots.
template class MiniADdIconSlot<0>;
template class MiniADdIconSlot<1>;
template class MiniADdIconSlot<2>;
template class MiniADdIconSlot<3>;
template class MiniADdIconSlot<4>;

}  // namespace WexAdSdk
