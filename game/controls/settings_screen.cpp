/*
 * Describes the settable things as pages of rows, builds one tab and one group of widgets for each
 * page, and keeps the shown texts in step with the values. Each row carries functions that read
 * and step its value, so the widgets hold no settings themselves: a press changes the player's
 * settings, the sound volumes or the picture quality, and refresh() reads them back. A key slot
 * instead starts a capture, which on_update() feeds until a key, a pointer button or a cancel ends
 * it. build() must have run before ShowPage() has pages to switch. The list of open screens lets
 * other code ask whether one is open or waiting for a key.
 */
#include "game/controls/settings_screen.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_settings.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/quality.hpp"
#include "engine/store/store.hpp"
#include "game/controls/back_key.hpp"

using engine::Input;
using engine::Object;
using engine::Vec2;
using engine::Vec4;

void SettingsScreen::describe(engine::TypeBuilder<SettingsScreen>& t) {
    t.field("page", &SettingsScreen::page);
    t.op("Close", &SettingsScreen::Close);
    t.op("ResetToDefaults", &SettingsScreen::ResetToDefaults);
    t.op("ShowPage", &SettingsScreen::ShowPage);
}
ENGINE_REGISTER_COMPONENT(SettingsScreen)

// --- what can be set ----------------------------------------------------------------------

namespace {

// Changes a copy and hands it over whole, so a change may overshoot its range: look sensitivity
// 300 stepped up becomes 310 here, and apply_player_settings() clamps it to 300 before it takes
// effect.
void edit(const std::function<void(PlayerSettings&)>& change) {
    PlayerSettings s = player_settings();
    change(s);
    apply_player_settings(s);
}

// Shows a percentage as a factor with one decimal: 100 gives "1.0", 40 gives "0.4". The
// sensitivities move in steps of 10 percent, so each step shows as a change of 0.1.
std::string tenths(int percent) {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(percent) / 100.0);
    return b;
}

std::string on_off(bool on) {
    return on ? "ON" : "OFF";
}

// Makes a row whose step goes through edit(). The row's arrows pass d as -1 or +1; a number
// multiplies it by its step size, while an on/off row ignores it, so either arrow flips the value.
SettingsRow stepped(std::string name, std::string label, std::function<std::string()> value,
                    std::function<void(PlayerSettings&, int)> step) {
    SettingsRow r;
    r.name = std::move(name);
    r.label = std::move(label);
    r.value = std::move(value);
    r.step = [step = std::move(step)](int d) { edit([&](PlayerSettings& s) { step(s, d); }); };
    return r;
}

// Leaves value and step empty, so a caller must look at the binding flag before calling either.
// The names follow the order of Action and need a new entry when it grows; Count itself has none
// and must not be passed.
SettingsRow binding_row(Action a) {
    static const char* names[] = {"Fire", "Zoom", "Forward", "Back", "Left", "Right", "Pause"};
    SettingsRow r;
    r.name = names[static_cast<int>(a)];
    r.label = std::string(action_label(a));
    r.binding = true;
    r.action = a;
    return r;
}

// The engine keeps the sound volumes and the picture quality in the store itself; the screen
// shows them and changes them through it.
constexpr std::pair<const char*, const char*> kVolumes[] = {
    {"master", "MASTER VOLUME"},
    {"effects", "EFFECTS"},
    {"ambience", "AMBIENCE"},
    {"interface", "INTERFACE"},
};
// Both the value a reset writes and the one assumed when the engine reports no volume for a name.
constexpr int kFullVolume = 100;
constexpr int kVolumeStep = 10;
// Ordered from lowest to highest, since quality_row() steps through it by index. Its loop bound of
// 3 and its clamp limit of 2 depend on the length.
constexpr const char* kQualities[] = {"low", "medium", "high"};
constexpr const char* kDefaultQuality = "medium";

