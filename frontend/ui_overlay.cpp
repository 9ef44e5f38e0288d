// The interface: layout and hit-testing (plain), then drawing (ImGui draw lists).
#include "frontend/ui_overlay.hpp"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/platform/ad_platform.hpp"
#include "kit/third_person_camera.hpp"

namespace frontend {

using engine::Vec2;
using engine::Vec4;

// --- layout ---------------------------------------------------------------------------------

Vec4 to_top_left(Vec4 r, Vec2 screen) {
    return Vec4(r.x, screen.y - (r.y + r.w), r.z, r.w);
}

namespace {

bool contains(Vec4 r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w;
}

void walk(engine::Object& o, const engine::Canvas& canvas, Vec2 screen, std::vector<UiItem>& out) {
    if (!o.active_self()) return;
    if (auto* own = o.get_component<engine::Canvas>(); own && own != &canvas) return;
    for (auto& c : o.components())
        if (auto* e = dynamic_cast<engine::UiElement*>(c.get()); e && e->visible())
            out.push_back({e, to_top_left(e->screen_rect(), screen)});
    for (const engine::ObjectRef& child : o.children())
        if (engine::Object* ch = child.get()) walk(*ch, canvas, screen, out);
}

}  // namespace

std::vector<UiItem> ui_items(Vec2 screen) {
    std::vector<engine::Canvas*> canvases;
    for (engine::Canvas* c : engine::runtime().find_components<engine::Canvas>(false))
        if (c->is_active_and_enabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sort_order < b->sort_order; });
    std::vector<UiItem> out;
    for (engine::Canvas* c : canvases) walk(c->object(), *c, screen, out);
    return out;
}

std::vector<AdPanel> ad_panels(Vec2 screen) {
    std::vector<AdPanel> out;
    for (const engine::BannerState& b : engine::AdPlatform::banners()) {
        if (!b.visible || !b.loaded) continue;
        const float w = static_cast<float>(std::max(b.max_width, 1));
        const float h = static_cast<float>(std::max(b.max_height, 1));
        const float x = b.position == engine::BannerPosition::TopLeft ? 0.0f : screen.x - w;
        out.push_back({Vec4(x, 0.0f, w, h),
                       "test ad: banner " + b.unit + " " + std::to_string(b.max_width) + "x" +
                           std::to_string(b.max_height),
                       false, Vec4(0.0f)});
    }
    std::optional<std::string> full = engine::AdPlatform::interstitial_showing();
    std::string what = "interstitial";
    if (!full) {
        full = engine::AdPlatform::rewarded_showing();
        what = "rewarded video";
    }
    if (full) {
        const float size = std::max(32.0f, std::min(screen.x, screen.y) * 0.08f);
        out.push_back({Vec4(0.0f, 0.0f, screen.x, screen.y), "test ad: " + what + " " + *full, true,
                       Vec4(screen.x - size * 1.25f, size * 0.25f, size, size)});
    }
    return out;
}

engine::Button* button_at(Vec2 point, Vec2 screen) {
    for (const AdPanel& p : ad_panels(screen))
        if (p.full_screen) return nullptr;
    const std::vector<UiItem> items = ui_items(screen);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (auto* b = dynamic_cast<engine::Button*>(it->element);
            b && b->interactable && contains(it->rect, point))
            return b;
    return nullptr;
}

bool PointerClicks::press(Vec2 point, Vec2 screen) {
    pressed_ = nullptr;
    pressed_close_ = false;
    for (const AdPanel& p : ad_panels(screen))
        if (p.full_screen) {
            pressed_close_ = contains(p.close_rect, point);
            return true;
        }
    pressed_ = button_at(point, screen);
    return static_cast<bool>(pressed_);
}

bool PointerClicks::release(Vec2 point, Vec2 screen) {
    const bool was_close = pressed_close_;
    engine::Button* was = pressed_.get();
    pressed_ = nullptr;
    pressed_close_ = false;
    for (const AdPanel& p : ad_panels(screen))
        if (p.full_screen) {
            if (!was_close || !contains(p.close_rect, point)) return false;
            if (engine::AdPlatform::interstitial_showing()) {
                engine::AdPlatform::close_interstitial();
            } else {
                engine::AdPlatform::close_rewarded();
            }
            return true;
        }
    if (!was || button_at(point, screen) != was) return false;
    return was->click();
}

