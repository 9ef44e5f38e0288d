#pragma once
// Weak handles. Objects and components are reached through ids with a generation: zero is
// null, and an id whose object or component is gone reads as missing instead of dangling.
#include <cstdint>
#include <string>

#include "engine/core/errors.hpp"

namespace engine {

class Object;
class Component;

/// Index (low 32 bits) and generation (high 32 bits); 0 is null.
using Id = std::uint64_t;

namespace handles {
enum class Kind : std::uint8_t { Object = 1, Component = 2 };
/// Registers a live pointer of a kind and returns its id.
Id add(void* p, Kind kind);
/// Forgets an id: every handle holding it reads as missing from now on.
void remove(Id id);
/// The pointer of a live id of that kind, or nullptr.
void* lookup(Id id, Kind kind);
}  // namespace handles

/// A weak reference to an object.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(Object* o);
    explicit ObjectRef(Id id) : id_(id) {}

    /// The object, or nullptr when unset or destroyed.
    Object* get() const {
        return static_cast<Object*>(handles::lookup(id_, handles::Kind::Object));
    }
    /// The object; throws MissingReference when it is missing.
    Object& operator*() const { return deref(); }
    Object* operator->() const { return &deref(); }
    explicit operator bool() const { return get() != nullptr; }
    Id id() const { return id_; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }

  private:
    Object& deref() const;
    Id id_ = 0;
};

/// Throws the engine's missing-reference error for a component handle of the named type.
[[noreturn]] void throw_missing_component(const char* type_name);

/// A weak reference to a component of type T.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* c);
    template <class U>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    /// The component, or nullptr when unset, destroyed, or not a T.
    T* get() const;
    T& operator*() const { return deref(); }
    T* operator->() const { return &deref(); }
    explicit operator bool() const { return get() != nullptr; }
    Id id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

  private:
    T& deref() const {
        T* p = get();
        if (!p) throw_missing_component(T::kTypeName);
        return *p;
    }
    Id id_ = 0;
};

}  // namespace engine
