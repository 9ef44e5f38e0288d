// The console. Sections:
//   1. command tables        3. targets and fields     5. running lines
//   2. log lines             4. syntax                 6. the commands
#include "engine/console/console.hpp"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <set>

#include "engine/core/errors.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/button.hpp"

namespace engine {

// --- 1. command tables -------------------------------------------------------------------------

namespace {

// Runs text commands against the live game, from a script or one line at a time. A line is parsed,
// passes check_syntax, and only then reaches execute, which relies on the word counts and number
// forms already being checked. Targets are resolved to objects, components or static classes
// through the runtime and the type registry, and values are read and written as text. Frame
// stepping and commands that can end the game store a quit code, which stops further frames and
// lines. Failures travel as exceptions up to run_line, which prints them and turns them into a
// status.
const std::set<std::string, std::less<>>& builtin_commands() {
    static const std::set<std::string, std::less<>> names = {
        "scene",  "step",  "skip",      "run",     "call", "press",  "get", "set",
        "active", "store", "timescale", "classes", "tree", "expect", "quit"};
    return names;
}

// Set while `skip` runs its frames.
bool frames_hidden = false;

// A function-local static is built on first use, so commands can be registered during static
// initialisation, whatever the order of the source files.
std::map<std::string, Console::Handler, std::less<>>& extra_commands() {
    static std::map<std::string, Console::Handler, std::less<>> m;
    return m;
}

std::map<std::string, Console::Query, std::less<>>& extra_queries() {
    static std::map<std::string, Console::Query, std::less<>> m;
    return m;
}

}  // namespace

// Registering a name again replaces the earlier handler. Built-in names are refused because
// execute tests those first and would never reach the handler.
void Console::add_command(std::string name, Handler handler) {
    if (builtin_commands().count(name))
        throw std::invalid_argument("console command '" + name + "' is built in");
    // A name lives in one table at a time. execute looks at queries before commands, so a leftover
    // query would hide the new command. The erase must come before name is moved from.
    extra_queries().erase(name);
    extra_commands()[std::move(name)] = std::move(handler);
}

// The mirror of add_command: it takes the name out of the command table. A name registered here
// works both as a command that prints its value and after expect.
void Console::add_query(std::string name, Query query) {
    if (builtin_commands().count(name))
        throw std::invalid_argument("console command '" + name + "' is built in");
    extra_commands().erase(name);
    extra_queries()[std::move(name)] = std::move(query);
}

// --- 2. log lines ------------------------------------------------------------------------------

std::vector<std::string> format_log_lines(LogLevel level, std::string_view text) {
    // The mark goes on each line of a message, so an expect log for an error has to include
    // "[error] " in its text.
    const char* mark = level == LogLevel::Error     ? "[error] "
                       : level == LogLevel::Warning ? "[warning] "
                                                    : "";
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        // "a\nb\n" gives two lines, "a" and "b", while an empty text still gives one empty line.
        const size_t nl = text.find('\n', start);
        const std::string_view piece =
            text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        out.push_back(mark + std::string(piece));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
        if (start == text.size()) break;  // a final line feed ends the last line
    }
    return out;
}

Console::Console(std::ostream& out, float frame_time) : out_(out), frame_time_(frame_time) {
    // The sink holds this, so the console must stay at the same address until the destructor
    // removes the sink.
    sink_id_ = add_log_sink([this](LogLevel level, std::string_view text) {
        // A long run without `expect log` must not grow without bound; keep the newest lines.
        if (recent_log_.size() > 200000)
            recent_log_.erase(recent_log_.begin(), recent_log_.begin() + 100000);
        for (auto& l : format_log_lines(level, text)) recent_log_.push_back(std::move(l));
    });
}

Console::~Console() {
    // Without this, the next message logged would call into a destroyed console.
    remove_log_sink(sink_id_);
}

// --- 3. targets and fields ---------------------------------------------------------------------

namespace {

// Climbs the base types, so naming a base class also matches components derived from it.
bool is_of_class(const Component& c, std::string_view cls) {
    for (const TypeInfo* t = &c.type(); t; t = t->base())
        if (t->name == cls) return true;
    return false;
}

// Fails on a misspelt class, so callers can tell that apart from a class with no component in the
// scene.
const TypeInfo& known_class(std::string_view cls) {
    const TypeInfo* t = TypeRegistry::global().find(cls);
    if (!t) throw ScriptError("unknown class '" + std::string(cls) + "'");
    return *t;
}

/// Splits "TARGET.member" at the last dot.
std::pair<std::string, std::string> split_member(std::string_view s) {
    // The last dot is used because earlier ones may belong to the path: "a.b.speed" splits into
    // "a.b" and "speed". A dot at either end is an error.
    const size_t dot = s.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size())
        throw ScriptError("expected TARGET.name, got '" + std::string(s) + "'");
    return {std::string(s.substr(0, dot)), std::string(s.substr(dot + 1))};
}

