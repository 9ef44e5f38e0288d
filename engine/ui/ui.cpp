// Screen elements: layout, canvases, images, texts and buttons.
#include "engine/ui/ui.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"

namespace engine {

// --- layout -------------------------------------------------------------------------------

namespace {
Vec2 g_screen_size{1280.0f, 720.0f};
}

Vec2 ui_screen_size() {
    return g_screen_size;
}
void set_ui_screen_size(Vec2 size) {
    // Keeps both sides at one pixel or more, so a window reported with no height does not bring
    // the canvas scale down to zero.
    g_screen_size = glm::max(size, Vec2(1.0f));
}

// Works in y-up pixels. In a parent of (0, 0, 1000, 500) at scale 2, with both anchors and the
// pivot at (1, 0), offset (-20, 10) and size (200, 50), the result is (560, 20, 400, 100): its
// right edge lies 40 pixels inside the parent's. The size is held at zero or more, so a strongly
// negative one gives an empty rect, not an inverted one.
Vec4 Rect::resolve(Vec4 parent, float scale) const {
    const Vec2 porigin(parent.x, parent.y);
    const Vec2 psize(parent.z, parent.w);
    const Vec2 lo = porigin + anchor_min * psize;
    const Vec2 hi = porigin + anchor_max * psize;
    // Between split anchors the size grows the anchored span; at one anchor point it is absolute.
    const Vec2 sz = glm::max((hi - lo) + size * scale, Vec2(0.0f));
    // The pivot picks a point both in the anchored span and in the rect, and the two are brought
    // together before the offset. With anchors 0 to 1, width -40 and pivot 0.5 in a parent 1000
    // wide, the rect is 960 wide and starts at 500 - 480 = 20, an equal margin on both sides.
    const Vec2 anchor_point = lo + (hi - lo) * pivot;
    const Vec2 origin = anchor_point + offset * scale - sz * pivot;
    return Vec4(origin.x, origin.y, sz.x, sz.y);
}

void Rect::describe(TypeBuilder<Rect>& t) {
    t.field("anchor_min", &Rect::anchor_min);
    t.field("anchor_max", &Rect::anchor_max);
    t.field("offset", &Rect::offset);
    t.field("size", &Rect::size);
    t.field("pivot", &Rect::pivot);
}

Canvas* UiElement::canvas() const {
    for (Object* o = &object(); o; o = o->parent())
        if (auto* c = o->get_component<Canvas>()) return c;
    return nullptr;
}

// An element under no canvas is not visible, whatever its own state. Only the nearest canvas is
// asked.
bool UiElement::visible() const {
    if (!is_active_and_enabled()) return false;
    Canvas* c = canvas();
    return c && c->is_active_and_enabled();
}

Vec4 UiElement::screen_rect() const {
    // The rects from the canvas down to this object, each inside the one above.
    std::vector<const Object*> chain;
    const Canvas* c = nullptr;
    for (const Object* o = &object(); o; o = o->parent()) {
        // Stops before the canvas's object joins the chain, so a Rect on that object is not
        // applied: the canvas is the whole window. Without a canvas the walk ends at the root with
        // c null, and the scale is 1.
        if ((c = o->get_component<Canvas>())) break;
        chain.push_back(o);
    }
    const float scale = c ? c->scale_for(g_screen_size.y) : 1.0f;
    Vec4 r(0.0f, 0.0f, g_screen_size.x, g_screen_size.y);
    // The chain was gathered from the child upward, so it is walked backwards to resolve parents
    // first. An object without a Rect leaves r as it is.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const Rect* rect = (*it)->get_component<Rect>()) r = rect->resolve(r, scale);
    return r;
}

// --- components ---------------------------------------------------------------------------

float Canvas::scale_for(float window_height) const {
    // At a reference height of 720, a window 1080 high gives 1.5. The width plays no part, so a
    // wider window gains room but not larger elements.
    return reference_height > 0.0f ? window_height / reference_height : 1.0f;
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("sort_order", &Canvas::sort_order);
    t.field("reference_height", &Canvas::reference_height);
}

// The field is public, and writing it directly bypasses this clamp.
void Image::set_fill_amount(float f) {
    fill_amount = std::clamp(f, 0.0f, 1.0f);
}

void Image::describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("sprite", &Image::sprite);
    t.field("fill_amount", &Image::fill_amount);
    t.field("fill_method", &Image::fill_method);
    t.field("preserve_aspect", &Image::preserve_aspect);
    t.field("surround_color", &Image::surround_color);
    t.field("blocks_pointer", &Image::blocks_pointer);
}