// The functions keep the bare name pointer, so it must outlive the row, as the literals in
// kVolumes do. The first character must be a lower-case letter: "master" becomes the row name
// "Master".
SettingsRow volume_row(const char* name, const char* label) {
    SettingsRow r;
    r.name = std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + (name + 1);
    r.label = label;
    r.value = [name] {
        return std::to_string(engine::audio_volume_percent(name).value_or(kFullVolume)) + "%";
    };
    r.step = [name](int d) {
        const int now = engine::audio_volume_percent(name).value_or(kFullVolume);
        engine::set_audio_volume(engine::store(), name, now + d * kVolumeStep);
    };
    return r;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

SettingsRow quality_row() {
    SettingsRow r;
    r.name = "Quality";
    r.label = "QUALITY";
    r.value = [] { return upper(engine::load_graphics_settings().preset); };
    r.step = [](int d) {
        const std::string now = engine::load_graphics_settings().preset;
        // A stored preset that matches none of the names counts as index 1, "medium", so the first
        // step from it lands on "low" or "high".
        int i = 1;
        for (int q = 0; q < 3; ++q)
            if (now == kQualities[q]) i = q;
        // The ends hold rather than wrap: from "high", index 2, a step up gives 3 and is clamped
        // back to 2.
        engine::save_graphics_preset(kQualities[std::clamp(i + d, 0, 2)]);
    };
    return r;
}

}  // namespace

// Produces only data; build() turns it into objects. The order of the pages here is the order of
// the tabs, and the index that ShowPage() takes.
std::vector<SettingsPage> settings_pages() {
    using S = PlayerSettings;
    // Refers to the function, not to a settings value, so each row's text calls it afresh and
    // shows what is in force at that moment. It also stays valid after this function returns, when
    // the rows are still in use.
    const auto& now = player_settings;
    SettingsPage controls{"Controls", "CONTROLS", {}};
    controls.rows = {
        stepped(
            "LookSensitivity", "LOOK SENSITIVITY", [&] { return tenths(now().look_sensitivity); },
            [](S& s, int d) { s.look_sensitivity += d * S::kSensitivity.step; }),
        stepped(
            "ScopedSensitivity", "SCOPED SENSITIVITY",
            [&] { return tenths(now().scoped_sensitivity); },
            [](S& s, int d) { s.scoped_sensitivity += d * S::kSensitivity.step; }),
        stepped(
            "InvertLook", "INVERT VERTICAL LOOK", [&] { return on_off(now().invert_look); },
            [](S& s, int) { s.invert_look = !s.invert_look; }),
        stepped(
            "FieldOfView", "FIELD OF VIEW",
            [&] { return std::to_string(now().field_of_view) + "\u00b0"; },
            [](S& s, int d) { s.field_of_view += d * S::kFieldOfView.step; }),
        stepped(
            "ZoomMode", "ZOOM", [&] { return std::string(now().hold_to_zoom ? "HOLD" : "TOGGLE"); },
            [](S& s, int) { s.hold_to_zoom = !s.hold_to_zoom; }),
        stepped(
            "DeadZone", "STICK DEAD ZONE",
            [&] { return std::to_string(now().stick_dead_zone) + "%"; },
            [](S& s, int d) { s.stick_dead_zone += d * S::kDeadZone.step; }),
        stepped(
            "Vibration", "PAD VIBRATION", [&] { return on_off(now().vibration); },
            [](S& s, int) { s.vibration = !s.vibration; }),
    };
    std::vector<SettingsPage> pages{controls};
    SettingsPage sound{"Sound", "SOUND", {}};
    for (const auto& [name, label] : kVolumes) sound.rows.push_back(volume_row(name, label));
    // A phone has neither keys nor a window of its own, and its picture is the phone's.
    if (engine::Platform::is_android()) {
        // With two pages here, index 1 is Sound, while on other platforms it is Keys. Code that
        // needs a certain page should therefore compare names, as refresh() does for its hint.
        pages.push_back(sound);
        return pages;
    }

    SettingsPage keys{"Keys", "KEYS", {}};
    // One row for each action, in enum order; Count marks the end and gets no row.
    for (int a = 0; a < kActions; ++a) keys.rows.push_back(binding_row(static_cast<Action>(a)));
    pages.push_back(keys);

    SettingsPage display{"Display", "DISPLAY", {}};
    display.rows = {
        stepped(
            "WindowMode", "WINDOW MODE",
            [&] { return std::string(now().fullscreen ? "FULL SCREEN" : "WINDOW"); },
            [](S& s, int) { s.fullscreen = !s.fullscreen; }),
        stepped(
            "WindowSize", "WINDOW SIZE",
            [&] {
                return std::to_string(now().window_width) + " \u00d7 " +
                       std::to_string(now().window_height);
            },
            [](S& s, int d) {
                // Asked for again at each press, as the list depends on the desktop and on the
                // current size. The current size is in the list, so the search finds it even when
                // it is not a common one.
                const auto sizes = offered_window_sizes();
                const auto at = std::find(sizes.begin(), sizes.end(),
                                          std::pair{s.window_width, s.window_height});
                const int i = static_cast<int>(at - sizes.begin());
                // Stops at the first and last size: with three sizes and the last one current, a
                // step up gives 3 and is clamped to 2.
                const int next = std::clamp(i + d, 0, static_cast<int>(sizes.size()) - 1);
                std::tie(s.window_width, s.window_height) = sizes[static_cast<size_t>(next)];
            }),
        stepped(
            "VSync", "VSYNC", [&] { return on_off(now().vsync); },
            [](S& s, int) { s.vsync = !s.vsync; }),
        quality_row(),
    };
    pages.push_back(display);
    pages.push_back(sound);
    return pages;
}