// Field accessors get the address of the Component base, or null for a static class, which has no
// instance.
void* owner_of(const Console::Target& t) {
    return t.component ? static_cast<void*>(t.component) : nullptr;
}

/// Console values resolve object paths against the loaded scene, at once.
class ValueContext : public LoadContext {
  public:
    Object* resolve_object(const std::string& path, const Data& where) override {
        Object* o = runtime().find_path(path);
        if (!o) where.fail("no object at path '" + path + "'");
        return o;
    }
    void check_template(const std::string& name, const Data& where) override {
        if (!runtime().has_template(name)) where.fail("no template named '" + name + "'");
    }
    // The scene is already loaded, so there is nothing to wait for and deferred work runs on the
    // spot.
    void defer(std::function<void()> fn) override { fn(); }
};

/// "value:1: expected an integer" -> "expected an integer".
std::string strip_location(const std::string& what) {
    // Has to match the label that write_field passes to Data::parse_text; otherwise the location
    // stays in the message.
    const std::string label = "value:";
    if (what.rfind(label, 0) != 0) return what;
    const size_t colon = what.find(": ", label.size());
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// A registered field named "enabled" wins over the component's own switch, both here and in
// write_field.
std::string read_field(const Console::Target& t, const std::string& field) {
    if (const FieldInfo* f = t.type->find_field(field)) return f->write(owner_of(t));
    if (field == "enabled" && t.component) return t.component->enabled() ? "true" : "false";
    throw ScriptError(t.type->name + " has no field '" + field + "'");
}

void write_field(const Console::Target& t, const std::string& field, const std::string& text) {
    const FieldInfo* f = t.type->find_field(field);
    const bool enabled = !f && field == "enabled" && t.component;
    // The field is checked before the value is parsed, so a wrong name is reported even when the
    // value is bad too.
    if (!f && !enabled) throw ScriptError(t.type->name + " has no field '" + field + "'");
    ValueContext ctx;
    try {
        const Data d = Data::parse_text(text, "value");
        if (enabled) {
            bool e = true;
            Codec<bool>::read(d, e, ctx);
            t.component->set_enabled(e);
        } else {
            f->read(owner_of(t), d, ctx);
        }
    } catch (const ContentError& e) {
        // Data errors become script errors that name the field, since a position inside a one-line
        // value would tell the user little.
        throw ScriptError("bad value for " + field + ": " + strip_location(e.what()));
    }
}

// The wording is made to follow "takes" or "needs" in the messages of the call command.
const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::Int:
            return "an integer";
        case ArgKind::Float:
            return "a number";
        case ArgKind::Bool:
            return "true or false";
        case ArgKind::String:
            return "a text";
        case ArgKind::None:
            break;
    }
    return "nothing";
}

}  // namespace

Object& Console::resolve_object(std::string_view target) {
    if (target.empty()) throw ScriptError("expected an object path or #Tag");
    if (target.front() == '#') {
        const std::string_view tag = target.substr(1);
        Object* found = nullptr;
        for (Object* o : runtime().all_objects()) {
            // Objects waiting to be destroyed are passed over, so a tag does not find something
            // that is about to vanish.
            if (o->tag() != tag || o->destroy_pending()) continue;
            if (o->active_in_hierarchy()) return *o;  // as the game finds it: active first
            // Remembers the first inactive match, used only if the whole scan finds no active one.
            if (!found) found = o;
        }
        if (!found) throw ScriptError("no object tagged '" + std::string(tag) + "'");
        return *found;
    }
    Object* o = runtime().find_path(target);
    if (!o) throw ScriptError("no object at path '" + std::string(target) + "'");
    return *o;
}

