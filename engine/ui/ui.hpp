#pragma once
// Screen interface and sprite data: canvases, images, texts, buttons, sprites and textures.
// These are data: the front-end draws them; headless, they keep their state so that tests and
// the console can ask.
//
// Screen rects are pixels from the bottom-left corner; each object under a canvas has one rect
// (its Rect component, else its parent's), and the layout (engine/ui/layout.hpp) turns them
// into window pixels for drawing and hit-testing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

// --- textures and sprites ----------------------------------------------------------------------

/// An RGBA8 picture held in memory (row 0 is the bottom row).
class Texture2D {
  public:
    Texture2D(int width, int height);
    /// A texture of width x height with the given RGBA8 pixels (size must be width*height*4).
    static std::shared_ptr<Texture2D> create(int width, int height,
                                             std::vector<std::uint8_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    /// Colour of a pixel as 0..1 RGBA (transparent black outside the texture).
    Vec4 get_pixel(int x, int y) const;
    /// Sets a pixel from 0..1 RGBA (ignored outside the texture).
    void set_pixel(int x, int y, Vec4 rgba);
    /// Fills every pixel with one colour.
    void fill(Vec4 rgba);

    std::string name;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};
using TextureRef = std::shared_ptr<Texture2D>;

/// A rectangle of a texture shown as a picture.
class Sprite {
  public:
    /// A sprite of texture's rect (x, y, width, height in pixels) with a pivot (0..1).
    static std::shared_ptr<Sprite> create(TextureRef texture, Vec4 rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixels_per_unit = 100.0f);

    const TextureRef& texture() const { return texture_; }
    Vec4 rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixels_per_unit() const { return pixels_per_unit_; }
    /// Width and height in pixels.
    Vec2 size() const { return {rect_.z, rect_.w}; }

    std::string name;

  private:
    TextureRef texture_;
    Vec4 rect_{0.0f};
    Vec2 pivot_{0.5f, 0.5f};
    float pixels_per_unit_ = 100.0f;
};
using SpriteRef = std::shared_ptr<Sprite>;

/// The sprite made from the recipe content/sprites/NAME.yaml (or registered under name);
/// cached. Throws ContentError when there is no such recipe or it is malformed.
SpriteRef load_sprite(std::string_view name);
/// Makes a sprite from recipe data (size, color, pivot, pixels_per_unit, shapes).
SpriteRef make_sprite_from_recipe(const Data& recipe, const std::string& name);
/// Makes name resolve to sprite (a decoded picture, say) for the rest of the process.
void register_sprite(const std::string& name, SpriteRef sprite);
/// Forgets every cached and registered sprite.
void clear_sprite_cache();

/// A sprite field: a recipe name, or null for no sprite.
template <>
struct Codec<SpriteRef> {
    static void read(const Data& d, SpriteRef& v, LoadContext&);
    static std::string write(const SpriteRef& v);
};
/// A texture field: a sprite recipe name (its texture), or null.
template <>
struct Codec<TextureRef> {
    static void read(const Data& d, TextureRef& v, LoadContext&);
    static std::string write(const TextureRef& v);
};

// --- layout -------------------------------------------------------------------------------------

/// Where an object's screen elements sit: one rect per object, shared by its Image, Text and
/// Button, which are drawn and hit exactly there (see engine/ui/layout.hpp). Anchors are
/// fractions of the parent object's rect (x right, y up from its bottom-left corner); offset
/// and size are pixels of the canvas's reference height, scaled with the window. Between split
/// anchors the size grows (or, negative, shrinks) the anchored span; at one anchor point it is
/// the whole size. The pivot (0..1) is the point of the rect that the offset places.
///
/// Defaults fill the parent, so an object without a Rect (a group) passes its parent's rect on.
class Rect : public Component {
    ENGINE_COMPONENT(Rect)
  public:
    Vec2 anchor_min{0.0f, 0.0f};
    Vec2 anchor_max{1.0f, 1.0f};
    Vec2 offset{0.0f, 0.0f};
    Vec2 size{0.0f, 0.0f};
    Vec2 pivot{0.5f, 0.5f};

