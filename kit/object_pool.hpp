#pragma once
// Pools of effect instances by name. take() hands out an inactive instance of a template (or
// makes a new one); give_back() deactivates it again, now or after a delay.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace kit {

class ObjectPool : public engine::Component {
    ENGINE_COMPONENT(ObjectPool)
  public:
    std::string pool_name = "hits";

    /// The pool of that name in the scene; one is made (on an object "ObjectPool NAME") when
    /// the scene has none.
    static ObjectPool& named(std::string_view name);

    /// An instance of t at position and rotation, inactive: the caller activates it.
    engine::Object& take(const engine::TemplateRef& t, engine::Vec3 position,
                         engine::Quat rotation);
    /// Deactivates an instance after delay seconds of scaled time (0: now), for reuse.
    void give_back(engine::Object& instance, float delay = 0.0f);
    /// Instances made so far.
    int size() const { return static_cast<int>(items_.size()); }

    static void describe(engine::TypeBuilder<ObjectPool>& t);

  private:
    engine::Routine give_back_later(engine::ObjectRef instance, float delay);
    struct Item {
        std::string template_name;
        engine::ObjectRef object;
        bool taken = false;
    };
    std::vector<Item> items_;
};

}  // namespace kit
