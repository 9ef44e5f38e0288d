/*
 * Turns the text of scene data and console values into typed fields and back, and keeps the table
 * of described classes. Readers take a Data node and report a bad one through its fail, while
 * writers produce text. Object references are reset at once and filled in later through
 * LoadContext::defer; template names are checked on the spot. Operations and messages are found
 * through a per-class index of interned names, built on the first search, so a class and its bases
 * must be registered before that.
 */
#include "engine/core/type_registry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Only these exact spellings count: "TRUE" or "on" is rejected, and out is then left untouched.
bool parse_bool(std::string_view s, bool& out) {
    if (s == "true" || s == "True" || s == "1" || s == "yes") {
        out = true;
        return true;
    }
    if (s == "false" || s == "False" || s == "0" || s == "no") {
        out = false;
        return true;
    }
    return false;
}

template <class T>
bool parse_number(std::string_view s, T& out) {
    // Success needs the whole text consumed. For an int, "12" passes, but "1.5" stops at the dot
    // and fails, as do "12px", an empty text and a value out of range. from_chars also takes no
    // leading space or plus sign.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::vector<float> read_floats(const Data& d, size_t n) {
    // The later indexing by the callers relies on exactly n elements, so a shorter or longer list
    // is refused here.
    if (!d.is_list() || d.items.size() != n)
        d.fail("expected a list of " + std::to_string(n) + " numbers");
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        const Data& it = d.items[i];
        if (!it.is_scalar() || !parse_number(it.scalar, v[i])) it.fail("expected a number");
    }
    return v;
}

}  // namespace

std::string format_number(double v) {
    // Whole numbers take this branch because to_chars picks the shorter form and would turn 100000
    // into "1e+05". Infinities and NaN fail isfinite and go to to_chars.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Floats need their own overload: widened to double, 0.1f would print as 0.10000000149011612
// instead of 0.1. The 1e7 limit lies below 2^24, up to which a float holds each whole number
// exactly.
std::string format_number(float v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e7f) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        return buf;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void Codec<bool>::read(const Data& d, bool& v, LoadContext&) {
    if (!d.is_scalar() || !parse_bool(d.scalar, v)) d.fail("expected true or false");
}

void Codec<int>::read(const Data& d, int& v, LoadContext&) {
    if (!d.is_scalar() || !parse_number(d.scalar, v)) d.fail("expected an integer");
}

void Codec<float>::read(const Data& d, float& v, LoadContext&) {
    if (!d.is_scalar() || !parse_number(d.scalar, v)) d.fail("expected a number");
}

void Codec<double>::read(const Data& d, double& v, LoadContext&) {
    if (!d.is_scalar() || !parse_number(d.scalar, v)) d.fail("expected a number");
}

void Codec<std::string>::read(const Data& d, std::string& v, LoadContext&) {
    if (d.is_null()) {
        v.clear();
        return;
    }
    if (!d.is_scalar()) d.fail("expected a text");
    v = d.scalar;
}

void Codec<std::optional<std::string>>::read(const Data& d, std::optional<std::string>& v,
                                             LoadContext&) {
    // Null gives no value here, whereas the plain string codec turns it into an empty text.
    if (d.is_null()) {
        v.reset();
        return;
    }
    if (!d.is_scalar()) d.fail("expected a text");
    v = d.scalar;
}

void Codec<Vec2>::read(const Data& d, Vec2& v, LoadContext&) {
    auto f = read_floats(d, 2);
    v = {f[0], f[1]};
}
std::string Codec<Vec2>::write(Vec2 v) {
    return "[" + format_number(v.x) + ", " + format_number(v.y) + "]";
}
void Codec<Vec3>::read(const Data& d, Vec3& v, LoadContext&) {
    auto f = read_floats(d, 3);
    v = {f[0], f[1], f[2]};
}
std::string Codec<Vec3>::write(Vec3 v) {
    return "[" + format_number(v.x) + ", " + format_number(v.y) + ", " + format_number(v.z) + "]";
}
void Codec<Vec4>::read(const Data& d, Vec4& v, LoadContext&) {
    auto f = read_floats(d, 4);
    v = {f[0], f[1], f[2], f[3]};
}
std::string Codec<Vec4>::write(Vec4 v) {
    return "[" + format_number(v.x) + ", " + format_number(v.y) + ", " + format_number(v.z) + ", " +
           format_number(v.w) + "]";
}

bool is_null_ref(const Data& d) {
    return d.is_null() ||
           (d.is_scalar() && (d.scalar.empty() || d.scalar == "null" || d.scalar == "~"));
}

void fail_missing_component(const Data& d, const char* type_name) {
    d.fail("object '" + d.scalar + "' has no " + type_name);
}

void Codec<ObjectRef>::read(const Data& d, ObjectRef& v, LoadContext& ctx) {
    // Cleared first, so a null node drops the old target and the reference stays empty until the
    // fix-up runs.
    v = ObjectRef();
    if (is_null_ref(d)) return;
    if (!d.is_scalar()) d.fail("expected an object path");
    // The fix-up holds v and ctx by reference and its own copy of the node. Both v and ctx must
    // therefore stay in place until it has run; moving the owner or growing a vector around v
    // would leave it writing to a stale address.
    ctx.defer([&v, d, &ctx] { v = ObjectRef(ctx.resolve_object(d.scalar, d)); });
}

std::string Codec<ObjectRef>::write(const ObjectRef& v) {
    Object* o = v.get();
    return o ? o->path() : "null";
}

void Codec<TemplateRef>::read(const Data& d, TemplateRef& v, LoadContext& ctx) {
    v = TemplateRef();
    if (is_null_ref(d)) return;
    if (!d.is_scalar()) d.fail("expected a template name");
    ctx.check_template(d.scalar, d);
    v.name = d.scalar;
}

std::string write_component_ref(Component* c) {
    return c ? c->object().path() : "null";
}

void read_record(const Data& d, void* owner, const std::vector<FieldInfo>& fields,
                 LoadContext& ctx) {
    // A null node leaves the record as it is, and so do fields the map does not mention. Fields
    // read before a failing entry keep their new values.
    if (d.is_null()) return;
    if (!d.is_map()) d.fail("expected a map of fields");
    for (auto& [key, value] : d.entries) {
        const FieldInfo* f = nullptr;
        // The scan does not stop at a match, so if two fields share a name the last one described
        // is used.
        for (auto& fi : fields)
            if (fi.name == key) f = &fi;
        if (!f) value.fail("unknown field '" + key + "'");
        f->read(owner, value, ctx);
    }
}

std::string write_record(void* owner, const std::vector<FieldInfo>& fields) {
    std::string s = "{";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += ", ";
        s += fields[i].name + ": " + fields[i].write(owner);
    }
    return s + "}";
}

