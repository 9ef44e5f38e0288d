// Drawing the interface from the layout (ImGui draw lists), and the fonts it draws with.
#include "frontend/ui_overlay.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/focus.hpp"
#include "frontend/objective_marker_view.hpp"
#include "kit/third_person_camera.hpp"

namespace frontend {

using engine::Vec2;
using engine::Vec4;

namespace {

/// Pixel sizes of the placeholders' labels (drawn by the front-end, baked like the texts).
float banner_label_px(const engine::LayoutBanner& b) {
    return std::max(1.0f, std::round(std::min(18.0f, b.rect.w * 0.4f)));
}
constexpr float kFullScreenLabelPx = 32.0f;

}  // namespace

// --- fonts ----------------------------------------------------------------------------------

struct UiOverlay::Fonts {
    std::vector<ImWchar> ranges;
    std::map<int, ImFont*> by_px;
    float height = -1.0f;  // window height the sizes were baked for

    Fonts() {
        for (char32_t r : engine::ui_font_ranges()) ranges.push_back(static_cast<ImWchar>(r));
    }

    /// The font baked at px, else the nearest one (drawn scaled).
    ImFont* at(float px) const {
        if (by_px.empty()) return ImGui::GetFont();
        auto it = by_px.lower_bound(static_cast<int>(px));
        if (it == by_px.end()) --it;
        return it->second;
    }

    void rebuild(const std::set<int>& sizes) {
        ImGuiIO& io = ImGui::GetIO();
        io.Fonts->Clear();
        by_px.clear();
        const engine::UiFont& font = engine::UiFont::get();
        for (int px : sizes) {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;  // the bytes stay with engine::UiFont
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            cfg.GlyphRanges = ranges.data();
            ImFont* f = nullptr;
            if (font.loaded()) {
                // ImGui reads the bytes only; the const_cast is for its signature.
                void* data = const_cast<unsigned char*>(font.data().data());
                f = io.Fonts->AddFontFromMemoryTTF(data, static_cast<int>(font.data().size()),
                                                   static_cast<float>(px), &cfg);
            } else {
                cfg.SizePixels = static_cast<float>(px);
                f = io.Fonts->AddFontDefault(&cfg);
            }
            by_px[px] = f;
        }
        if (sizes.empty()) io.Fonts->AddFontDefault();
        io.Fonts->Build();
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
};

void UiOverlay::prepare_fonts(const engine::UiLayout& layout) {
    std::set<int> wanted;
    for (const engine::LayoutItem& item : layout.items())
        if (!item.text.lines.empty()) wanted.insert(static_cast<int>(item.text.px));
    for (const engine::LayoutBanner& b : layout.banners())
        wanted.insert(static_cast<int>(banner_label_px(b)));
    if (layout.full_screen_ad()) wanted.insert(static_cast<int>(kFullScreenLabelPx));

    std::set<int> have;
    for (auto& [px, f] : fonts_->by_px) have.insert(px);
    const bool resized = fonts_->height != layout.screen().y;
    const bool missing = !std::includes(have.begin(), have.end(), wanted.begin(), wanted.end());
    if (!resized && !missing && !have.empty()) return;
    // A new window height bakes only what it needs; new sizes at one height are added to the
    // ones baked already, so screens that alternate do not rebake every time.
    std::set<int> sizes = wanted;
    if (!resized) sizes.insert(have.begin(), have.end());
    fonts_->height = layout.screen().y;
    fonts_->rebuild(sizes);
}

// --- textures -------------------------------------------------------------------------------

struct UiOverlay::Textures {
    struct Entry {
        std::weak_ptr<engine::Texture2D> source;
        GLuint id = 0;
    };
    std::map<const engine::Texture2D*, Entry> entries;

