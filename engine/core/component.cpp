/*
 * Ties a component's identity to its lifetime through a handle taken at construction and removed
 * at destruction, and hands delayed calls, routines and messages on to the Runtime with the
 * component or its object as the subject.
 */
#include "engine/core/component.hpp"

#include "engine/core/runtime.hpp"
#include "engine/core/runtime_internal.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

Component::Component() {
    // Ref<T>::get() casts the stored pointer back to Component* before its dynamic_cast, so it has
    // to be registered as exactly that type.
    id_ = handles::add(this, handles::Kind::Component);
}

Component::~Component() {
    handles::remove(id_);
    internal::component_freed(*this);
}

const TypeInfo* Component::find_type() const {
    // Looked up on demand because type_name() is pure virtual and cannot be called from the
    // constructor. Only a found entry is cached; a miss is tried again on the next call.
    if (!type_) type_ = TypeRegistry::global().find(type_name());
    return type_;
}

const TypeInfo& Component::type() const {
    const TypeInfo* t = find_type();
    if (!t) throw MissingReference(std::string("class not registered: ") + type_name());
    return *t;
}

ObjectRef Component::object_ref() const {
    return ObjectRef(object_);
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    // Set before the runtime is told, so is_active_and_enabled() already gives the new answer
    // during that call.
    enabled_ = e;
    internal::enabled_changed(*this);
}

void Component::invoke(Name op, float delay, bool real_time) {
    Runtime::get().invoke(*this, op, delay, real_time);
}

void Component::cancel_invoke() {
    Runtime::get().cancel_invoke(*this, nullptr);
}

void Component::cancel_invoke(Name op) {
    Runtime::get().cancel_invoke(*this, &op);
}

bool Component::is_invoking(Name op) const {
    return Runtime::get().is_invoking(*this, op);
}

void Component::start_routine(Routine r) {
    Runtime::get().start_routine(*this, std::move(r));
}

void Component::stop_all_routines() {
    Runtime::get().stop_routines(*this);
}

void Component::send_message(Name name, const std::any& payload) {
    Runtime::get().send_message(*object_, name, payload);
}

}  // namespace engine
