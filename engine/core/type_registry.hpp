#pragma once
// The type registry. Each component class (and each static holder) describes itself once:
// its fields, its public operations and its message handlers. Scene files, on-screen controls,
// delayed calls by name, messages by name and the console all use that one description.
//
//   void RX19_Game_Controller::describe(engine::TypeBuilder<RX19_Game_Controller>& t) {
//       t.field("PlayButton", &RX19_Game_Controller::PlayButton);
//       t.op("StartGame", &RX19_Game_Controller::StartGame);
//       t.op("OnFailAfter", &RX19_Game_Controller::OnFailAfter);   // one float argument
//   }
//   ENGINE_REGISTER_COMPONENT(RX19_Game_Controller)
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/data.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/math.hpp"
#include "engine/core/name.hpp"

namespace engine {

// --- references resolved at load time ---------------------------------------------------------

/// A template by name (a file content/templates/NAME.yaml); copies are made with instantiate().
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

/// Resolves name paths while a scene, template copy or console value is being read. Fix-ups
/// run after every object of the load exists, so references may point forward.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    /// Resolves path now (all objects exist); throws ContentError at where when missing.
    virtual Object* resolve_object(const std::string& path, const Data& where) = 0;
    /// Checks a template name; throws ContentError at where when there is no such template.
    virtual void check_template(const std::string& name, const Data& where) = 0;
    /// Runs fn once every object of the load exists (immediately for console values).
    virtual void defer(std::function<void()> fn) = 0;
};

// --- field codecs ------------------------------------------------------------------------------
// Codec<T>::read(const Data&, T&, LoadContext&) and Codec<T>::write(const T&) -> std::string.
// Modules add specialisations for their own reference types (audio clips, ...).

template <class T, class = void>
struct Codec;

/// Text of a float in the shortest form that reads back exactly.
std::string format_number(double v);
std::string format_number(float v);

template <>
struct Codec<bool> {
    static void read(const Data& d, bool& v, LoadContext&);
    static std::string write(bool v) { return v ? "true" : "false"; }
};
template <>
struct Codec<int> {
    static void read(const Data& d, int& v, LoadContext&);
    static std::string write(int v) { return std::to_string(v); }
};
template <>
struct Codec<float> {
    static void read(const Data& d, float& v, LoadContext&);
    static std::string write(float v) { return format_number(v); }
};
template <>
struct Codec<double> {
    static void read(const Data& d, double& v, LoadContext&);
    static std::string write(double v) { return format_number(v); }
};
template <>
struct Codec<std::string> {
    static void read(const Data& d, std::string& v, LoadContext&);
    static std::string write(const std::string& v) { return v; }
};
template <>
struct Codec<std::optional<std::string>> {
    static void read(const Data& d, std::optional<std::string>& v, LoadContext&);
    static std::string write(const std::optional<std::string>& v) { return v ? *v : "null"; }
};
template <>
struct Codec<Vec2> {
    static void read(const Data& d, Vec2& v, LoadContext&);
    static std::string write(Vec2 v);
};
template <>
struct Codec<Vec3> {
    static void read(const Data& d, Vec3& v, LoadContext&);
    static std::string write(Vec3 v);
};
template <>
struct Codec<Vec4> {
    static void read(const Data& d, Vec4& v, LoadContext&);
    static std::string write(Vec4 v);
};
template <>
struct Codec<ObjectRef> {
    static void read(const Data& d, ObjectRef& v, LoadContext& ctx);
    static std::string write(const ObjectRef& v);
};
template <>
struct Codec<TemplateRef> {
    static void read(const Data& d, TemplateRef& v, LoadContext& ctx);
    static std::string write(const TemplateRef& v) { return v.name.empty() ? "null" : v.name; }
};

/// Writes a component reference as the object's path, or null.
std::string write_component_ref(Component* c);
/// True when a reference node says "no reference" (empty, ~ or null).
bool is_null_ref(const Data& d);
/// Throws ContentError at d: the object has no component of type_name.
[[noreturn]] void fail_missing_component(const Data& d, const char* type_name);

template <class T>
struct Codec<Ref<T>> {
    static void read(const Data& d, Ref<T>& v, LoadContext& ctx) {
        v = Ref<T>();
        if (is_null_ref(d)) return;
        if (!d.is_scalar()) d.fail("expected an object path");
        ctx.defer([&v, d, &ctx] {
            Object* o = ctx.resolve_object(d.scalar, d);
            T* t = o->get_component<T>();
            if (!t) fail_missing_component(d, T::kTypeName);
            v = Ref<T>(t);
        });
    }
    static std::string write(const Ref<T>& v) { return write_component_ref(v.get()); }
};

// Enums: declare names with ENGINE_ENUM_NAMES(Type, {{0, "None"}, {1, "Start"}}).
template <class E>
struct EnumNames;

