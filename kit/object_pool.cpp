/*
 * Keeps effect instances for reuse, so that a repeated effect need not be instantiated each time.
 * named finds or makes a pool, take marks an item taken and returns it inactive, and give_back
 * deactivates it and clears the mark. A delayed return runs as a routine that ends in the
 * immediate one.
 */
#include "kit/object_pool.hpp"

#include "engine/core/runtime.hpp"

namespace kit {

void ObjectPool::describe(engine::TypeBuilder<ObjectPool>& t) {
    t.field("pool_name", &ObjectPool::pool_name);
}
ENGINE_REGISTER_COMPONENT(ObjectPool)

ObjectPool& ObjectPool::named(std::string_view name) {
    for (ObjectPool* p : engine::runtime().find_components<ObjectPool>())
        if (p->pool_name == name) return *p;
    engine::Object& holder = engine::runtime().create_object("ObjectPool " + std::string(name));
    auto* pool = holder.add_component<ObjectPool>();
    pool->pool_name = std::string(name);
    return *pool;
}

engine::Object& ObjectPool::take(const engine::TemplateRef& t, engine::Vec3 position,
                                 engine::Quat rotation) {
    for (Item& item : items_) {
        engine::Object* o = item.object.get();
        // The taken mark covers the gap between take and the caller's activation, when the
        // instance is still inactive and would otherwise be handed out twice.
        if (!o || item.taken || item.template_name != t.name || o->active_self()) continue;
        item.taken = true;
        o->set_position(position);
        o->set_rotation(rotation);
        return *o;
    }
    engine::Object& o = engine::runtime().instantiate(t, position, rotation, &object());
    o.set_active(false);
    items_.push_back(Item{t.name, o.ref(), true});
    return o;
}

void ObjectPool::give_back(engine::Object& instance, float delay) {
    if (delay <= 0.0f) {
        instance.set_active(false);
        for (Item& item : items_)
            if (item.object.get() == &instance) item.taken = false;
        return;
    }
    start_routine(give_back_later(instance.ref(), delay));
}

engine::Routine ObjectPool::give_back_later(engine::ObjectRef instance, float delay) {
    co_await engine::wait_seconds(delay);
    // The instance may be destroyed during the wait, so the reference is resolved only now.
    if (engine::Object* o = instance.get()) give_back(*o, 0.0f);
}

}  // namespace kit
