#pragma once
// The cross-promotion icon, once for all five copies: MiniADdIconSlot<N> reads cross-promotion
// slot N, and each copy (MiniADdIcon_script .. MiniADdIcon5_script) derives from its own
// instantiation, so every copy has statics of its own, shared by its instances only.
//
// An icon takes its package URL once per process, downloads the main picture (the URL itself)
// and two more (icon base URL + file name + ".1.png" / ".2.png") into the persistent data
// folder, then shows the main picture alone or rotates the three with a fade.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"

namespace engine {
class HttpRequest;
}

namespace WexAdSdk {

/// True for a cache file name that stays in its folder: [A-Za-z0-9_][A-Za-z0-9._-]*.
bool is_plain_file_name(const std::string& name);

template <int Slot>
class MiniADdIconSlot : public engine::Component {
  public:
    static_assert(Slot >= 0 && Slot < 5, "five cross-promotion slots");

    // Per copy, per process.
    static inline std::string url;           // main picture (set on Android only)
    static inline std::string miniicon_url;  // store link (set on Android only)
    static inline std::string tempaddpackage;
    static inline bool checkurl = false;
    static inline bool miconok = false;
    static inline bool icon1ok = false;
    static inline bool icon2ok = false;
    static inline bool checkall = false;

    // Per instance.
    std::string quadmesh;  // mesh recipe used when the icon is drawn as a mesh
    engine::SpriteRef tempaddsprite;
    bool dontshow = false;
    std::string tempurl;
    bool checkshowadd = false;
    engine::Vec3 startpos{0.0f};
    engine::Vec3 currentpos{0.0f};
    int checkcount = 0;

    /// Opens miniicon_url; an empty or non-allowed link is logged and not opened.
    void OnMiniaddicon();
    /// Moves the object to (currentpos.x - 4, currentpos.y, 0).
    void setback();
    /// Moves the object to (currentpos.x + 4, currentpos.y, 0).
    void setforth();
    /// startpos = (currentpos.x, currentpos.y, 0).
    void onmove();
    /// Moves the object back to currentpos.
    void setoriginalpos();
    /// Text after the last "/" when the URL has both a "/" and a "."; else the whole URL.
    static std::string getFileName(const std::string& tempaddpackage);

    /// The background download of the three pictures into the cache.
    engine::Routine Temp_atbackend_GetAddPackage();
    /// Shows the main picture.
    engine::Routine GetAddPackage();
    /// The rotation: main picture, fade out, goblack.
    engine::Routine GetAddPackage0();
    engine::Routine goblack();
    /// Second picture, fade out, goblack2.
    engine::Routine GetAddPackage1();
    engine::Routine goblack2();
    /// Third picture, then GetAddPackage0 again.
    engine::Routine GetAddPackage2();
    /// Waits delay seconds of real time.
    engine::Routine WaitForRealSeconds(float delay);

    /// Back to the start-of-process statics of this copy (tests only).
    static void reset();

  protected:
    void on_create() override;
    void on_enable() override;
    void on_update() override;

    /// Registers the fields, statics and operations under the copy's own class T.
    template <class T>
    static void describe_slot(engine::TypeBuilder<T>& t);

  private:
    enum class Picture { Main, Second, Third };
    // Set when the package URL gives no plain cache file name: the copy then does nothing.
    static inline bool refused_ = false;
    static std::string cache_path(Picture p);
    static std::string source_url(Picture p);
    /// The cached picture decoded, or nullptr when it is not in the cache (or unreadable).
    static engine::TextureRef cached_picture(Picture p);
    /// Starts the GET of a picture's source.
    static std::shared_ptr<engine::HttpRequest> request(Picture p);
    /// A finished download: when it is a 2xx PNG it goes into the cache (a temporary file,
    /// then renamed) and its texture is returned; nullptr otherwise.
    static engine::TextureRef store_download(const engine::HttpRequest& www, Picture p);
    /// Fade of the ScreenFader on this object (called by name: the fader is a menu component).
    void fade(const char* op, float speed);
    /// Draws texture by the first display kind the object has.
    void draw(const engine::TextureRef& texture);
};

template <int Slot>
template <class T>
void MiniADdIconSlot<Slot>::describe_slot(engine::TypeBuilder<T>& t) {
    using B = MiniADdIconSlot<Slot>;
    t.static_field("url", &B::url);
    t.static_field("miniicon_url", &B::miniicon_url);
    t.static_field("tempaddpackage", &B::tempaddpackage);
    t.static_field("checkurl", &B::checkurl);
    t.static_field("miconok", &B::miconok);
    t.static_field("icon1ok", &B::icon1ok);
    t.static_field("icon2ok", &B::icon2ok);
    t.static_field("checkall", &B::checkall);
    t.field("quadmesh", static_cast<std::string T::*>(&B::quadmesh));
    t.field("dontshow", static_cast<bool T::*>(&B::dontshow));
    t.field("tempurl", static_cast<std::string T::*>(&B::tempurl));
    t.field("checkshowadd", static_cast<bool T::*>(&B::checkshowadd));
    t.field("startpos", static_cast<engine::Vec3 T::*>(&B::startpos));
    t.field("currentpos", static_cast<engine::Vec3 T::*>(&B::currentpos));
    t.field("checkcount", static_cast<int T::*>(&B::checkcount));
    t.op("OnMiniaddicon", static_cast<void (T::*)()>(&B::OnMiniaddicon));
    t.op("setback", static_cast<void (T::*)()>(&B::setback));
    t.op("setforth", static_cast<void (T::*)()>(&B::setforth));
    t.op("onmove", static_cast<void (T::*)()>(&B::onmove));
    t.op("setoriginalpos", static_cast<void (T::*)()>(&B::setoriginalpos));
}

extern template class MiniADdIconSlot<0>;
extern template class MiniADdIconSlot<1>;
extern template class MiniADdIconSlot<2>;
extern template class MiniADdIconSlot<3>;
extern template class MiniADdIconSlot<4>;

}  // namespace WexAdSdk
