/*
 * Keeps one process-wide record of axes, switches and their edges, and answers the game's queries
 * from it. A device write changes the held state at once and notes an edge as pending; begin_frame
 * then moves pending edges to where the down and up queries look. The same record can be written
 * as one line of text and rebuilt from it, so a replayed frame gives the same answers. Nothing
 * here locks, so calls must come from one thread at a time.
 */
#include "engine/core/input.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);
constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
constexpr size_t kButtons = 3;

/// Held states with their edges: pending ones (set since the last frame began) and the ones
/// the current frame shows.
template <size_t N>
struct Switches {
    std::array<bool, N> held{};
    std::array<bool, N> down{};
    std::array<bool, N> up{};
    std::array<bool, N> pending_down{};
    std::array<bool, N> pending_up{};

    // Only a change of state makes an edge, so a repeated report of a held key adds nothing. The
    // opposite change does not cancel a pending edge: a press and release between two frames
    // leaves held false but both pending flags true, so the next frame still shows the click.
    void set(size_t i, bool h) {
        if (h && !held[i]) pending_down[i] = true;
        if (!h && held[i]) pending_up[i] = true;
        held[i] = h;
    }
    // The pending edges replace the shown ones instead of being merged in, so an edge lasts from
    // one call to the next. Without the two fills the same press would show again in the following
    // frame. held is left alone.
    void begin_frame() {
        down = pending_down;
        up = pending_up;
        pending_down.fill(false);
        pending_up.fill(false);
    }
};

struct State {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string for each lookup.
    std::map<std::string, float, std::less<>> axes;
    Switches<kButtons> buttons;
    Switches<kKeys> keys;
    Switches<kPadButtons> pad;
    bool pad_connected = false;
    bool pointer_locked = false;
    std::optional<Input::Rumble> rumble;
};

State& state() {
    static State s;
    return s;
}

size_t index(Key k) {
    return static_cast<size_t>(k);
}
size_t index(PadButton b) {
    return static_cast<size_t>(b);
}
bool is_button(int b) {
    return b >= 0 && static_cast<size_t>(b) < kButtons;
}

// The enum value of a Key is the index here, so the names must stand in the order of the
// enumerators. A key added to the enum without a name would still compile and leave an empty name
// at the end.
constexpr std::array<std::string_view, kKeys> kKeyNames{
    "Escape",     "Left Alt",    "Left Ctrl",  "W",           "A",     "S",   "D",         "Z",
    "Space",      "B",           "C",          "E",           "F",     "G",   "H",         "I",
    "J",          "K",           "L",          "M",           "N",     "O",   "P",         "Q",
    "R",          "T",           "U",          "V",           "X",     "Y",   "0",         "1",
    "2",          "3",           "4",          "5",           "6",     "7",   "8",         "9",
    "Up Arrow",   "Down Arrow",  "Left Arrow", "Right Arrow", "Enter", "Tab", "Backspace", "Delete",
    "Left Shift", "Right Shift", "Right Ctrl", "Right Alt"};

}  // namespace

// Key::Count and values beyond it give an empty view instead of reading past the table.
std::string_view key_name(Key key) {
    return index(key) < kKeys ? kKeyNames[index(key)] : std::string_view();
}