#define ENGINE_ENUM_NAMES(E, ...)                                                      \
    template <>                                                                        \
    struct engine::EnumNames<E> {                                                      \
        static const std::vector<std::pair<int, std::string>>& get() {                 \
            static const std::vector<std::pair<int, std::string>> names = __VA_ARGS__; \
            return names;                                                              \
        }                                                                              \
    };

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Data& d, E& v, LoadContext&) {
        if (!d.is_scalar()) d.fail("expected an enum name");
        for (auto& [value, name] : EnumNames<E>::get())
            if (name == d.scalar || std::to_string(value) == d.scalar) {
                v = static_cast<E>(value);
                return;
            }
        d.fail("unknown value '" + d.scalar + "'");
    }
    static std::string write(E v) {
        for (auto& [value, name] : EnumNames<E>::get())
            if (value == static_cast<int>(v)) return name;
        return std::to_string(static_cast<int>(v));
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static void read(const Data& d, std::vector<T>& v, LoadContext& ctx) {
        if (d.is_null()) {
            v.clear();
            return;
        }
        if (!d.is_list()) d.fail("expected a list");
        // Sized first: deferred reference fix-ups hold pointers into the elements.
        v.clear();
        v.resize(d.items.size());
        for (size_t i = 0; i < d.items.size(); ++i) Codec<T>::read(d.items[i], v[i], ctx);
    }
    static std::string write(const std::vector<T>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) s += ", ";
            s += Codec<T>::write(v[i]);
        }
        return s + "]";
    }
};

// --- field, operation and message descriptions ---------------------------------------------

struct FieldInfo {
    std::string name;
    // owner: the component (as Component*), the record, or nullptr for a static field.
    std::function<void(void* owner, const Data&, LoadContext&)> read;
    std::function<std::string(void* owner)> write;
};

/// Argument of an operation called by name: none, or one int, float, bool or string.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;
enum class ArgKind { None, Int, Float, Bool, String };

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool arg_optional = false;  // a string operation that may be called without its argument
    std::function<void(void* owner, const OpArg&)> call;
    Name key;  // name, interned when the class is registered
};

struct MessageInfo {
    std::string name;
    std::function<void(void* owner, const std::any& payload)> call;
    Name key;  // name, interned when the class is registered
};

/// Converts text to the argument an operation takes; throws std::invalid_argument when it
/// does not fit.
OpArg parse_op_arg(ArgKind kind, std::string_view text);

// Records (plain structs inside component fields): declare
//   static void describe(engine::RecordBuilder<Objective>& r);
// in the struct; the codec below reads and writes them as maps.
template <class R>
class RecordBuilder {
  public:
    template <class F>
    RecordBuilder& field(std::string name, F R::*member) {
        fields.push_back(FieldInfo{
            std::move(name),
            [member](void* owner, const Data& d, LoadContext& ctx) {
                Codec<F>::read(d, static_cast<R*>(owner)->*member, ctx);
            },
            [member](void* owner) { return Codec<F>::write(static_cast<R*>(owner)->*member); }});
        return *this;
    }
    std::vector<FieldInfo> fields;
};

template <class R>
const std::vector<FieldInfo>& record_fields() {
    static const std::vector<FieldInfo> fields = [] {
        RecordBuilder<R> b;
        R::describe(b);
        return b.fields;
    }();
    return fields;
}

void read_record(const Data& d, void* owner, const std::vector<FieldInfo>& fields,
                 LoadContext& ctx);
std::string write_record(void* owner, const std::vector<FieldInfo>& fields);

template <class R>
concept DescribedRecord = requires(RecordBuilder<R>& b) {
    R::describe(b);
};

template <DescribedRecord R>
struct Codec<R> {
    static void read(const Data& d, R& v, LoadContext& ctx) {
        read_record(d, &v, record_fields<R>(), ctx);
    }
    static std::string write(const R& v) {
        return write_record(const_cast<R*>(&v), record_fields<R>());
    }
};

// --- type descriptions ----------------------------------------------------------------------

struct TypeInfo {
    std::string name;
    bool is_static_holder = false;
    std::function<std::unique_ptr<Component>()> make;  // empty for static holders
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<MessageInfo> messages;
    std::string base_name;  // registered base class, resolved on first use

    /// The registered base class, or nullptr.
    const TypeInfo* base() const;

    const FieldInfo* find_field(std::string_view n) const;
    /// The operation or message handler of that name, this class's own first, then its bases';
    /// nullptr when there is none.
    const OpInfo* find_op(std::string_view n) const;
    const MessageInfo* find_message(std::string_view n) const;
    /// The same by interned name: a search among numbers (delayed calls, messages).
    const OpInfo* lookup_op(Name n) const;
    const MessageInfo* lookup_message(Name n) const;

  private:
    // Operations and handlers of the class and its bases by interned name, sorted by the
    // name's number (built on the first search, once every class is registered).
    struct Index {
        bool built = false;
        std::vector<std::pair<std::uint32_t, const OpInfo*>> ops;
        std::vector<std::pair<std::uint32_t, const MessageInfo*>> messages;
    };
    const Index& index() const;
    mutable Index index_;
};

namespace detail {
template <class T>
T& self(void* owner) {
    return *static_cast<T*>(static_cast<Component*>(owner));
}
template <class A>
constexpr ArgKind arg_kind() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else
        return ArgKind::String;
}
template <class A>
std::decay_t<A> arg_value(const OpArg& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        return std::string();
    } else {
        if (auto* v = std::get_if<D>(&a)) return *v;
        throw std::invalid_argument("wrong argument type");
    }
}
}  // namespace detail

