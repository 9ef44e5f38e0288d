#pragma once
// Scene objects: name, tag, layer, active flag, parent and ordered children, transform, and
// the components they carry.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Component;
class Runtime;

enum class Space { Self, World };

class Object {
  public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Id id() const { return id_; }
    ObjectRef ref() { return ObjectRef(id_); }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    /// True when the object's tag equals tag.
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    /// The object's own active flag.
    bool active_self() const { return active_self_; }
    /// Active itself and every ancestor active.
    bool active_in_hierarchy() const;
    /// Sets the own flag; runs creation, enable and disable steps of the components whose
    /// activity changes. Setting the flag it already has does nothing.
    void set_active(bool active);

    /// Marked to survive scene loads (set on a root object).
    bool survives_load() const { return survives_load_; }
    void set_survives_load(bool s) { survives_load_ = s; }
    /// True once destroy() was asked for (the object goes at the end of the frame).
    bool destroy_pending() const { return destroy_pending_; }

    // --- hierarchy -------------------------------------------------------------------------
    Object* parent() const { return parent_.get(); }
    /// Re-parents; keep_world keeps the world position and rotation.
    void set_parent(Object* parent, bool keep_world = true);
    const std::vector<ObjectRef>& children() const { return children_; }
    int child_count() const { return static_cast<int>(children_.size()); }
    /// Child at index; throws MissingReference when out of range.
    Object& child(int index) const;
    /// The descendant at a name path relative to this object ("A/B"), or nullptr.
    Object* find_child(std::string_view path) const;
    /// Name path from the root ("Canvas/Dialogs/Success").
    std::string path() const;
    Object& root();

    // --- transform -------------------------------------------------------------------------
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat r) { local_rotation_ = glm::normalize(r); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    Vec3 local_euler_angles() const { return euler_angles(local_rotation_); }
    void set_local_euler_angles(Vec3 d) { local_rotation_ = euler(d); }

    /// World position.
    Vec3 position() const;
    void set_position(Vec3 p);
    /// World rotation.
    Quat rotation() const;
    void set_rotation(Quat r);
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 euler_angles_world() const { return euler_angles(rotation()); }
    void set_euler_angles_world(Vec3 d) { set_rotation(euler(d)); }
    /// World scale (component-wise product; no shear).
    Vec3 lossy_scale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Mat4 local_to_world() const;
    Mat4 world_to_local() const;
    /// A local point to world space.
    Vec3 transform_point(Vec3 local) const;
    /// A world point to local space.
    Vec3 inverse_transform_point(Vec3 world) const;
    /// Turns forward toward a world point.
    void look_at(Vec3 point, Vec3 up = kUp);
    /// Moves by delta, in local axes (Space::Self) or world axes.
    void translate(Vec3 delta, Space space = Space::Self);
    /// Rotates by Euler angles in degrees, about local axes (Space::Self) or world axes.
    void rotate(Vec3 degrees, Space space = Space::Self);
    /// Rotates about a world axis through a world point.
    void rotate_around(Vec3 point, Vec3 axis, float degrees);

    // --- components ------------------------------------------------------------------------
    /// First component of type T (or derived), or nullptr.
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// First component of type T; throws MissingReference when the object has none (so a
    /// missing part fails the current callback only, as a missing reference does).
    template <class T>
    T& require_component() const {
        if (T* t = get_component<T>()) return *t;
        throw MissingReference(name_ + " has no " + T::kTypeName);
    }
    /// Every component of type T (or derived).
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First component of type T here or in the descendants (depth first), or nullptr.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    /// Component by registered class name, or nullptr.
    Component* get_component(std::string_view type_name) const;
    /// Adds a component of type T; runs its creation step now when the object is active.
    template <class T>
    T* add_component();
    /// Adds a component made by the registry from its class name (nullptr when unknown).
    Component* add_component(std::string_view type_name);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// The callbacks any of its components overrides (Component::frame_callbacks() bits,
    /// joined; components only ever join an object, so the bits only grow).
    unsigned component_callbacks() const { return component_callbacks_; }

  private:
    friend class Runtime;
    friend class Component;
    Object();

    Component* attach(std::unique_ptr<Component> c);
    void set_world_from_parent(Vec3 world_pos, Quat world_rot);

    Id id_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool survives_load_ = false;
    bool destroy_pending_ = false;
    ObjectRef parent_;
    std::vector<ObjectRef> children_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};
    std::vector<std::unique_ptr<Component>> components_;
    unsigned component_callbacks_ = 0;
};

template <class T>
T* Object::get_component_in_children(bool include_inactive) const {
    if (auto* t = get_component<T>()) return t;
    for (auto& c : children_) {
        Object* o = c.get();
        if (!o || (!include_inactive && !o->active_self())) continue;
        if (auto* t = o->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
}

template <class T>
T* Object::add_component() {
    return static_cast<T*>(attach(std::make_unique<T>()));
}

}  // namespace engine