void Text::on_create() {
    // Replaces text once, at creation, so a later set_text stands. On desktop the original wording
    // is not kept in the component.
    if (!desktop_text.empty() && !Platform::is_android()) text = desktop_text;
}

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::text);
    t.field("desktop_text", &Text::desktop_text);
    t.field("font_size", &Text::font_size);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
}

// --- buttons ------------------------------------------------------------------------------

void Codec<ButtonBinding>::read(const Data& d, ButtonBinding& v, LoadContext& ctx) {
    // Starts from defaults so that nothing of a binding already in v, such as has_arg, survives
    // when its key is absent.
    v = ButtonBinding{};
    if (!d.is_map())
        d.fail(
            "a click binding is {target: PATH, call: Class.Op, arg: ...}, {show: PATH} or "
            "{hide: PATH}");
    // Showing or hiding an object is the binding's only key.
    if (d.entries.size() == 1 && (d.entries[0].first == "show" || d.entries[0].first == "hide")) {
        const auto& [key, value] = d.entries[0];
        if (value.is_null()) value.fail(key + " needs the path of an object");
        Codec<ObjectRef>::read(value, v.target, ctx);
        v.action = key == "show" ? ButtonBinding::Action::Show : ButtonBinding::Action::Hide;
        return;
    }
    const Data* call = nullptr;
    for (auto& [key, value] : d.entries) {
        // Reached when show or hide comes with other keys, since the single-key form has returned
        // above.
        if (key == "show" || key == "hide") {
            value.fail("'" + key + "' stands alone in its binding: {" + key + ": PATH}");
        } else if (key == "target") {
            Codec<ObjectRef>::read(value, v.target, ctx);
        } else if (key == "call") {
            call = &value;
        } else if (key == "arg") {
            if (!value.is_null() && !value.is_scalar()) value.fail("arg must be one value");
            // Kept as text: the type it must have depends on the operation, which is looked up
            // only at the click.
            v.arg = value.scalar;
            v.has_arg = true;
        } else {
            value.fail("unknown click binding key '" + key + "'");
        }
    }
    if (!call || !call->is_scalar()) d.fail("a click binding needs call: Class.Op");
    // Splits at the last dot, so only the operation's name must be free of dots: A.B.Run becomes
    // component A.B and operation Run. Run, .Run and A. are refused, as one half would be empty.
    const auto dot = call->scalar.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == call->scalar.size())
        call->fail("call must be Class.Op, not '" + call->scalar + "'");
    v.component = call->scalar.substr(0, dot);
    v.op = call->scalar.substr(dot + 1);
}

namespace {
/// The text as a YAML flow scalar: plain when it reads back as itself, else double-quoted.
std::string flow_scalar(const std::string& t) {
    // Errs towards quoting: any character with a meaning in YAML forces quotes, wherever it
    // stands. The empty text, null and ~ are quoted too, since plain they would read back as null
    // and not as text.
    const bool plain = !t.empty() && t.find_first_of(",:{}[]#&*!|>'\"%@`\\") == std::string::npos &&
                       t.front() != ' ' && t.back() != ' ' && t.front() != '-' &&
                       t.front() != '?' && t != "null" && t != "~";
    if (plain) return t;
    std::string q = "\"";
    for (char ch : t) {
        if (ch == '"' || ch == '\\') q += '\\';
        q += ch;
    }
    return q + "\"";
}
}  // namespace

std::string Codec<ButtonBinding>::write(const ButtonBinding& v) {
    if (v.action != ButtonBinding::Action::Call)
        return std::string(v.action == ButtonBinding::Action::Show ? "{show: " : "{hide: ") +
               Codec<ObjectRef>::write(v.target) + "}";
    std::string s =
        "{target: " + Codec<ObjectRef>::write(v.target) + ", call: " + v.component + "." + v.op;
    if (v.has_arg) s += ", arg: " + flow_scalar(v.arg);
    return s + "}";
}