// Three owners have to be reset one by one: the player's settings, the engine's volumes and its
// graphics preset. A new setting kept outside PlayerSettings needs its own line here.
void reset_all_settings() {
    reset_player_settings();
    for (const auto& [name, label] : kVolumes)
        engine::set_audio_volume(engine::store(), name, kFullVolume);
    engine::save_graphics_preset(kDefaultQuality);
}

// --- building the screen --------------------------------------------------------------------

namespace {

const Vec4 kBoxColour{0.12f, 0.13f, 0.12f, 1.0f};
const Vec4 kButtonColour{0.24f, 0.36f, 0.24f, 1.0f};
const Vec4 kTabColour{0.17f, 0.21f, 0.17f, 1.0f};
const Vec4 kTabShownColour{0.38f, 0.52f, 0.33f, 1.0f};
const Vec4 kCaptureColour{0.55f, 0.42f, 0.12f, 1.0f};
const Vec4 kLabelColour{0.86f, 0.87f, 0.8f, 1.0f};

constexpr float kBoxWidth = 900.0f, kBoxHeight = 660.0f;
constexpr float kTabsY = -92.0f;  // from the box's top
// Row i sits at kFirstRowY - i * kRowStep from the box's top, so a seventh row is at -176 - 6 * 52
// = -488. The hint is 108 above the bottom of the 660 high box, at -552, so an eighth row at -540
// would run into it.
constexpr float kFirstRowY = -176.0f;
constexpr float kRowStep = 52.0f;
constexpr float kRowHeight = 46.0f;

/// A child of parent placed at one anchor point of it (offset and size in reference pixels).
Object& place(Object& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    Object& o = engine::runtime().create_object(name, &parent);
    auto* r = o.add_component<engine::Rect>();
    r->anchor_min = r->anchor_max = anchor;
    r->offset = offset;
    r->size = size;
    return o;
}

// Returns the component so that the caller can keep a Ref to a text that changes later; fixed
// labels ignore it.
engine::Text& text(Object& o, const std::string& t, int size,
                   engine::TextAlignment align = engine::TextAlignment::Center,
                   Vec4 colour = {0.93f, 0.93f, 0.88f, 1.0f}) {
    auto* x = o.add_component<engine::Text>();
    x->text = t;
    x->font_size = size;
    x->alignment = align;
    x->color = colour;
    return *x;
}

// Adds the image to the object itself, where ShowPage() and refresh() look it up to recolour tabs
// and key slots.
void panel(Object& o, Vec4 colour) {
    auto* img = o.add_component<engine::Image>();
    img->sprite = engine::load_sprite("panel");
    img->color = colour;
}

engine::Button& button(Object& o, std::function<void()> fn) {
    auto* b = o.add_component<engine::Button>();
    b->add_listener(std::move(fn));
    return *b;
}

}  // namespace

void SettingsScreen::on_create() {
    build();
}