/// Builds the description of component class T (or of a static holder, with static members).
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A field of the component (a member of T or of one of its bases).
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member) {
        info_.fields.push_back(
            FieldInfo{std::move(name),
                      [member](void* owner, const Data& d, LoadContext& ctx) {
                          Codec<F>::read(d, static_cast<C&>(detail::self<T>(owner)).*member, ctx);
                      },
                      [member](void* owner) {
                          return Codec<F>::write(static_cast<C&>(detail::self<T>(owner)).*member);
                      }});
        return *this;
    }
    /// A static field (of T or of anything else the console should reach through T).
    template <class F>
    TypeBuilder& static_field(std::string name, F* var) {
        info_.fields.push_back(FieldInfo{
            std::move(name),
            [var](void*, const Data& d, LoadContext& ctx) { Codec<F>::read(d, *var, ctx); },
            [var](void*) { return Codec<F>::write(*var); }});
        return *this;
    }
    /// An operation without argument (of T or of one of its bases).
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& op(std::string name, void (C::*fn)()) {
        info_.ops.push_back(OpInfo{
            std::move(name),
            ArgKind::None,
            false,
            [fn](void* owner, const OpArg&) { (static_cast<C&>(detail::self<T>(owner)).*fn)(); },
            {}});
        return *this;
    }
    /// An operation with one int, float, bool or string argument.
    template <class A, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& op(std::string name, void (C::*fn)(A)) {
        info_.ops.push_back(OpInfo{std::move(name),
                                   detail::arg_kind<A>(),
                                   false,
                                   [fn](void* owner, const OpArg& a) {
                                       (static_cast<C&>(detail::self<T>(owner)).*
                                        fn)(detail::arg_value<A>(a));
                                   },
                                   {}});
        return *this;
    }
    /// A static operation (for static holders), without or with one argument.
    TypeBuilder& static_op(std::string name, void (*fn)()) {
        info_.ops.push_back(
            OpInfo{std::move(name), ArgKind::None, false, [fn](void*, const OpArg&) { fn(); }, {}});
        return *this;
    }
    template <class A>
    TypeBuilder& static_op(std::string name, void (*fn)(A)) {
        info_.ops.push_back(OpInfo{std::move(name),
                                   detail::arg_kind<A>(),
                                   false,
                                   [fn](void*, const OpArg& a) { fn(detail::arg_value<A>(a)); },
                                   {}});
        return *this;
    }
    /// Marks the last operation's string argument as optional (called with "" when absent).
    TypeBuilder& optional_arg() {
        info_.ops.back().arg_optional = true;
        return *this;
    }
    /// A message handler without payload.
    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& message(std::string name, void (C::*fn)()) {
        info_.messages.push_back(MessageInfo{
            std::move(name),
            [fn](void* owner, const std::any&) { (static_cast<C&>(detail::self<T>(owner)).*fn)(); },
            {}});
        return *this;
    }
    /// A message handler taking the payload as P (a payload of another type is ignored).
    template <class P, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& message(std::string name,
                                                          void (C::*fn)(const P&)) {
        info_.messages.push_back(MessageInfo{std::move(name),
                                             [fn](void* owner, const std::any& a) {
                                                 if (auto* p = std::any_cast<P>(&a))
                                                     (static_cast<C&>(detail::self<T>(owner)).*
                                                      fn)(*p);
                                             },
                                             {}});
        return *this;
    }
    /// Inherits the fields, operations and messages of a registered base class.
    TypeBuilder& base(const char* base_name) {
        info_.base_name = base_name;
        return *this;
    }

  private:
    TypeInfo& info_;
};

class TypeRegistry {
  public:
    static TypeRegistry& global();

    /// Registers component class T (T::describe(TypeBuilder<T>&) describes it).
    template <class T>
    const TypeInfo& add_component() {
        auto info = std::make_unique<TypeInfo>();
        info->name = T::kTypeName;
        info->make = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> b(*info);
        T::describe(b);
        return add(std::move(info));
    }
    /// Registers a static holder class named name.
    template <class T>
    const TypeInfo& add_static(const char* name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->is_static_holder = true;
        TypeBuilder<T> b(*info);
        T::describe(b);
        return add(std::move(info));
    }

    /// The description of a class, or nullptr.
    const TypeInfo* find(std::string_view name) const;
    /// Every registered class, by name.
    std::vector<const TypeInfo*> all() const;

  private:
    const TypeInfo& add(std::unique_ptr<TypeInfo> info);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

/// Registers component class T at start-up.
#define ENGINE_REGISTER_COMPONENT(T)                         \
    static const ::engine::TypeInfo& engine_registered_##T = \
        ::engine::TypeRegistry::global().add_component<T>();
/// Registers static holder class T (with a static describe) at start-up.
#define ENGINE_REGISTER_STATIC(T)                                   \
    static const ::engine::TypeInfo& engine_registered_static_##T = \
        ::engine::TypeRegistry::global().add_static<T>(#T);

}  // namespace engine
