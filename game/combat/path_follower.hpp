#pragma once
// The path follower shared by Chartertwoo and CharterScript: the two classes behave the same;
// the flight switch turns one off and the other on, so a deer can walk its calm path on one
// and run its flight path on the other.
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/physics/physics.hpp"

class PathFollower : public engine::Component {
  public:
    float speed = 0.0f;
    std::optional<engine::RaycastHit> hit;
    engine::Vec3 ray{0.0f};  // not consulted
    std::vector<engine::ObjectRef> Targets;
    engine::ObjectRef pathsGiven;
    bool isComplete = false;
    int counter = 0;
    engine::Vec3 frontoffSets{0.0f};
    bool isCollideWithPoliceCar = false;
    engine::ObjectRef temp;     // not consulted
    engine::Vec3 rayOrg{0.0f};  // not consulted

    /// Name of the object that stops a follower when it is ahead.
    static constexpr const char* kBlockerName = "pasted__polySurface1";
    /// Length of the obstacle ray, units.
    static constexpr float kRayLength = 6.0f;
    /// Distance at which a waypoint counts as reached, units.
    static constexpr float kReached = 0.1f;

    template <class T>
    static void describe_fields(engine::TypeBuilder<T>& t) {
        t.field("speed", &T::speed);
        t.field("Targets", &T::Targets);
        t.field("pathsGiven", &T::pathsGiven);
        t.field("isComplete", &T::isComplete);
        t.field("counter", &T::counter);
        t.field("frontoffSets", &T::frontoffSets);
        t.field("isCollideWithPoliceCar", &T::isCollideWithPoliceCar);
        t.field("temp", &T::temp);
        t.field("rayOrg", &T::rayOrg);
    }

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void move_step();
};