// Accepts three forms: "@Class" for the only such component in the scene, "PATH:Class" for one on
// a given object, and a bare name for a static class. The result carries the component's actual
// type, so fields of a derived class can be reached through the name of its base.
Console::Target Console::resolve_target(std::string_view target) {
    if (target.empty()) throw ScriptError("expected a target");
    if (target.front() == '@') {
        const std::string_view cls = target.substr(1);
        const TypeInfo& type = known_class(cls);
        if (type.is_static_holder) return Target{&type, nullptr};
        std::vector<Component*> found;
        for (Component* c : runtime().find_components_by_type(cls))
            if (!c->object().destroy_pending()) found.push_back(c);
        if (found.empty()) throw ScriptError("no " + std::string(cls) + " in the scene");
        // Several matches are an error rather than a pick of the first, so a script does not
        // depend on scene order. The message gives two paths to choose from.
        if (found.size() > 1)
            throw ScriptError(std::to_string(found.size()) + " components of class " +
                              std::string(cls) + " in the scene (at " + found[0]->object().path() +
                              ", " + found[1]->object().path() + (found.size() > 2 ? ", ..." : "") +
                              "); name one with PATH:" + std::string(cls));
        return Target{&found[0]->type(), found[0]};
    }
    // Splits at the last colon: "UI/Play:Button" looks for a Button on the object at UI/Play.
    const size_t colon = target.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view cls = target.substr(colon + 1);
        // Called for its error alone: a misspelt class is reported before the object is looked up.
        known_class(cls);
        Object& o = resolve_object(target.substr(0, colon));
        for (auto& c : o.components())
            if (is_of_class(*c, cls)) return Target{&c->type(), c.get()};
        throw ScriptError("object '" + o.path() + "' has no " + std::string(cls));
    }
    const TypeInfo& type = known_class(target);
    if (!type.is_static_holder)
        throw ScriptError(std::string(target) + " is a component class: name it as @" +
                          std::string(target) + " or PATH:" + std::string(target));
    return Target{&type, nullptr};
}

// --- 4. syntax -----------------------------------------------------------------------------------

namespace {

/// An integer written in full, within int range.
std::optional<int> whole_number(std::string_view text) {
    const auto v = parse_script_number(text);
    // The range is tested before the cast, because converting a double outside int's range is
    // undefined. "3" passes, while "3.5" and "3000000000" give nothing.
    if (!v || *v < -2147483648.0 || *v > 2147483647.0 || *v != std::floor(*v)) return std::nullopt;
    return static_cast<int>(*v);
}

// Counts leave out the command word itself.
void need_args(size_t count, size_t min, size_t max, const std::string& usage) {
    if (count < min || count > max) throw ScriptError("usage: " + usage);
}

/// Checks a query's words: words[first] is its name, then count - 1 arguments.
void check_query(const ScriptLine& l, size_t first, size_t count) {
    const std::string& q = l.words[first].text;
    const size_t n = count - 1;
    if (q == "get") return need_args(n, 1, 1, "get TARGET.field");
    if (q == "active") return need_args(n, 1, 1, "active PATH|#Tag");
    if (q == "timescale") return need_args(n, 0, 0, "timescale");
    if (q == "store") {
        need_args(n, 2, 2, "store get-int|get-string KEY");
        const std::string& sub = l.words[first + 1].text;
        if (sub != "get-int" && sub != "get-string")
            throw ScriptError("usage: store get-int|get-string KEY");
        return;
    }
    // Added queries may have any number of arguments here; checking them is left to the query.
    if (extra_queries().count(q)) return;
    throw ScriptError("'" + q +
                      "' is not a query (get, active, store get-int|get-string, timescale)");
}

}  // namespace