    /// The rect (x, y from the bottom-left, width, height) inside parent, offset and size
    /// multiplied by scale.
    Vec4 resolve(Vec4 parent, float scale = 1.0f) const;
    static void describe(TypeBuilder<Rect>& t);
};

/// Marks an object as a touch control: it and everything below it are laid out (drawn and hit)
/// only on a touch platform (android). Its activity is left alone, so the game's logic that
/// switches these controls works the same everywhere.
class TouchOnly : public Component {
    ENGINE_COMPONENT(TouchOnly)
  public:
    static void describe(TypeBuilder<TouchOnly>&) {}
};

/// Size of the window in pixels that UI layout uses (the front-end sets the window's; headless
/// it stays at 1280 x 720 unless a caller sets it).
Vec2 ui_screen_size();
void set_ui_screen_size(Vec2 size);

enum class FillMethod { None, Horizontal, Radial };
enum class TextAlignment { Left, Center, Right };

class Canvas;

/// Common part of every screen element: the canvas it belongs to. Its place is its object's
/// Rect.
class UiElement : public Component {
  public:
    /// The nearest Canvas on this object or above, or nullptr.
    Canvas* canvas() const;
    /// Shown: active and enabled, under an active and enabled canvas.
    bool visible() const;
    /// The object's rect on screen in pixels (x, y from the bottom-left, width, height), at
    /// ui_screen_size(): the rect the layout turns into window pixels (rounded to whole
    /// pixels, from the top-left) to draw and hit it.
    Vec4 screen_rect() const;
};

/// A screen layer: the whole window. Every UI element below it belongs to it (down to the next
/// canvas). Sizes below it are pixels at reference_height, scaled by the window's height over
/// it; 0 keeps them in window pixels.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
  public:
    int sort_order = 0;
    float reference_height = 720.0f;

    /// Window pixels per reference pixel at a window height.
    float scale_for(float window_height) const;
    static void describe(TypeBuilder<Canvas>& t);
};

/// A coloured, possibly partly filled, picture.
class Image : public UiElement {
    ENGINE_COMPONENT(Image)
  public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    SpriteRef sprite;
    float fill_amount = 1.0f;
    FillMethod fill_method = FillMethod::None;
    bool preserve_aspect = false;
    /// With preserve_aspect, the part of the rect beside the picture is painted this colour
    /// (transparent: left alone), so a round scope stays round and black around at any shape.
    Vec4 surround_color{0.0f, 0.0f, 0.0f, 0.0f};
    /// Takes the pointer where it shows (alpha above 0): what lies below is not reached there.
    /// Off for overlays over the 3D view (the scope, a tint, a fade, the crosshair).
    bool blocks_pointer = true;

    /// Sets the fill amount, clamped to 0..1.
    void set_fill_amount(float f);
    static void describe(TypeBuilder<Image>& t);
};

/// A text, wrapped at its rect's width and centred in its height. font_size is in reference
/// pixels like the rect.
class Text : public UiElement {
    ENGINE_COMPONENT(Text)
  public:
    std::string text;
    /// Shown instead of text on the desktop platform, when set: content that speaks of tapping
    /// names the mouse and keys there. Applied when the component is created.
    std::string desktop_text;
    int font_size = 14;
    Vec4 color{0.93f, 0.93f, 0.88f, 1.0f};  // light: the game's panels are dark
    TextAlignment alignment = TextAlignment::Left;

    void set_text(std::string t) { text = std::move(t); }
    void on_create() override;
    static void describe(TypeBuilder<Text>& t);
};

/// One action of a button; a click runs its actions in list order. A call runs operation op of
/// the component of class `component` on target, with arg converted to the operation's argument
/// when has_arg (else the type's zero); when `component` names a static holder, its static
/// operation is called and target is unused. Show and Hide set target active or inactive.
/// In scene files: {target: PATH, call: "Class.Op", arg: "..."}, {show: PATH}, {hide: PATH}.
struct ButtonBinding {
    enum class Action { Call, Show, Hide };

    ObjectRef target;
    std::string component;
    std::string op;
    std::string arg;
    bool has_arg = false;
    Action action = Action::Call;
};

template <>
struct Codec<ButtonBinding> {
    static void read(const Data& d, ButtonBinding& v, LoadContext& ctx);
    static std::string write(const ButtonBinding& v);
};

/// A pressable element, hit in its object's rect (where its Image and Text are drawn).
class Button : public UiElement {
    ENGINE_COMPONENT(Button)
  public:
    bool interactable = true;
    std::vector<ButtonBinding> on_click;

    /// Fires every binding (and listener) once when the object is active in the hierarchy,
    /// the button enabled and interactable; returns whether it fired.
    bool click();
    /// Adds a code listener fired after the bindings on each click.
    void add_listener(std::function<void()> fn);
    void remove_all_listeners();
    /// Tells fn of every click that fires, whoever gives it (the window, the console, the
    /// autopilot), before the bindings run; an empty fn ends it. Replays record clicks so.
    static void set_click_observer(std::function<void(Button&)> fn);
    static void describe(TypeBuilder<Button>& t);

  private:
    void click_op();
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::FillMethod, {{0, "None"}, {1, "Horizontal"}, {2, "Radial"}})
ENGINE_ENUM_NAMES(engine::TextAlignment, {{0, "Left"}, {1, "Center"}, {2, "Right"}})
