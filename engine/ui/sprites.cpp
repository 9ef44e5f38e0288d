// Textures, sprites, and the sprite recipes under content/sprites.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/core/errors.hpp"
#include "engine/core/recipe_cache.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

// --- Texture2D -----------------------------------------------------------------------------

Texture2D::Texture2D(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

// The new texture starts out zeroed and its buffer is then replaced by the given one. The size is
// checked before the move because get_pixel and set_pixel index the buffer from width and height
// alone; a 2 x 3 texture needs exactly 24 bytes.
std::shared_ptr<Texture2D> Texture2D::create(int width, int height,
                                             std::vector<std::uint8_t> pixels) {
    auto t = std::make_shared<Texture2D>(width, height);
    ENGINE_ASSERT(pixels.size() == t->pixels_.size());
    t->pixels_ = std::move(pixels);
    return t;
}

Vec4 Texture2D::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Vec4(0.0f);
    // Rows follow one another with 4 bytes a pixel: in a texture 10 wide, pixel (3, 2) starts at
    // byte (2 * 10 + 3) * 4 = 92. The casts come before the multiplication so that it is not done
    // in int.
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return Vec4(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.0f;
}

namespace {

using recipe_detail::value_or;
// Clamps before converting, since a value outside 0..255 would wrap or be undefined in the cast.
// Rounds to nearest: 0.5 gives 127.5 and so 128.
std::uint8_t to_byte(float f) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

void Texture2D::set_pixel(int x, int y, Vec4 rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    for (int k = 0; k < 4; ++k) pixels_[i + static_cast<size_t>(k)] = to_byte(rgba[k]);
}

void Texture2D::fill(Vec4 rgba) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) set_pixel(x, y, rgba);
}

// --- Sprite --------------------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::create(TextureRef texture, Vec4 rect, Vec2 pivot,
                                       float pixels_per_unit) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // Zero or a negative value falls back to the default of 100, so the stored scale is always
    // positive.
    s->pixels_per_unit_ = pixels_per_unit > 0.0f ? pixels_per_unit : 100.0f;
    // Read through s->texture_, because the parameter has been moved from by now.
    if (s->texture_) s->name = s->texture_->name;
    return s;
}

// --- recipes -------------------------------------------------------------------------------

namespace {

// Fails on the first key outside the list, at that entry's own node, so a misspelt key is an error
// and does not quietly leave a default in place.
void check_keys(const Data& d, std::initializer_list<const char*> keys) {
    if (!d.is_map()) d.fail("expected a map");
    for (auto& [k, v] : d.entries) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) v.fail("unknown recipe key '" + k + "'");
    }
}

// Paints src over dst with straight (not premultiplied) alpha. Dividing by out_a keeps the colour
// full at soft edges: opaque red at coverage 0.5 over a transparent pixel gives alpha 0.5 and
// still pure red. Nothing visible in either returns early, which avoids dividing by zero.
Vec4 over(Vec4 dst, Vec4 src, float coverage) {
    const float a = std::clamp(src.a * coverage, 0.0f, 1.0f);
    const float out_a = a + dst.a * (1.0f - a);
    if (out_a <= 0.0f) return Vec4(0.0f);
    Vec3 rgb = (Vec3(src) * a + Vec3(dst) * dst.a * (1.0f - a)) / out_a;
    return Vec4(rgb, out_a);
}