// Looks only at the form of a line, not at the scene, so it can run before the objects that the
// line names exist. What it accepts must match what execute reads, since execute indexes words and
// dereferences parsed numbers without testing them again.
void Console::check_syntax(const ScriptLine& l) const {
    // Needed before the next lines: with no words, size() - 1 would wrap around to a huge count.
    if (l.empty()) return;
    const std::string& c = l.command();
    const size_t n = l.words.size() - 1;
    if (c == "scene") return need_args(n, 1, 1, "scene NAME|INDEX");
    if (c == "step" || c == "skip") {
        need_args(n, 0, 1, c + " [N]");
        if (n == 1) {
            auto v = whole_number(l.words[1].text);
            if (!v || *v < 0)
                throw ScriptError(c + " needs a whole number of frames, got '" + l.words[1].text +
                                  "'");
        }
        return;
    }
    if (c == "run") {
        need_args(n, 1, 1, "run SECONDS");
        auto v = parse_script_number(l.words[1].text);
        if (!v || *v < 0) throw ScriptError("run needs seconds, got '" + l.words[1].text + "'");
        return;
    }
    if (c == "call") return need_args(n, 1, 2, "call TARGET.Operation [ARG]");
    if (c == "press") return need_args(n, 1, 1, "press PATH");
    if (c == "set") {
        if (n < 2) throw ScriptError("usage: set TARGET.field VALUE");
        return;
    }
    if (c == "store") {
        if (n >= 1 && (l.words[1].text == "get-int" || l.words[1].text == "get-string"))
            return check_query(l, 0, l.words.size());
        if (n >= 1 && l.words[1].text == "set-int") {
            need_args(n, 3, 3, "store set-int KEY VALUE");
            // Makes it valid for execute to dereference whole_number on the same word later.
            if (!whole_number(l.words[3].text))
                throw ScriptError("store set-int needs an integer, got '" + l.words[3].text + "'");
            return;
        }
        if (n >= 1 && l.words[1].text == "set-string") {
            if (n < 3) throw ScriptError("usage: store set-string KEY VALUE");
            return;
        }
        throw ScriptError(
            "usage: store get-int|get-string KEY, store set-int|set-string KEY VALUE");
    }
    if (c == "get" || c == "active" || c == "timescale") return check_query(l, 0, l.words.size());
    if (c == "classes" || c == "tree" || c == "quit") return need_args(n, 0, 0, c.c_str());
    if (c == "expect") {
        // A quoted "log" is not taken as the log form, so quoting lets it be read as a query name.
        if (n >= 1 && l.words[1].text == "log" && !l.words[1].quoted) {
            if (n < 2) throw ScriptError("usage: expect log TEXT");
            return;
        }
        // The search starts at word 2 because word 1 is the query's name, so 0 can stand for "not
        // found". Quoted words are skipped, which lets an argument look like an operator.
        size_t op = 0;
        for (size_t i = 2; i < l.words.size() && !op; ++i)
            if (!l.words[i].quoted && is_comparison(l.words[i].text)) op = i;
        if (!op || op + 1 >= l.words.size())
            throw ScriptError(
                "usage: expect QUERY OP VALUE (OP one of == != < <= > >=) or expect log TEXT");
        // For "expect get @Player.hp == 3" the operator is word 3, so the query is the 2 words
        // from word 1: its name and one argument.
        return check_query(l, 1, op - 1);
    }
    if (extra_commands().count(c) || extra_queries().count(c)) return;
    throw ScriptError("unknown command '" + c + "'");
}

// --- 5. running lines ----------------------------------------------------------------------------

int Console::run_script(std::istream& in) {
    std::vector<ScriptLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A script saved by an editor that marks its files as UTF-8: the mark is no text.
        if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        try {
            lines.push_back(parse_script_line(text, number));
            check_syntax(lines.back());
        } catch (const std::exception& e) {
            out_ << "error: line " << number << ": " << e.what() << "\n" << std::flush;
            return kConsoleBadInput;
        }
    }
    for (const ScriptLine& l : lines) {
        const int status = run_line(l.text, l.number);
        if (status != kConsoleOk) return status;
        // A quit with status kConsoleOk does not return above, so the finished flag is what ends
        // the loop.
        if (finished_) break;
    }
    // The quit command sets no code, so a script ended by it gives kConsoleOk.
    return quit_code_.value_or(kConsoleOk);
}

int Console::run_line(std::string_view text, int number) {
    // Once finished, further lines are ignored and give the same final status.
    if (finished_) return quit_code_.value_or(kConsoleOk);
    int status = kConsoleOk;
    try {
        const ScriptLine l = parse_script_line(text, number);
        check_syntax(l);
        if (!l.empty()) execute(l);
        // A quit code set by a frame or a handler becomes this line's status and ends the session.
        if (quit_code_) {
            finished_ = true;
            status = *quit_code_;
        }
    } catch (const ExpectationFailed& e) {
        out_ << "error: line " << number << ": " << e.what() << "\n";
        // A failed expectation has a status of its own, so a caller can tell a wrong game state
        // from a line that could not run.
        status = kConsoleExpectFailed;
    } catch (const std::exception& e) {
        out_ << "error: line " << number << ": " << e.what() << "\n";
        status = kConsoleBadInput;
    }
    out_.flush();
    return status;
}

void Console::set_quit_check(std::function<std::optional<int>()> check) {
    quit_check_ = std::move(check);
}