void SettingsScreen::build() {
    // A second call would add a second box and double the entries in rows_, page_objects_ and
    // tab_objects_.
    if (built_) return;
    built_ = true;
    pages_ = settings_pages();
    Object& box = place(object(), "Box", {0.5f, 0.5f}, {0.0f, 0.0f}, {kBoxWidth, kBoxHeight});
    panel(box, kBoxColour);
    const Vec2 top(0.5f, 1.0f), bottom(0.5f, 0.0f);
    text(place(box, "Title", top, {0.0f, -40.0f}, {600.0f, 52.0f}), "SETTINGS", 34);

    // The listeners hold a Ref instead of this, so a click that comes when the screen is gone
    // finds null and does nothing.
    const engine::Ref<SettingsScreen> self(this);
    auto guarded = [self](std::function<void(SettingsScreen&)> fn) {
        return [self, fn = std::move(fn)] {
            SettingsScreen* s = self.get();
            if (!s) return;
            // The release of a pointer button just bound is no click.
            if (s->swallow_click_) {
                // Used up by one click. Without it, binding the primary button while the pointer
                // is over a slot would click that slot on release and start a new capture at once.
                s->swallow_click_ = false;
                return;
            }
            s->click();
            fn(*s);
        };
    };

    Object& tabs = place(box, "Tabs", top, {0.0f, kTabsY}, {kBoxWidth - 40.0f, 46.0f});
    Object& pages = place(box, "Pages", {0.5f, 0.5f}, {0.0f, 0.0f}, {kBoxWidth, kBoxHeight});
    const float n = static_cast<float>(pages_.size());
    for (size_t p = 0; p < pages_.size(); ++p) {
        const SettingsPage& page_info = pages_[p];
        // Centres the tabs around the middle, 220 apart: four pages give -330, -110, 110 and 330,
        // two give -110 and 110. Four tabs of 200 span 860, the full width of the tab strip, so a
        // fifth needs a smaller spacing.
        const float x = (static_cast<float>(p) - (n - 1.0f) * 0.5f) * 220.0f;
        Object& tab = place(tabs, page_info.name, {0.5f, 0.5f}, {x, 0.0f}, {200.0f, 46.0f});
        panel(tab, kTabColour);
        text(tab, page_info.title, 22);
        button(tab, guarded([p](SettingsScreen& s) { s.ShowPage(static_cast<int>(p)); }));
        // Tabs and page objects are added once per page in the order of pages_, so one index
        // serves all three lists.
        tab_objects_.push_back(tab.ref());

        Object& page_object = engine::runtime().create_object(page_info.name, &pages);
        page_objects_.push_back(page_object.ref());
        for (size_t i = 0; i < page_info.rows.size(); ++i) {
            const SettingsRow& row = page_info.rows[i];
            const float y = kFirstRowY - kRowStep * static_cast<float>(i);
            Object& r =
                place(page_object, row.name, top, {0.0f, y}, {kBoxWidth - 60.0f, kRowHeight});
            const Vec2 left(0.0f, 0.5f);
            text(place(r, "Label", left, {200.0f, 0.0f}, {380.0f, kRowHeight}), row.label, 22,
                 engine::TextAlignment::Left, kLabelColour);
            // Keeps a copy of the row beside the texts that show it, so refresh() can go from a
            // value to its text without searching the object tree.
            RowTexts texts;
            texts.row = row;
            if (row.binding) {
                for (int slot = 0; slot < kBindingSlots; ++slot) {
                    Object& k = place(r, slot == 0 ? "Key" : "OtherKey", left,
                                      {slot == 0 ? 515.0f : 725.0f, 0.0f}, {200.0f, kRowHeight});
                    panel(k, kButtonColour);
                    // The text is put on the button's own object, which is how refresh() gets from
                    // it to the image that it colours during a capture.
                    texts.slots[static_cast<size_t>(slot)] =
                        engine::Ref<engine::Text>(&text(k, "", 22));
                    const Action a = row.action;
                    button(k, guarded([a, slot](SettingsScreen& s) { s.start_capture(a, slot); }));
                }
            } else {
                // Copied so that the listeners own their step function and do not depend on the
                // row reference, which ends with this loop pass.
                const auto step = row.step;
                Object& dec = place(r, "Less", left, {486.0f, 0.0f}, {52.0f, kRowHeight});
                panel(dec, kButtonColour);
                text(dec, "<", 26);
                button(dec, guarded([step](SettingsScreen&) { step(-1); }));
                texts.value = engine::Ref<engine::Text>(
                    &text(place(r, "Value", left, {635.0f, 0.0f}, {230.0f, kRowHeight}), "", 22));
                Object& inc = place(r, "More", left, {784.0f, 0.0f}, {52.0f, kRowHeight});
                panel(inc, kButtonColour);
                text(inc, ">", 26);
                button(inc, guarded([step](SettingsScreen&) { step(+1); }));
            }
            // Rows of all pages go into one list, so refresh() also keeps the hidden pages up to
            // date.
            rows_.push_back(std::move(texts));
        }
    }

    hint_ = engine::Ref<engine::Text>(
        &text(place(box, "Hint", bottom, {0.0f, 108.0f}, {kBoxWidth - 40.0f, 50.0f}), "", 18,
              engine::TextAlignment::Center, kLabelColour));
    Object& reset = place(box, "Reset", bottom, {-170.0f, 44.0f}, {320.0f, 54.0f});
    panel(reset, kButtonColour);
    text(reset, "RESET TO DEFAULTS", 24);
    button(reset, guarded([](SettingsScreen& s) { s.ResetToDefaults(); }));
    Object& back = place(box, "Back", bottom, {190.0f, 44.0f}, {240.0f, 54.0f});
    panel(back, kButtonColour);
    text(back, "BACK", 24);
    button(back, guarded([](SettingsScreen& s) { s.Close(); }));

    // Comes last because it needs the finished page and tab lists. It hides the other pages and,
    // through refresh(), fills the value, key and hint texts that were created empty.
    ShowPage(page);
}