// --- drawing --------------------------------------------------------------------------------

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

UiOverlay::UiOverlay() : textures_(std::make_unique<Textures>()) {}
UiOverlay::~UiOverlay() = default;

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

}  // namespace

void UiOverlay::draw(Vec2 screen) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    ImGuiIO& io = ImGui::GetIO();
    const ImTextureID white_tex = io.Fonts->TexID;
    const ImVec2 white_uv = io.Fonts->TexUvWhitePixel;
    for (const UiItem& item : ui_items(screen)) {
        const Vec4 r = item.rect;
        if (r.z <= 0.0f || r.w <= 0.0f) continue;
        if (auto* img = dynamic_cast<engine::Image*>(item.element)) {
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
            if (text->text.empty()) continue;
            ImFont* font = ImGui::GetFont();
            const float size = static_cast<float>(std::max(text->font_size, 1));
            const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, r.z, text->text.c_str());
            float x = r.x;
            if (text->alignment == engine::TextAlignment::Center) x += (r.z - extent.x) * 0.5f;
            if (text->alignment == engine::TextAlignment::Right) x += r.z - extent.x;
            const float y = r.y + (r.w - extent.y) * 0.5f;
            dl->AddText(font, size, ImVec2(x, y), colour(text->color), text->text.c_str(), nullptr,
                        r.z);
        }
    }
    // The aim camera's crosshair, at the centre, red while it lies on an enemy.
    for (kit::ThirdPersonCamera* cam :
         engine::runtime().find_components<kit::ThirdPersonCamera>(false)) {
        if (!cam->is_active_and_enabled() || !cam->crosshair || cam->ISSZooom) continue;
        const float s = 32.0f;
        const ImVec2 c(screen.x * 0.5f, screen.y * 0.5f);
        dl->AddImage(textures_->get(cam->crosshair), ImVec2(c.x - s / 2, c.y - s / 2),
                     ImVec2(c.x + s / 2, c.y + s / 2), ImVec2(0, 1), ImVec2(1, 0),
                     colour(cam->crosshair_color()));
        break;
    }
    // The local ad platform's placeholders say plainly what they are.
    for (const AdPanel& p : ad_panels(screen)) {
        const ImVec2 a(p.rect.x, p.rect.y), b(p.rect.x + p.rect.z, p.rect.y + p.rect.w);
        dl->AddRectFilled(a, b,
                          p.full_screen ? IM_COL32(20, 24, 30, 240) : IM_COL32(60, 60, 64, 230));
        dl->AddRect(a, b, IM_COL32(250, 200, 40, 255), 0.0f, 0, 2.0f);
        const float size = p.full_screen ? 32.0f : std::min(18.0f, p.rect.w * 0.4f);
        const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0.0f, p.label.c_str());
        dl->AddText(ImGui::GetFont(), size,
                    ImVec2(a.x + (p.rect.z - extent.x) * 0.5f, a.y + (p.rect.w - extent.y) * 0.5f),
                    IM_COL32(250, 200, 40, 255), p.label.c_str());
        if (p.full_screen) {
            const Vec4 c = p.close_rect;
            dl->AddRectFilled(ImVec2(c.x, c.y), ImVec2(c.x + c.z, c.y + c.w),
                              IM_COL32(200, 60, 50, 255), 4.0f);
            const float m = c.z * 0.28f;
            dl->AddLine(ImVec2(c.x + m, c.y + m), ImVec2(c.x + c.z - m, c.y + c.w - m),
                        IM_COL32_WHITE, 3.0f);
            dl->AddLine(ImVec2(c.x + c.z - m, c.y + m), ImVec2(c.x + m, c.y + c.w - m),
                        IM_COL32_WHITE, 3.0f);
        }
    }
}

}  // namespace frontend