// Returns whether more frames may follow. The check runs after each frame, so a quit stops a long
// step or run at that frame.
bool Console::step_frame() {
    if (quit_code_) return false;
    runtime().step(frame_time_);
    if (quit_check_) quit_code_ = quit_check_();
    return !quit_code_;
}

bool Console::skipping_frames() {
    return frames_hidden;
}

void Console::run_frames(int n) {
    for (int i = 0; i < n && step_frame(); ++i) {
    }
}

void Console::run_seconds(double seconds) {
    const double end = runtime().real_time() + seconds;
    // The small margin keeps rounding in the summed clock from adding a frame when it ends a hair
    // short of the target.
    while (runtime().real_time() + 1e-9 < end && step_frame()) {
    }
}

// --- 6. the commands -------------------------------------------------------------------------

std::string Console::query(const ScriptLine& l, size_t first, size_t count, std::string& label) {
    const std::string& q = l.words[first].text;
    if (q == "get") {
        const std::string& member = l.words[first + 1].text;
        auto [target, field] = split_member(member);
        label = member;
        return read_field(resolve_target(target), field);
    }
    if (q == "active") {
        const std::string& path = l.words[first + 1].text;
        label = "active " + path;
        return resolve_object(path).active_in_hierarchy() ? "true" : "false";
    }
    if (q == "timescale") {
        label = "timescale";
        return format_number(runtime().time_scale());
    }
    if (q == "store") {
        const std::string& key = l.words[first + 2].text;
        label = "store " + key;
        if (l.words[first + 1].text == "get-int") return std::to_string(store().get_int(key));
        return store().get_string(key);
    }
    Args args;
    label = q;
    for (size_t i = first + 1; i < first + count; ++i) {
        args.push_back(l.words[i].text);
        label += " " + l.words[i].text;
    }
    // Copied, so a query that registers its own name again does not destroy the function that is
    // running.
    const Query handler = extra_queries().at(q);
    return handler(args, l.number);
}

void Console::expect(const ScriptLine& l) {
    if (l.words[1].text == "log" && !l.words[1].quoted) {
        const std::string want = l.rest_value(2);
        // The whole line has to match; part of one is not enough.
        const bool seen =
            std::find(recent_log_.begin(), recent_log_.end(), want) != recent_log_.end();
        // Cleared on success and on failure alike, so the next expect log sees only lines logged
        // after this one. Two lines expected from the same step therefore cannot be checked one
        // after the other.
        recent_log_.clear();
        if (!seen) throw ExpectationFailed("expected the log line \"" + want + "\"");
        return;
    }
    size_t op = 0;
    for (size_t i = 2; i < l.words.size() && !op; ++i)
        if (!l.words[i].quoted && is_comparison(l.words[i].text)) op = i;
    std::string label;
    const std::string got = query(l, 1, op - 1, label);
    const std::string want = l.rest_value(op + 1);
    if (!compare_values(got, l.words[op].text, want))
        throw ExpectationFailed("expected " + label + " " + l.words[op].text + " " + want +
                                ", got " + got);
}

