/*
 * Keeps the object tree and derives world transforms from it. Position, rotation and scale are
 * stored relative to the parent; world values are worked out on demand by walking up the parents,
 * and the world setters convert back into the parent's space. Links between objects are ObjectRef
 * handles, while components are owned outright. Changes of activity, of the root list and of the
 * components are reported to the runtime through the internal functions, which run the lifecycle
 * callbacks where needed.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/component.hpp"
#include "engine/core/runtime_internal.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

Object::Object() {
    id_ = handles::add(this, handles::Kind::Object);
}

Object::~Object() {
    handles::remove(id_);
}

bool Object::active_in_hierarchy() const {
    for (const Object* o = this; o; o = o->parent_.get())
        if (!o->active_self_) return false;
    return true;
}

void Object::set_active(bool active) {
    if (active_self_ == active) return;
    // Under an inactive ancestor the subtree was and stays inactive, so the flag is stored and no
    // callback runs.
    const bool parent_active = !parent_ || parent_->active_in_hierarchy();
    active_self_ = active;
    if (parent_active) internal::activity_changed(*this, active);
}

void Object::set_parent(Object* parent, bool keep_world) {
    if (parent == parent_.get()) return;
    for (Object* p = parent; p; p = p->parent())
        if (p == this) return;  // would make a cycle
    // Read while the old links still stand: after the move the same calls would answer for the new
    // parent.
    const bool was_active = active_in_hierarchy();
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossy_scale();
    if (Object* old = parent_.get()) {
        auto& v = old->children_;
        v.erase(std::remove(v.begin(), v.end(), ObjectRef(this)), v.end());
    } else {
        internal::remove_root(*this);
    }
    parent_ = ObjectRef(parent);
    if (parent) {
        parent->children_.push_back(ObjectRef(this));
    } else {
        internal::add_root(*this);
    }
    if (keep_world) {
        set_world_from_parent(wp, wr);
        const Vec3 ps = parent ? parent->lossy_scale() : Vec3{1.0f};
        // Undoes the new parent's scale per axis: world 6 under a parent of 2 gives local 3. Where
        // the parent's scale is 0 the world value is stored as it is, to avoid dividing by zero.
        local_scale_ = Vec3{ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    const bool now_active = active_in_hierarchy();
    if (was_active != now_active) internal::activity_changed(*this, now_active);
}

Object& Object::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size()))
        throw MissingReference("child index " + std::to_string(index) + " out of range");
    return *children_[static_cast<size_t>(index)];
}

Object* Object::find_child(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts and "." stay at the current object, so "A//B" finds the same as "A/B".
        if (part.empty() || part == ".") continue;
        const Object* next = nullptr;
        // Among siblings of the same name the first is taken, with no return to try the next if
        // the rest of the path fails below it.
        for (auto& c : cur->children_) {
            Object* o = c.get();
            if (o && o->name_ == part) {
                next = o;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Object*>(cur);
}

std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = parent_.get(); o; o = o->parent_.get()) p = o->name_ + "/" + p;
    return p;
}

Object& Object::root() {
    Object* o = this;
    while (o->parent_.get()) o = o->parent_.get();
    return *o;
}

Mat4 Object::local_to_world() const {
    Mat4 m = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
             glm::scale(Mat4(1.0f), local_scale_);
    if (const Object* p = parent_.get()) return p->local_to_world() * m;
    return m;
}

Mat4 Object::world_to_local() const {
    // No axis of this object or an ancestor may have scale 0, or the matrix has no inverse.
    return glm::inverse(local_to_world());
}

Vec3 Object::position() const {
    if (const Object* p = parent_.get()) return p->transform_point(local_position_);
    return local_position_;
}

// With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as local x = 2.
void Object::set_position(Vec3 pos) {
    if (const Object* p = parent_.get())
        local_position_ = p->inverse_transform_point(pos);
    else
        local_position_ = pos;
}

Quat Object::rotation() const {
    if (const Object* p = parent_.get()) return glm::normalize(p->rotation() * local_rotation_);
    return local_rotation_;
}

void Object::set_rotation(Quat r) {
    if (const Object* p = parent_.get())
        local_rotation_ = glm::normalize(glm::inverse(p->rotation()) * r);
    else
        local_rotation_ = glm::normalize(r);
}

Vec3 Object::lossy_scale() const {
    if (const Object* p = parent_.get()) return p->lossy_scale() * local_scale_;
    return local_scale_;
}

void Object::set_world_from_parent(Vec3 world_pos, Quat world_rot) {
    set_position(world_pos);
    set_rotation(world_rot);
}

Vec3 Object::transform_point(Vec3 local) const {
    return Vec3(local_to_world() * Vec4(local, 1.0f));
}

Vec3 Object::inverse_transform_point(Vec3 world) const {
    return Vec3(world_to_local() * Vec4(world, 1.0f));
}

void Object::look_at(Vec3 point, Vec3 up) {
    const Vec3 d = point - position();
    if (glm::length(d) < 1e-6f) return;
    set_rotation(look_rotation(d, up));
}

void Object::translate(Vec3 delta, Space space) {
    if (space == Space::Self) delta = rotation() * delta;
    set_position(position() + delta);
}

void Object::rotate(Vec3 degrees, Space space) {
    const Quat q = euler(degrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        local_rotation_ = glm::normalize(local_rotation_ * q);
    else
        set_rotation(q * rotation());
}

void Object::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = angle_axis(degrees, axis);
    // The offset from point is turned, then the object itself by the same rotation: (0, 0, 1)
    // turned 90 about +y through the origin goes to (1, 0, 0).
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

Component* Object::get_component(std::string_view type_name) const {
    for (auto& c : components_) {
        // Walks up the base types, so a base class name finds a derived component.
        for (const TypeInfo* t = &c->type(); t; t = t->base())
            if (t->name == type_name) return c.get();
    }
    return nullptr;
}

Component* Object::add_component(std::string_view type_name) {
    const TypeInfo* t = TypeRegistry::global().find(type_name);
    if (!t || !t->make) return nullptr;
    return attach(t->make());
}

Component* Object::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    component_callbacks_ |= raw->frame_callbacks();
    components_.push_back(std::move(c));
    // The component is in the list and knows its object before the runtime hears of it, since
    // on_create and on_enable may run inside this call.
    internal::component_added(*raw);
    return raw;
}

}  // namespace engine