    ImTextureID get(const engine::TextureRef& t) {
        auto it = entries.find(t.get());
        if (it != entries.end() && it->second.source.lock() != t) {
            glDeleteTextures(1, &it->second.id);
            entries.erase(it);
            it = entries.end();
        }
        if (it == entries.end()) {
            Entry e;
            e.source = t;
            glGenTextures(1, &e.id);
            glBindTexture(GL_TEXTURE_2D, e.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t->pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            it = entries.emplace(t.get(), e).first;
        }
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(it->second.id));
    }
    ~Textures() {
        for (auto& [k, e] : entries) glDeleteTextures(1, &e.id);
    }
};

UiOverlay::UiOverlay()
    : textures_(std::make_unique<Textures>()), fonts_(std::make_unique<Fonts>()) {}
UiOverlay::~UiOverlay() = default;

// --- drawing --------------------------------------------------------------------------------

namespace {

ImU32 colour(Vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
               std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

/// Texture coordinates of a sprite: u0,v0 at the rect's top-left, u1,v1 at its bottom-right
/// (texture row 0 is the bottom row, and the GL upload keeps it there).
struct Uv {
    ImVec2 top_left, bottom_right;
};

Uv sprite_uv(const engine::Sprite& s) {
    const float tw = static_cast<float>(std::max(s.texture()->width(), 1));
    const float th = static_cast<float>(std::max(s.texture()->height(), 1));
    const Vec4 r = s.rect();
    return {ImVec2(r.x / tw, (r.y + r.w) / th), ImVec2((r.x + r.z) / tw, r.y / th)};
}

ImVec2 lerp_uv(const Uv& uv, float fx, float fy) {
    return ImVec2(uv.top_left.x + (uv.bottom_right.x - uv.top_left.x) * fx,
                  uv.top_left.y + (uv.bottom_right.y - uv.top_left.y) * fy);
}

/// A pie of the rect from 12 o'clock clockwise over fill (0..1) of the full turn.
void radial(ImDrawList* dl, ImTextureID tex, Vec4 r, const Uv& uv, float fill, ImU32 col) {
    constexpr int kSegments = 64;
    const int n = std::max(1, static_cast<int>(std::ceil(kSegments * fill)));
    const ImVec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    auto boundary = [&](float t) {
        const float a = t * 6.2831853f;
        const float dx = std::sin(a), dy = -std::cos(a);
        // Where the ray from the centre leaves the rect.
        const float sx = std::abs(dx) > 1e-6f ? (r.z * 0.5f) / std::abs(dx) : 1e9f;
        const float sy = std::abs(dy) > 1e-6f ? (r.w * 0.5f) / std::abs(dy) : 1e9f;
        const float s = std::min(sx, sy);
        return ImVec2(centre.x + dx * s, centre.y + dy * s);
    };
    dl->PushTextureID(tex);
    dl->PrimReserve(n * 3, n * 3);
    for (int i = 0; i < n; ++i) {
        const float t0 = fill * static_cast<float>(i) / static_cast<float>(n);
        const float t1 = fill * static_cast<float>(i + 1) / static_cast<float>(n);
        for (ImVec2 p : {centre, boundary(t0), boundary(t1)}) {
            const ImVec2 tc = lerp_uv(uv, (p.x - r.x) / r.z, (p.y - r.y) / r.w);
            dl->PrimVtx(p, tc, col);
        }
    }
    dl->PopTextureID();
}

/// How far below and right of a text its shadow lies: light texts get one, in proportion to
/// their size (at least a pixel), so they read over a bright sky as over a dark panel; dark
/// texts get none (0).
float shadow_offset(Vec4 c, float px) {
    const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    if (luminance < 0.5f || c.a <= 0.0f) return 0.0f;
    return std::max(1.0f, std::round(px / 18.0f));
}

}  // namespace

void UiOverlay::draw(const engine::UiLayout& layout, std::optional<engine::Vec2> pointer) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ImGuiIO& io = ImGui::GetIO();
    const ImTextureID white_tex = io.Fonts->TexID;
    const ImVec2 white_uv = io.Fonts->TexUvWhitePixel;
    const Vec2 screen = layout.screen();
    // The objective's marker lies in the view, under the interface.
    const float marker_px = std::round(18.0f * screen.y / 720.0f);
    draw_objective_marker(dl, screen, fonts_->at(marker_px), marker_px);
    for (const engine::LayoutItem& item : layout.items()) {
        const Vec4 r = item.rect;
        if (auto* img = dynamic_cast<engine::Image*>(item.element)) {
            if (r.z <= 0.0f || r.w <= 0.0f) continue;
            ImTextureID tex = white_tex;
            Uv uv{white_uv, white_uv};
            Vec4 box = r;
            if (img->sprite && img->sprite->texture()) {
                tex = textures_->get(img->sprite->texture());
                uv = sprite_uv(*img->sprite);
                if (img->preserve_aspect) {
                    const Vec2 s = img->sprite->size();
                    const float k = std::min(r.z / std::max(s.x, 1.0f), r.w / std::max(s.y, 1.0f));
                    box = Vec4(r.x + (r.z - s.x * k) * 0.5f, r.y + (r.w - s.y * k) * 0.5f, s.x * k,
                               s.y * k);
                }
            }
            if (box != r && img->surround_color.a > 0.0f) {
                // Beside the picture: above and below it, then left and right of it.
                const ImU32 around = colour(img->surround_color);
                const ImVec2 r0(r.x, r.y), r1(r.x + r.z, r.y + r.w);
                const ImVec2 b0(box.x, box.y), b1(box.x + box.z, box.y + box.w);
                dl->AddRectFilled(r0, ImVec2(r1.x, b0.y), around);
                dl->AddRectFilled(ImVec2(r0.x, b1.y), r1, around);
                dl->AddRectFilled(ImVec2(r0.x, b0.y), ImVec2(b0.x, b1.y), around);
                dl->AddRectFilled(ImVec2(b1.x, b0.y), ImVec2(r1.x, b1.y), around);
            }
            const ImU32 col = colour(img->color);
            const float fill = std::clamp(img->fill_amount, 0.0f, 1.0f);
            if (img->fill_method == engine::FillMethod::Radial) {
                if (fill > 0.0f) radial(dl, tex, box, uv, fill, col);
            } else if (img->fill_method == engine::FillMethod::Horizontal) {
                if (fill > 0.0f)
                    dl->AddImage(tex, ImVec2(box.x, box.y),
                                 ImVec2(box.x + box.z * fill, box.y + box.w), uv.top_left,
                                 lerp_uv(uv, fill, 1.0f), col);
            } else {
                dl->AddImage(tex, ImVec2(box.x, box.y), ImVec2(box.x + box.z, box.y + box.w),
                             uv.top_left, uv.bottom_right, col);
            }
        } else if (auto* text = dynamic_cast<engine::Text*>(item.element)) {
            const engine::TextBlock& b = item.text;
            ImFont* font = fonts_->at(b.px);
            const Vec4 box = item.text_box;
            for (std::size_t i = 0; i < b.lines.size(); ++i) {
                const engine::TextLine& line = b.lines[i];
                float x = box.x;
                if (text->alignment == engine::TextAlignment::Center)
                    x += (box.z - line.width) * 0.5f;
                if (text->alignment == engine::TextAlignment::Right) x += box.z - line.width;
                const char* s = text->text.c_str();
                const ImVec2 at(std::round(x), box.y + b.px * static_cast<float>(i));
                if (const float d = shadow_offset(text->color, b.px); d > 0.0f) {
                    // A dark rim all round, then a drop shadow below and right.
                    const ImU32 rim = IM_COL32(0, 0, 0, static_cast<int>(110.0f * text->color.a));
                    for (const ImVec2 o :
                         {ImVec2(-1, 0), ImVec2(1, 0), ImVec2(0, -1), ImVec2(0, 1)})
                        dl->AddText(font, b.px, ImVec2(at.x + o.x, at.y + o.y), rim, s + line.begin,
                                    s + line.end);
                    dl->AddText(font, b.px, ImVec2(at.x + d, at.y + d),
                                IM_COL32(0, 0, 0, static_cast<int>(170.0f * text->color.a)),
                                s + line.begin, s + line.end);
                }
                dl->AddText(font, b.px, at, colour(text->color), s + line.begin, s + line.end);
            }
        }
    }
    // The button the pointer would click: lit up, with a thin light edge.
    if (pointer)
        if (engine::Button* under = layout.button_at(*pointer))
            if (auto r = layout.rect_of(under->object())) {
                const ImVec2 a(r->x, r->y), b(r->x + r->z, r->y + r->w);
                dl->AddRectFilled(a, b, IM_COL32(255, 255, 255, 48));
                dl->AddRect(a, b, IM_COL32(255, 255, 255, 170), 0.0f, 0,
                            std::max(1.0f, std::round(screen.y / 480.0f)));
            }
    // The keyboard's or the pad's focus: a ring just outside the focused control.
    if (const engine::UiFocus& focus = engine::UiFocus::get(); focus.shown())
        if (auto r = layout.rect_of(focus.focused()->object())) {
            const float k = std::max(2.0f, std::round(screen.y / 240.0f));
            dl->AddRect(ImVec2(r->x - k, r->y - k), ImVec2(r->x + r->z + k, r->y + r->w + k),
                        IM_COL32(250, 215, 90, 255), 0.0f, 0, k);
        }
    // The aim camera's crosshair, at the centre (where the player's shot goes), red while it
    // lies on an enemy; sized with the window like the interface.
    for (kit::ThirdPersonCamera* cam :
         engine::runtime().find_components<kit::ThirdPersonCamera>(false)) {
        if (!cam->is_active_and_enabled() || !cam->crosshair || !cam->crosshair_shown ||
            cam->ISSZooom)
            continue;
        const float s = std::max(20.0f, std::round(screen.y * (32.0f / 720.0f)));
        const ImVec2 c(screen.x * 0.5f, screen.y * 0.5f);
        dl->AddImage(textures_->get(cam->crosshair), ImVec2(c.x - s / 2, c.y - s / 2),
                     ImVec2(c.x + s / 2, c.y + s / 2), ImVec2(0, 1), ImVec2(1, 0),
                     colour(cam->crosshair_color()));
        break;
    }
    // The local ad platform's placeholders say plainly what they are.
    auto panel = [&](Vec4 r, const std::string& label, float px, bool full) {
        const ImVec2 a(r.x, r.y), b(r.x + r.z, r.y + r.w);
        dl->AddRectFilled(a, b, full ? IM_COL32(20, 24, 30, 240) : IM_COL32(60, 60, 64, 230));
        dl->AddRect(a, b, IM_COL32(250, 200, 40, 255), 0.0f, 0, 2.0f);
        // Wrapped to the panel, each line centred.
        ImFont* font = fonts_->at(px);
        const engine::TextBlock lines = engine::layout_text(label, px, r.z - 8.0f);
        const float top = std::round(a.y + (r.w - lines.extent.y) * 0.5f);
        for (std::size_t i = 0; i < lines.lines.size(); ++i) {
            const engine::TextLine& line = lines.lines[i];
            dl->AddText(font, px,
                        ImVec2(std::round(a.x + (r.z - line.width) * 0.5f),
                               top + px * static_cast<float>(i)),
                        IM_COL32(250, 200, 40, 255), label.c_str() + line.begin,
                        label.c_str() + line.end);
        }
    };
    for (const engine::LayoutBanner& b : layout.banners())
        panel(b.rect, b.label, banner_label_px(b), false);
    if (const auto& ad = layout.full_screen_ad()) {
        panel(ad->rect, ad->label, kFullScreenLabelPx, true);
        const Vec4 c = ad->close_rect;
        dl->AddRectFilled(ImVec2(c.x, c.y), ImVec2(c.x + c.z, c.y + c.w),
                          IM_COL32(200, 60, 50, 255), 4.0f);
        const float m = c.z * 0.28f;
        dl->AddLine(ImVec2(c.x + m, c.y + m), ImVec2(c.x + c.z - m, c.y + c.w - m), IM_COL32_WHITE,
                    3.0f);
        dl->AddLine(ImVec2(c.x + c.z - m, c.y + m), ImVec2(c.x + m, c.y + c.w - m), IM_COL32_WHITE,
                    3.0f);
    }
}

}  // namespace frontend