void Console::execute(const ScriptLine& l) {
    const std::string& c = l.command();
    Runtime& rt = runtime();
    if (c == "scene") {
        const std::string& arg = l.words[1].text;
        const auto& list = rt.build_list();
        std::string name;
        // Whatever parses as a number is taken as an index, so "1.5" fails as an index and is
        // never tried as a name.
        if (auto index = parse_script_number(arg)) {
            const auto i = whole_number(arg);
            if (!i || *i < 0 || *i >= static_cast<int>(list.size()))
                throw ScriptError("no scene with build index " + arg);
            name = list[static_cast<size_t>(*i)].name;
        } else {
            const bool known = std::any_of(list.begin(), list.end(),
                                           [&](const SceneEntry& e) { return e.name == arg; });
            if (!known) throw ScriptError("no scene named '" + arg + "' in the build list");
            name = arg;
        }
        rt.load_scene_now(name);
    } else if (c == "step") {
        run_frames(l.words.size() > 1 ? *whole_number(l.words[1].text) : 1);
    } else if (c == "skip") {
        // The destructor resets the flag even when a frame throws, so frames do not stay hidden
        // after a failed skip.
        struct Hidden {
            Hidden() { frames_hidden = true; }
            ~Hidden() { frames_hidden = false; }
        } hidden;
        run_frames(l.words.size() > 1 ? *whole_number(l.words[1].text) : 1);
    } else if (c == "run") {
        run_seconds(*parse_script_number(l.words[1].text));
    } else if (c == "call") {
        auto [target_text, op_name] = split_member(l.words[1].text);
        const Target t = resolve_target(target_text);
        const OpInfo* op = t.type->find_op(op_name);
        if (!op) throw ScriptError(t.type->name + " has no operation '" + op_name + "'");
        OpArg arg;
        if (l.words.size() > 2) {
            // Refused rather than ignored, so a script does not seem to pass a value that the
            // operation never sees.
            if (op->arg == ArgKind::None)
                throw ScriptError(t.type->name + "." + op_name + " takes no argument");
            try {
                arg = parse_op_arg(op->arg, l.words[2].text);
            } catch (const std::invalid_argument&) {
                throw ScriptError(t.type->name + "." + op_name + " takes " +
                                  arg_kind_name(op->arg) + ", got '" + l.words[2].text + "'");
            }
        } else if (op->arg != ArgKind::None) {
            if (!op->arg_optional)
                throw ScriptError(t.type->name + "." + op_name + " needs " +
                                  arg_kind_name(op->arg));
            // An optional argument that is left out reaches the operation as an empty text,
            // whatever its kind.
            arg = std::string();
        }
        if (t.component) {
            rt.call_op(*t.component, op_name, arg);
        } else {
            try {
                // A static operation has no component for the runtime to call it on, so it is
                // called directly. What it throws is logged as an error and the line still counts
                // as run.
                op->call(nullptr, arg);
            } catch (const std::exception& e) {
                log_error(t.type->name + "." + op_name + ": " + e.what());
            }
        }
        // The operation may have asked to quit, and without this the request would go unseen until
        // the next frame.
        if (quit_check_) quit_code_ = quit_check_();
    } else if (c == "press") {
        const std::string& path = l.words[1].text;
        // Goes through resolve_object, so "#Tag" works here as well as a path.
        Object& o = resolve_object(path);
        Button* b = o.get_component<Button>();
        if (!b) throw ScriptError("object '" + o.path() + "' has no Button");
        // Tested before the click, so an inactive button gets its own message.
        if (!o.active_in_hierarchy())
            throw ScriptError("the button at " + o.path() + " is inactive");
        if (!b->click())
            throw ScriptError("the button at " + o.path() + " is not interactable or disabled");
        if (quit_check_) quit_code_ = quit_check_();
    } else if (c == "get" || c == "active" || c == "timescale" ||
               (c == "store" && l.words[1].text.rfind("get-", 0) == 0) ||
               extra_queries().count(c)) {
        std::string label;
        const std::string value = query(l, 0, l.words.size(), label);
        out_ << "value: " << label << " = " << value << "\n";
    } else if (c == "set") {
        auto [target, field] = split_member(l.words[1].text);
        write_field(resolve_target(target), field, l.rest(2));
    } else if (c == "store") {
        // The get forms were handled by the query branch above, so only set-int and set-string
        // arrive here, with at least three words after the command.
        const std::string& key = l.words[2].text;
        if (l.words[1].text == "set-int")
            store().set_int(key, *whole_number(l.words[3].text));
        else
            store().set_string(key, l.rest_value(3));
    } else if (c == "classes") {
        for (const TypeInfo* t : TypeRegistry::global().all())
            out_ << "value: class " << t->name << "\n";
    } else if (c == "tree") {
        // A std::function, because a lambda held in auto cannot call itself by name.
        std::function<void(Object&, int)> print = [&](Object& o, int depth) {
            out_ << "value: " << std::string(static_cast<size_t>(depth) * 2, ' ') << o.path()
                 << " active=" << (o.active_self() ? "true" : "false") << " tag=" << o.tag()
                 << " [";
            for (size_t i = 0; i < o.components().size(); ++i) {
                const Component& comp = *o.components()[i];
                out_ << (i ? ", " : "") << comp.type_name() << (comp.enabled() ? "" : "(disabled)");
            }
            out_ << "]\n";
            for (auto& child : o.children())
                if (Object* k = child.get()) print(*k, depth + 1);
        };
        for (Object* root : rt.roots()) print(*root, 0);
    } else if (c == "expect") {
        expect(l);
    } else if (c == "quit") {
        // Only marks the session as finished; the rest of the script is not run and no quit code
        // is set.
        finished_ = true;
    } else {
        const Handler handler = extra_commands().at(c);  // a handler may register commands
        handler(l.args(), out_, l.number);
        if (quit_check_) quit_code_ = quit_check_();
    }
}

}  // namespace engine