std::optional<Key> key_from_name(std::string_view name) {
    for (size_t i = 0; i < kKeys; ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

float Input::get_axis(std::string_view name) {
    auto it = state().axes.find(name);
    return it == state().axes.end() ? 0.0f : it->second;
}

bool Input::get_mouse_button(int b) {
    return is_button(b) && state().buttons.held[size_t(b)];
}
bool Input::get_mouse_button_down(int b) {
    return is_button(b) && state().buttons.down[size_t(b)];
}
bool Input::get_mouse_button_up(int b) {
    return is_button(b) && state().buttons.up[size_t(b)];
}

// The key is used as an index unchecked, so it must be below Key::Count. The pad queries and the
// key and pad setters have the same precondition; pointer buttons are plain ints and go through
// is_button instead.
bool Input::get_key(Key key) {
    return state().keys.held[index(key)];
}
bool Input::get_key_up(Key key) {
    return state().keys.up[index(key)];
}
bool Input::get_key_down(Key key) {
    return state().keys.down[index(key)];
}

bool Input::get_pad_button(PadButton b) {
    return state().pad.held[index(b)];
}
bool Input::get_pad_button_down(PadButton b) {
    return state().pad.down[index(b)];
}
bool Input::get_pad_button_up(PadButton b) {
    return state().pad.up[index(b)];
}
bool Input::pad_connected() {
    return state().pad_connected;
}

bool Input::pointer_locked() {
    return state().pointer_locked;
}
void Input::set_pointer_locked(bool locked) {
    state().pointer_locked = locked;
}

void Input::request_rumble(float strength, float seconds) {
    state().rumble = Rumble{strength, seconds};
}

// The request is copied out before it is cleared, so each one is handed over once and a second
// call gives nullopt until a new request comes.
std::optional<Input::Rumble> Input::take_rumble() {
    std::optional<Rumble> r = state().rumble;
    state().rumble.reset();
    return r;
}

void Input::set_axis(std::string_view name, float value) {
    auto it = state().axes.find(name);
    if (it == state().axes.end())
        state().axes.emplace(std::string(name), value);
    else
        it->second = value;
}

void Input::set_mouse_button(int b, bool held) {
    if (is_button(b)) state().buttons.set(size_t(b), held);
}

void Input::set_key(Key key, bool held) {
    state().keys.set(index(key), held);
}

void Input::set_pad_button(PadButton b, bool held) {
    state().pad.set(index(b), held);
}

void Input::set_pad_connected(bool connected) {
    state().pad_connected = connected;
}

void Input::begin_frame() {
    state().buttons.begin_frame();
    state().keys.begin_frame();
    state().pad.begin_frame();
}

// A fresh State also drops the axes, the pending edges, the pointer lock, the pad connection and a
// rumble not yet taken.
void Input::reset() {
    state() = State{};
}

// --- the frame as text ------------------------------------------------------------------------
// "k=HELD/DOWN/UP b=HELD/DOWN/UP p=HELD/DOWN/UP c=0|1 l=0|1 a=NAME:VALUE,NAME:VALUE": the keys,
// the pointer buttons and the pad's buttons as hex digits (four switches a digit, the first
// switch in the lowest bit of the first digit), whether a pad is connected, the pointer lock,
// and the axes with their exact values (hexadecimal floats). Axis names hold no ' ', ':', ','
// or '_' of their own: a space in a name is written as '_'.

namespace {

// The digit count rounds up so that a partial last group still gets a digit: 3 pointer buttons
// take one, 14 pad buttons take four. Switch i sets bit i % 4 of digit i / 4, so buttons 0 and 2
// together give "5".
template <size_t N>
std::string bits_text(const std::array<bool, N>& a) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<int, (N + 3) / 4> digits{};
    for (size_t i = 0; i < N; ++i)
        if (a[i]) digits[i / 4] |= 1 << (i % 4);
    std::string out;
    for (int d : digits) out += kDigits[d];
    return out;
}

// Accepts only what bits_text can produce: the exact length, lower-case digits and no bit beyond
// N. For the 3 pointer buttons "7" is read, while "8" would set a fourth switch and is refused. A
// failure can leave the array partly written, so pass one that may be thrown away.
template <size_t N>
bool read_bits(std::string_view text, std::array<bool, N>& a) {
    if (text.size() != (N + 3) / 4) return false;
    for (size_t d = 0; d < text.size(); ++d) {
        const char c = text[d];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) return false;
        for (size_t b = 0; b < 4; ++b) {
            const size_t i = d * 4 + b;
            if (i < N)
                a[i] = (v >> b) & 1;
            else if ((v >> b) & 1)
                return false;
        }
    }
    return true;
}

template <size_t N>
std::string switches_text(const Switches<N>& s) {
    return bits_text(s.held) + "/" + bits_text(s.down) + "/" + bits_text(s.up);
}

template <size_t N>
bool read_switches(std::string_view text, Switches<N>& s) {
    // When there is no first slash, npos itself is the start of the second search, which then
    // finds nothing either; npos + 1 would wrap to 0.
    const size_t a = text.find('/'), b = text.find('/', a == text.npos ? a : a + 1);
    if (a == text.npos || b == text.npos) return false;
    return read_bits(text.substr(0, a), s.held) &&
           read_bits(text.substr(a + 1, b - a - 1), s.down) && read_bits(text.substr(b + 1), s.up);
}

// The copy gives strtof the terminator it needs. Comparing end with the end of the string refuses
// trailing characters, and empty text needs its own test because there end matches without a
// number having been read.
std::optional<float> read_float(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

// Pending edges and a waiting rumble are not written. The map is sorted, so the axes come out in
// name order whatever order they were set in.
std::string Input::frame_text() {
    const State& s = state();
    std::string out = "k=" + switches_text(s.keys) + " b=" + switches_text(s.buttons) +
                      " p=" + switches_text(s.pad) + " c=" + (s.pad_connected ? "1" : "0") +
                      " l=" + (s.pointer_locked ? "1" : "0") + " a=";
    bool first = true;
    for (const auto& [name, value] : s.axes) {
        if (value == 0.0f) continue;  // reads as an axis never written
        std::string n = name;
        for (char& c : n)
            if (c == ' ') c = '_';
        char v[48];
        std::snprintf(v, sizeof v, "%a", static_cast<double>(value));
        out += (first ? "" : ",") + n + ":" + v;
        first = false;
    }
    return out;
}

// Parses into a separate State that replaces the current one only at the end, so an early return
// changes nothing. The parts may come in any order. Pending edges in next start out false, which
// is how the old ones are dropped.
bool Input::set_frame_text(std::string_view text) {
    State next;
    bool keys = false, buttons = false, pad = false, connected = false, lock = false, axes = false;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        const std::string_view part = text.substr(0, space);
        // The last part has no space after it, so text must be emptied by hand: npos + 1 would
        // wrap to 0 and read the same line again without end.
        text = space == text.npos ? std::string_view() : text.substr(space + 1);
        if (part.size() < 2 || part[1] != '=') return false;
        const std::string_view value = part.substr(2);
        switch (part[0]) {
            case 'k':
                keys = read_switches(value, next.keys);
                break;
            case 'p':
                pad = read_switches(value, next.pad);
                break;
            case 'c':
                connected = value == "0" || value == "1";
                next.pad_connected = value == "1";
                break;
            case 'b':
                buttons = read_switches(value, next.buttons);
                break;
            case 'l':
                lock = value == "0" || value == "1";
                next.pointer_locked = value == "1";
                break;
            case 'a': {
                // Set before the loop because an empty list is valid: a frame whose axes are all
                // zero ends in "a=".
                axes = true;
                for (std::string_view rest = value; !rest.empty();) {
                    const size_t comma = rest.find(',');
                    const std::string_view item = rest.substr(0, comma);
                    rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 1);
                    const size_t colon = item.find(':');
                    if (colon == item.npos || colon == 0) return false;
                    const auto v = read_float(item.substr(colon + 1));
                    if (!v) return false;
                    std::string name(item.substr(0, colon));
                    for (char& c : name)
                        if (c == '_') c = ' ';
                    next.axes[name] = *v;
                }
                break;
            }
            default:
                return false;
        }
    }
    // A part that is missing and a switch part that failed to read both leave their flag false, so
    // this one test refuses either.
    if (!keys || !buttons || !pad || !connected || !lock || !axes) return false;
    next.rumble = state().rumble;  // what the game asked of the pad is not input
    state() = std::move(next);
    return true;
}

}  // namespace engine