// --- behaviour ------------------------------------------------------------------------------

// The screens shown now, kept as they open and close (the game's input asks every frame).
namespace {
// A static inside the function is created at first use, so the list exists whichever screen or
// caller asks first.
std::vector<engine::Ref<SettingsScreen>>& open_screens() {
    static std::vector<engine::Ref<SettingsScreen>> open;
    return open;
}
}  // namespace

// Entries whose screen is gone are dropped before this one is added. A screen opened again also
// goes back through ShowPage(), which brings its texts up to date with changes made while it was
// closed.
void SettingsScreen::on_enable() {
    auto& open = open_screens();
    std::erase_if(open, [](const engine::Ref<SettingsScreen>& r) { return !r.get(); });
    open.emplace_back(this);
    if (!built_) return;  // on_create builds it, and shows the page
    ShowPage(page);
}

void SettingsScreen::on_disable() {
    std::erase_if(open_screens(), [this](const engine::Ref<SettingsScreen>& r) {
        return !r.get() || r.get() == this;
    });
    // A closed screen must not keep waiting for a key, nor eat the first click or back press after
    // it is opened again.
    capturing_ = false;
    swallow_back_ = false;
    swallow_click_ = false;
}

// Only deactivates the object. The widgets and the page number stay for the next opening.
void SettingsScreen::Close() {
    object().set_active(false);
}

void SettingsScreen::ResetToDefaults() {
    // Ends a waiting capture first, or the next key pressed would overwrite one of the bindings
    // just reset.
    end_capture();
    reset_all_settings();
    refresh();
}

void SettingsScreen::ShowPage(int index) {
    // An index outside the list falls back to the first page: 3 is Sound where there are four
    // pages, but becomes 0 where there are two. Before build() the list is empty, so any index
    // becomes 0.
    if (index < 0 || index >= static_cast<int>(page_objects_.size())) index = 0;
    page = index;
    // A capture belongs to a slot on the page being left; kept on, it would bind a key to a slot
    // the player no longer sees.
    end_capture();
    for (size_t p = 0; p < page_objects_.size(); ++p) {
        if (Object* o = page_objects_[p].get()) o->set_active(static_cast<int>(p) == index);
        if (Object* tab = tab_objects_[p].get())
            if (auto* img = tab->get_component<engine::Image>())
                img->color = static_cast<int>(p) == index ? kTabShownColour : kTabColour;
    }
    refresh();
}

bool SettingsScreen::any_open() {
    for (const auto& ref : open_screens())
        if (SettingsScreen* s = ref.get(); s && s->is_active_and_enabled()) return true;
    return false;
}

// ScreenNavigation asks this before it reads its own keys, so that Tab, Enter or an arrow can be
// bound without also moving the focus or clicking.
bool SettingsScreen::capturing() {
    for (const auto& ref : open_screens())
        if (SettingsScreen* s = ref.get(); s && s->is_active_and_enabled() && s->capturing_)
            return true;
    return false;
}

void SettingsScreen::click() {
    // The menus' click sound, where the scene has one.
    if (Object* sound = engine::find_object("ButtonClickSound"))
        if (auto* source = sound->get_component<engine::AudioSource>()) source->play();
}

void SettingsScreen::start_capture(Action action, int slot) {
    capturing_ = true;
    capture_action_ = action;
    capture_slot_ = slot;
    // Remembered so that capture_input() can skip the rest of this frame.
    capture_frame_ = engine::runtime().frame_count();
    refresh();
}

void SettingsScreen::end_capture() {
    capturing_ = false;
}

