#pragma once
// Components: the behaviour on objects. The runtime calls them in this order each frame
// (see runtime.hpp for the whole order):
//   on_create  once, the first time the object is active in the hierarchy (even while the
//              component is disabled); for a loaded scene every component's on_create runs
//              before any on_start; for a template copy during the copy call itself.
//   on_enable / on_disable  each time it becomes, or stops being, enabled and active.
//   on_start   once, before the first frame in which it is enabled and active.
//   on_update, on_late_update, on_fixed_update, on_gui (two passes a frame) while enabled
//              and active; contact and trigger callbacks; on_destroy when it goes.
#include <any>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/handle.hpp"
#include "engine/core/name.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {

struct Collision;
class Collider;
struct TypeInfo;
struct Lifecycle;

/// Bits of Component::frame_callbacks(): the per-frame callbacks a class overrides, and
/// whether it listens for solid contacts (physics skips contacts no side listens for).
inline constexpr unsigned kOnUpdate = 1u;
inline constexpr unsigned kOnLateUpdate = 2u;
inline constexpr unsigned kOnFixedUpdate = 4u;
inline constexpr unsigned kOnGui = 8u;
inline constexpr unsigned kOnCollisionEnter = 16u;
inline constexpr unsigned kAllFrameCallbacks =
    kOnUpdate | kOnLateUpdate | kOnFixedUpdate | kOnGui | kOnCollisionEnter;

class Component;
/// bit when the member pointer (&T::on_update, taken inside T) names an override: it still has
/// Component's type when neither T nor a base between them overrides the callback.
template <class C, class... Args>
constexpr unsigned overridden_bit(void (C::*)(Args...), unsigned bit) {
    return std::is_same_v<C, Component> ? 0u : bit;
}

/// Declares a component class's registered name; put it first in the class body. It also
/// records which per-frame callbacks the class (or a base below Component) overrides, so the
/// frame passes visit only the components that have something to do.
#define ENGINE_COMPONENT(T)                                                                   \
  public:                                                                                     \
    static constexpr const char* kTypeName = #T;                                              \
    const char* type_name() const override {                                                  \
        return kTypeName;                                                                     \
    }                                                                                         \
    unsigned frame_callbacks() const override {                                               \
        return ::engine::overridden_bit(&T::on_update, ::engine::kOnUpdate) |                 \
               ::engine::overridden_bit(&T::on_late_update, ::engine::kOnLateUpdate) |        \
               ::engine::overridden_bit(&T::on_fixed_update, ::engine::kOnFixedUpdate) |      \
               ::engine::overridden_bit(&T::on_gui, ::engine::kOnGui) |                       \
               ::engine::overridden_bit(&T::on_collision_enter, ::engine::kOnCollisionEnter); \
    }

class Component {
  public:
    static constexpr const char* kTypeName = "Component";
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// Registered class name.
    virtual const char* type_name() const = 0;
    /// The registry's description of this class.
    const TypeInfo& type() const;
    /// The per-frame callbacks this class overrides (kOnUpdate | ...); every one for a class
    /// declared without ENGINE_COMPONENT.
    virtual unsigned frame_callbacks() const { return kAllFrameCallbacks; }

    Id id() const { return id_; }
    /// The object carrying this component (valid as long as the component lives).
    Object& object() const { return *object_; }
    ObjectRef object_ref() const;
    /// Shorthands for object().get_component<T>() and friends.
    template <class T>
    T* get_component() const {
        return object_->get_component<T>();
    }

    bool enabled() const { return enabled_; }
    /// Enables or disables; runs on_enable / on_disable on a change while the object is active.
    void set_enabled(bool e);
    /// Enabled and the object active in the hierarchy.
    bool is_active_and_enabled() const;
    bool started() const { return started_; }
    /// Created, enabled and active: on_enable ran and on_disable has not since.
    bool live() const { return live_; }
    bool created() const { return created_; }

    // --- delayed calls by name (they survive deactivation; they end with the component) -----
    /// Calls the registered operation op after delay seconds of scaled time (real time when
    /// real_time). A call of 0 s runs in the next frame's delayed-call pass. The operation is
    /// found when the call is asked for; a caller that asks often can keep the Name.
    void invoke(Name op, float delay, bool real_time = false);
    /// Cancels every pending delayed call of this component.
    void cancel_invoke();
    /// Cancels the pending delayed calls of op.
    void cancel_invoke(Name op);
    /// True while a delayed call of op is pending.
    bool is_invoking(Name op) const;

    // --- routines ----------------------------------------------------------------------------
    /// Starts a routine: it runs now up to its first wait.
    void start_routine(Routine r);
    /// Stops every routine of this component.
    void stop_all_routines();

    /// Sends a message by name to every handling component of this component's object.
    void send_message(Name name, const std::any& payload = {});

  protected:
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_late_update() {}
    virtual void on_fixed_update() {}
    virtual void on_gui() {}
    virtual void on_destroy() {}
    virtual void on_collision_enter(const Collision& c) {}
    virtual void on_trigger_enter(Collider& other) {}
    virtual void on_trigger_stay(Collider& other) {}
    virtual void on_trigger_exit(Collider& other) {}

  private:
    friend class Runtime;
    friend class Object;
    friend struct ComponentAccess;
    friend struct Lifecycle;
    friend class PassList;

    /// The registry entry, or nullptr when the class is not registered (looked up once).
    const TypeInfo* find_type() const;

    Id id_ = 0;
    Object* object_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;   // cached by find_type()
    unsigned callbacks_ = kAllFrameCallbacks;  // frame_callbacks(), taken at registration
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // created, enabled and active: on_enable ran, on_disable has not since
    bool destroyed_ = false;
    bool start_queued_ = false;  // waiting in the runtime's start queue
    std::uint64_t order_ = 0;    // creation order (registration with the runtime)
    // Where the component sits in each frame pass (the runtime's PassList): a slot >= 0, an
    // arrival (-2 - index), or -1 for none.
    int pass_slot_[4] = {-1, -1, -1, -1};
};

/// The runtime's door into the protected callbacks (physics and UI modules use it too).
struct ComponentAccess {
    static void collision_enter(Component& c, const Collision& col) { c.on_collision_enter(col); }
    static void trigger_enter(Component& c, Collider& o) { c.on_trigger_enter(o); }
    static void trigger_stay(Component& c, Collider& o) { c.on_trigger_stay(o); }
    static void trigger_exit(Component& c, Collider& o) { c.on_trigger_exit(o); }
};

template <class T>
Ref<T>::Ref(T* c) : id_(c ? static_cast<const Component*>(c)->id() : 0) {}

template <class T>
T* Ref<T>::get() const {
    auto* c = static_cast<Component*>(handles::lookup(id_, handles::Kind::Component));
    return dynamic_cast<T*>(c);
}

}  // namespace engine