/// Coverage of a pixel by an edge at signed distance d pixels (negative inside), one pixel soft.
float coverage(float d) {
    // Full at -0.5 and below, half on the edge itself, none from 0.5 outward.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Projects p on the segment and clamps to its ends, which gives lines round caps. From (0, 0) to
// (10, 0), the point (13, 4) has t = 1.3, clamped to 1, and distance 5. A segment of no length
// counts as the point a.
float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Each shape type only supplies a distance function; one loop then turns distance into coverage
// and blends. Shapes read back what earlier ones left in the texture, so their order in the recipe
// matters.
void draw_shape(Texture2D& tex, const Data& shape) {
    check_keys(shape,
               {"type", "color", "center", "radius", "width", "min", "max", "from", "to", "mode"});
    // mode "replace" writes the colour itself (alpha included), to cut holes; default: paint over.
    const std::string mode = value_or<std::string>(shape, "mode", "over");
    if (mode != "over" && mode != "replace") shape.fail("mode must be over or replace");
    const bool replace = mode == "replace";
    const std::string type = value_or<std::string>(shape, "type", "");
    const Vec4 color = value_or(shape, "color", Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const float w = static_cast<float>(tex.width());
    const float h = static_cast<float>(tex.height());
    const float unit = std::min(w, h);  // radii and widths are fractions of the shorter side
    // Positions scale with each side, lengths with the shorter one, so circles stay round: in 200
    // x 100 the default centre is (100, 50) and a radius of 0.5 is 50 pixels.
    const Vec2 center = value_or(shape, "center", Vec2(0.5f, 0.5f)) * Vec2(w, h);
    const float radius = value_or(shape, "radius", 0.5f) * unit;
    // At least one pixel, so thin strokes do not fade out in small textures: 0.05 of 16 pixels
    // would be 0.8.
    const float width = std::max(value_or(shape, "width", 0.05f) * unit, 1.0f);

    std::function<float(Vec2)> dist;  // signed distance in pixels, negative inside
    if (type == "circle") {
        dist = [=](Vec2 p) { return glm::length(p - center) - radius; };
    } else if (type == "ring") {
        // The radius runs along the middle of the band, with half the width on either side.
        dist = [=](Vec2 p) { return std::fabs(glm::length(p - center) - radius) - width * 0.5f; };
    } else if (type == "rect") {
        const Vec2 lo = value_or(shape, "min", Vec2(0.0f)) * Vec2(w, h);
        const Vec2 hi = value_or(shape, "max", Vec2(1.0f)) * Vec2(w, h);
        // Captures by value, as in the other branches: lo and hi are gone by the time the loop
        // below calls dist.
        dist = [=](Vec2 p) {
            // The larger overshoot of the two axes decides, which keeps corners square. Inside,
            // both are negative and the nearest side wins.
            const Vec2 q = glm::max(lo - p, p - hi);
            return std::max(q.x, q.y);
        };
    } else if (type == "line") {
        const Vec2 a = value_or(shape, "from", Vec2(0.0f, 0.5f)) * Vec2(w, h);
        const Vec2 b = value_or(shape, "to", Vec2(1.0f, 0.5f)) * Vec2(w, h);
        dist = [=](Vec2 p) { return segment_distance(p, a, b) - width * 0.5f; };
    } else {
        shape.fail("unknown shape type '" + type + "' (circle, ring, rect, line)");
    }
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x) {
            // Samples at the pixel's centre, so a rect edge on a whole pixel boundary stays sharp:
            // the centres beside it lie at -0.5 and 0.5, coverage 1 and 0.
            const float c = coverage(dist(Vec2(x + 0.5f, y + 0.5f)));
            if (c <= 0.0f) continue;
            const Vec4 dst = tex.get_pixel(x, y);
            // Replace blends all four channels towards the colour, so a colour with alpha 0 clears
            // the pixel, where painting it over would change nothing.
            tex.set_pixel(x, y, replace ? dst + (color - dst) * c : over(dst, color, c));
        }
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
// Loading, registering and clearing share this one cache.
RecipeCache<Sprite>& sprites() {
    static RecipeCache<Sprite> cache("sprites", "sprite", make_sprite_from_recipe);
    return cache;
}

}  // namespace

SpriteRef make_sprite_from_recipe(const Data& recipe, const std::string& name) {
    check_keys(recipe, {"size", "color", "pivot", "pixels_per_unit", "shapes"});
    const Vec2 size = value_or(recipe, "size", Vec2(16.0f, 16.0f));
    // Checked before the conversion to int and the allocation. The error points at the size entry
    // when there is one, else at the whole recipe.
    if (size.x < 1.0f || size.y < 1.0f || size.x > 4096.0f || size.y > 4096.0f)
        (recipe.find("size") ? *recipe.find("size") : recipe).fail("sprite size must be 1..4096");
    auto tex = std::make_shared<Texture2D>(static_cast<int>(size.x), static_cast<int>(size.y));
    tex->name = name;
    tex->fill(value_or(recipe, "color", Vec4(1.0f)));
    if (const Data* shapes = recipe.find("shapes")) {
        if (!shapes->is_list()) shapes->fail("shapes must be a list");
        for (const Data& s : shapes->items) draw_shape(*tex, s);
    }
    auto sprite = Sprite::create(tex, Vec4(0.0f, 0.0f, size.x, size.y),
                                 value_or(recipe, "pivot", Vec2(0.5f, 0.5f)),
                                 value_or(recipe, "pixels_per_unit", 100.0f));
    sprite->name = name;
    return sprite;
}

SpriteRef load_sprite(std::string_view name) {
    return sprites().load(name);
}

void register_sprite(const std::string& name, SpriteRef sprite) {
    sprites().put(name, std::move(sprite));
}

void clear_sprite_cache() {
    sprites().clear();
}

void Codec<SpriteRef>::read(const Data& d, SpriteRef& v, LoadContext&) {
    read_recipe_ref(d, v, "expected a sprite name", load_sprite);
}

std::string Codec<SpriteRef>::write(const SpriteRef& v) {
    // A sprite without a name cannot be referred to, so it is written as null and does not come
    // back on reading.
    return v && !v->name.empty() ? v->name : "null";
}

void Codec<TextureRef>::read(const Data& d, TextureRef& v, LoadContext& ctx) {
    // Goes through the sprite of that name and keeps only its texture; the sprite's rect and pivot
    // are dropped. Textures made from recipes carry the recipe's name, so write gives back the
    // name that was read.
    SpriteRef s;
    Codec<SpriteRef>::read(d, s, ctx);
    v = s ? s->texture() : nullptr;
}

std::string Codec<TextureRef>::write(const TextureRef& v) {
    return v && !v->name.empty() ? v->name : "null";
}

}  // namespace engine