// A capture comes before the back key, so Escape cancels the wait instead of closing the screen.
// Closing returns early, as the texts need no update then.
void SettingsScreen::on_update() {
    if (capturing_) {
        capture_input();
    } else {
        // A pointer button bound and let go off the screen's buttons clicked nothing.
        if (swallow_click_ && !Input::get_mouse_button(0) && !Input::get_mouse_button(1) &&
            !Input::get_mouse_button(2) && !Input::get_mouse_button_up(0) &&
            !Input::get_mouse_button_up(1) && !Input::get_mouse_button_up(2))
            swallow_click_ = false;
        if (take_back_key()) {
            if (swallow_back_) {
                swallow_back_ = false;
            } else {
                click();
                Close();
                return;
            }
        }
    }
    refresh();
}

// The next key or pointer button pressed after the frame the capture began becomes the
// binding; Escape or the pad's B cancels (its release is swallowed, not a close), Backspace or
// Delete clears the slot.
void SettingsScreen::capture_input() {
    // The press that chose the slot may still count as new in this frame: without this check,
    // Enter on a focused slot could bind Enter to it.
    if (engine::runtime().frame_count() == capture_frame_) return;
    using engine::Key;
    // Tested before the loop over the keys, so Escape, and likewise Backspace and Delete below,
    // can't become bindings here.
    if (Input::get_key_down(Key::Escape) || Input::get_pad_button_down(engine::PadButton::B) ||
        Input::get_pad_button_down(engine::PadButton::Back)) {
        end_capture();
        // The next back press that on_update() takes clears this flag instead of closing the
        // screen.
        swallow_back_ = true;
        return;
    }
    if (Input::get_key_down(Key::Backspace) || Input::get_key_down(Key::Delete)) {
        // A default Binding has kind None, whose name is empty, so the slot then shows "-".
        bind_action(capture_action_, capture_slot_, Binding{});
        end_capture();
        return;
    }
    // The first match ends the capture: of several keys pressed in one frame the lowest in enum
    // order wins, and a key wins over a pointer button. With no press at all the capture goes on.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (Input::get_key_down(static_cast<Key>(k))) {
            bind_action(capture_action_, capture_slot_, Binding::of_key(static_cast<Key>(k)));
            end_capture();
            return;
        }
    for (int b = 0; b < 3; ++b)
        if (Input::get_mouse_button_down(b)) {
            bind_action(capture_action_, capture_slot_, Binding::of_mouse(b));
            // Stays set while a button is held and through the frame of its release, when the
            // click would come. If no listener has used it up by then, on_update() clears it in
            // the next frame.
            swallow_click_ = true;
            end_capture();
            return;
        }
}

// Goes over every row, as one change can alter another: binding a key that another action had
// gives that action this slot's old one. It runs each frame while the screen is open, so a text is
// written only when it differs.
void SettingsScreen::refresh() {
    auto set = [](const engine::Ref<engine::Text>& t, const std::string& value) {
        if (engine::Text* x = t.get(); x && x->text != value) x->text = value;
    };
    const PlayerSettings& s = player_settings();
    for (const RowTexts& r : rows_) {
        // Binding rows have no value function, and calling an empty std::function throws, so they
        // must take the other path.
        if (!r.row.binding) {
            set(r.value, r.row.value());
            continue;
        }
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            // Action and slot must both match, so just one slot shows the prompt. The others get
            // the plain colour again, which also clears the highlight once a capture ends.
            const bool waiting =
                capturing_ && capture_action_ == r.row.action && capture_slot_ == slot;
            const std::string name = s.binding(r.row.action, slot).name();
            set(r.slots[static_cast<size_t>(slot)], waiting        ? "PRESS A KEY"
                                                    : name.empty() ? "-"
                                                                   : name);
            if (engine::Text* t = r.slots[static_cast<size_t>(slot)].get())
                if (auto* img = t->object().get_component<engine::Image>())
                    img->color = waiting ? kCaptureColour : kButtonColour;
        }
    }
    std::string hint;
    if (capturing_) {
        hint = "Press a key or a mouse button for " + std::string(action_label(capture_action_)) +
               ". Esc cancels, Backspace clears.";
    } else if (page >= 0 && page < static_cast<int>(pages_.size()) &&
               pages_[static_cast<size_t>(page)].name == "Keys") {
        hint =
            "Gamepad: left stick moves, right stick aims, RT fires, LT zooms, Start pauses, B goes "
            "back.";
    } else {
        hint = "Changes apply at once and are kept for the next time.";
    }
    set(hint_, hint);
}