namespace {

/// The argument a binding passes to op: its text converted, or the type's zero when absent.
OpArg binding_arg(const ButtonBinding& b, const OpInfo& op) {
    // An operation without a parameter ignores an arg given in the binding.
    if (op.arg == ArgKind::None) return {};
    if (b.has_arg) return parse_op_arg(op.arg, b.arg);
    switch (op.arg) {
        case ArgKind::Int:
            return 0;
        case ArgKind::Float:
            return 0.0f;
        case ArgKind::Bool:
            return false;
        default:
            return std::string();
    }
}

/// Converts the binding's argument for op; logs and returns false when it does not fit.
bool convert_arg(const std::string& where, const ButtonBinding& b, const OpInfo& op, OpArg& out) {
    // Only invalid_argument is turned into a log line here; any other exception passes on to the
    // caller.
    try {
        out = binding_arg(b, op);
        return true;
    } catch (const std::invalid_argument& e) {
        log_error(where + b.component + "." + b.op + " argument '" + b.arg + "': " + e.what());
        return false;
    }
}

// Runs one binding. A missing target, component or operation, or an argument that does not fit, is
// logged with the button's path and ends this binding only, so click goes on to the next. Names
// are resolved at each click, not when the scene loads.
void fire(Button& button, const ButtonBinding& b) {
    const std::string where = "Button " + button.object().path() + ": ";
    if (b.action != ButtonBinding::Action::Call) {
        const bool show = b.action == ButtonBinding::Action::Show;
        if (Object* target = b.target.get())
            target->set_active(show);
        else
            log_error(where + (show ? "show" : "hide") + " target is missing");
        return;
    }
    // A process-wide holder's operation needs no target object.
    const TypeInfo* type = TypeRegistry::global().find(b.component);
    // Tested before the target is looked at, so a static holder's binding works with no target.
    // Its operation is called with a null instance.
    if (type && type->is_static_holder) {
        const OpInfo* op = type->find_op(b.op);
        OpArg arg;
        if (!op) {
            log_error(where + b.component + " has no operation " + b.op);
        } else if (convert_arg(where, b, *op, arg)) {
            // A named local, so that the pointer from c_str stays valid throughout the guarded
            // call.
            const std::string name = b.component + "." + op->name;
            runtime().guarded(button, name.c_str(), [&] { op->call(nullptr, arg); });
        }
        return;
    }
    Object* target = b.target.get();
    if (!target) {
        log_error(where + "click target is missing");
        return;
    }
    // Looks on the target object itself, by class name; components of its children are not
    // searched here.
    Component* c = target->get_component(b.component);
    if (!c) {
        log_error(where + "no " + b.component + " on " + target->path());
        return;
    }
    const OpInfo* op = c->type().find_op(b.op);
    if (!op) {
        log_error(where + b.component + " has no operation " + b.op);
        return;
    }
    OpArg arg;
    if (convert_arg(where, b, *op, arg)) runtime().call_op(*c, op->name, arg);
}

}  // namespace

namespace {
// One observer serves all buttons, and setting another replaces it. The reference returned lets
// the setter assign to the same function that click reads.
std::function<void(Button&)>& click_observer() {
    static std::function<void(Button&)> fn;
    return fn;
}
}  // namespace

void Button::set_click_observer(std::function<void(Button&)> fn) {
    click_observer() = std::move(fn);
}

// The order is observer, bindings, then listeners. True means that the click fired, not that its
// actions succeeded: a binding that fails is only logged.
bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    if (const auto& observe = click_observer()) observe(*this);
    // Copied: a call may change this button's bindings or destroy the button.
    const std::vector<ButtonBinding> bindings = on_click;
    // Working from a copy also settles changes made during the click: a listener added now first
    // runs on the next click, and one removed now still runs in this one.
    const auto listeners = listeners_;
    // Taken while the button surely exists, because the check in the listener loop must not read
    // the id from a destroyed object.
    const Id self = id();
    for (const ButtonBinding& b : bindings) fire(*this, b);
    for (const auto& fn : listeners) {
        // Asked before each listener, since a binding or the listener before it may have destroyed
        // the button, and the guarded call needs a live one.
        if (!handles::lookup(self, handles::Kind::Component)) break;
        runtime().guarded(*this, "on_click", fn);
    }
    return true;
}

void Button::add_listener(std::function<void()> fn) {
    // Listeners are not among the fields in describe; on_click is the described list of actions.
    listeners_.push_back(std::move(fn));
}

void Button::remove_all_listeners() {
    listeners_.clear();
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("on_click", &Button::on_click);
    t.op("click", &Button::click_op);
}

// Gives the click operation a form without a result; whether the click fired is dropped here.
void Button::click_op() {
    click();
}

// UiElement has no line of its own, being only the common base of Image, Text and Button.
ENGINE_REGISTER_COMPONENT(Rect)
ENGINE_REGISTER_COMPONENT(TouchOnly)
ENGINE_REGISTER_COMPONENT(Canvas)
ENGINE_REGISTER_COMPONENT(Image)
ENGINE_REGISTER_COMPONENT(Text)
ENGINE_REGISTER_COMPONENT(Button)

}  // namespace engine