// The result holds exactly the variant alternative that arg_value later asks for: "2" becomes the
// float 2 for ArgKind::Float but the int 2 for ArgKind::Int. A string operation accepts any text,
// including an empty one.
OpArg parse_op_arg(ArgKind kind, std::string_view text) {
    switch (kind) {
        case ArgKind::None:
            if (!text.empty()) throw std::invalid_argument("takes no argument");
            return {};
        case ArgKind::Int: {
            int v;
            if (!parse_number(text, v)) throw std::invalid_argument("expected an integer");
            return v;
        }
        case ArgKind::Float: {
            float v;
            if (!parse_number(text, v)) throw std::invalid_argument("expected a number");
            return v;
        }
        case ArgKind::Bool: {
            bool v;
            if (!parse_bool(text, v)) throw std::invalid_argument("expected true or false");
            return v;
        }
        case ArgKind::String:
            return std::string(text);
    }
    return {};
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    // The class itself is searched before its bases, so a field described again in a derived class
    // hides the base's.
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

namespace {

/// The entry of the name's number in an index sorted by number, or nullptr.
template <class T>
const T* find_in(const std::vector<std::pair<std::uint32_t, const T*>>& index, Name n) {
    const auto it = std::lower_bound(index.begin(), index.end(), n.id(),
                                     [](const auto& e, std::uint32_t id) { return e.first < id; });
    return it != index.end() && it->first == n.id() ? it->second : nullptr;
}

/// Sorts entries by number; of entries with the same number the first (the most derived
/// class's) stays.
template <class T>
void sort_index(std::vector<std::pair<std::uint32_t, const T*>>& index) {
    // Stability matters: index() adds the derived class's entries first. With (7, derived) and (7,
    // base), the sort keeps that order and unique then drops the base's entry.
    std::stable_sort(index.begin(), index.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    index.erase(std::unique(index.begin(), index.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                index.end());
}

}  // namespace

// The index stores pointers into the ops and messages vectors of the whole chain, so those must
// not change once it is built. A base registered later would never be picked up, as the result is
// kept. Though const, the first call writes index_.
const TypeInfo::Index& TypeInfo::index() const {
    if (index_.built) return index_;
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (auto& o : t->ops) index_.ops.emplace_back(o.key.id(), &o);
        for (auto& m : t->messages) index_.messages.emplace_back(m.key.id(), &m);
    }
    sort_index(index_.ops);
    sort_index(index_.messages);
    index_.built = true;
    return index_;
}

const OpInfo* TypeInfo::lookup_op(Name n) const {
    // An empty name is answered without building the index.
    return n.empty() ? nullptr : find_in(index().ops, n);
}

const OpInfo* TypeInfo::find_op(std::string_view n) const {
    return lookup_op(Name::find(n));
}

const MessageInfo* TypeInfo::lookup_message(Name n) const {
    return n.empty() ? nullptr : find_in(index().messages, n);
}

const MessageInfo* TypeInfo::find_message(std::string_view n) const {
    return lookup_message(Name::find(n));
}

// Created on first call, so the registration statics of different source files can run in any
// order.
TypeRegistry& TypeRegistry::global() {
    static TypeRegistry* r = new TypeRegistry;  // components destroyed at exit still ask it
    return *r;
}

const TypeInfo& TypeRegistry::add(std::unique_ptr<TypeInfo> info) {
    // Keys must be set before the class is stored, since index() sorts and searches by them.
    for (OpInfo& o : info->ops) o.key = Name(o.name);
    for (MessageInfo& m : info->messages) m.key = Name(m.name);
    // A new name yields an empty slot; a filled one means the name is taken, and it is printed
    // before the assertion. The map owns each description on the heap, so returned references
    // survive later registrations.
    auto& slot = types_[info->name];
    if (slot) std::fprintf(stderr, "class registered twice: %s\n", info->name.c_str());
    ENGINE_ASSERT(!slot);
    slot = std::move(info);
    return *slot;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> v;
    for (auto& [n, t] : types_) v.push_back(t.get());
    return v;
}

// Looked up by name on each call, so a base may be registered after its derived class. An
// unregistered base name gives nullptr, which ends the walk just like having no base.
const TypeInfo* TypeInfo::base() const {
    if (base_name.empty()) return nullptr;
    return TypeRegistry::global().find(base_name);
}

}  // namespace engine
