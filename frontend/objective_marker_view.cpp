#include "frontend/objective_marker_view.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "engine/render/camera.hpp"
#include "frontend/scene_view.hpp"
#include "game/objectives/ObjectiveGuide.hpp"

namespace frontend {

namespace {

constexpr ImU32 kFill = IM_COL32(255, 205, 70, 235);
constexpr ImU32 kEdge = IM_COL32(20, 16, 8, 200);

ImVec2 im(engine::Vec2 v) {
    return ImVec2(v.x, v.y);
}

/// A triangle with its tip at tip, pointing along dir (unit), s long and s wide.
void arrow(ImDrawList* dl, engine::Vec2 tip, engine::Vec2 dir, float s) {
    const engine::Vec2 side(-dir.y, dir.x);
    const engine::Vec2 back = tip - dir * s;
    const ImVec2 a = im(tip), b = im(back + side * (s * 0.55f)), c = im(back - side * (s * 0.55f));
    dl->AddTriangleFilled(a, b, c, kFill);
    dl->AddTriangle(a, b, c, kEdge, std::max(1.0f, s / 10.0f));
}

}  // namespace

void draw_objective_marker(ImDrawList* dl, engine::Vec2 screen, ImFont* font, float px) {
    const ObjectiveGuide* guide = ObjectiveGuide::instance.get();
    if (!guide || !guide->is_active_and_enabled()) return;
    const auto point = guide->marker_point();
    // The camera the view is seen through: the last one of the frame that draws everything.
    const engine::Camera* camera = nullptr;
    for (const CameraPass& pass : camera_passes())
        if (pass.camera->culling_mask.is_everything()) camera = pass.camera;
    if (!point || !camera) return;
    const float s = std::round(screen.y / 32.0f);  // the arrow's size: 22 px at 720
    const MarkerPlacement m = place_marker(*camera, *point, screen, s * 2.2f);
    char label[32];
    std::snprintf(label, sizeof label, "%.0f m", std::round(guide->marker_distance()));
    const ImVec2 size = font->CalcTextSizeA(px, 1e6f, 0.0f, label);
    engine::Vec2 text_at;
    if (m.on_screen) {
        // Over the place, pointing down at it, the distance above.
        arrow(dl, m.at, {0.0f, 1.0f}, s);
        text_at = {m.at.x - size.x * 0.5f, m.at.y - s - size.y - 2.0f};
    } else {
        // At the edge, pointing out toward it, the distance just inside.
        arrow(dl, m.at + m.toward * s, m.toward, s);
        text_at = {m.at.x - size.x * 0.5f - m.toward.x * (size.x * 0.5f + s * 0.4f),
                   m.at.y - size.y * 0.5f - m.toward.y * (size.y * 0.5f + s * 0.4f)};
    }
    const ImVec2 t(std::round(text_at.x), std::round(text_at.y));
    dl->AddText(font, px, ImVec2(t.x + 1, t.y + 1), IM_COL32(0, 0, 0, 190), label);
    dl->AddText(font, px, t, kFill, label);
}

}  // namespace frontend
