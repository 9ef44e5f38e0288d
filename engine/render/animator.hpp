#pragma once
// Animation state: named states and parameters. The front-end poses models from it; headless it
// only keeps the state so that behaviour code and tests can read it back.
//
// Besides the parameters that behaviour code sets, the animator keeps what a pose needs to be
// worked out from it alone, at any moment: how fast its object moves over the ground and how
// far it has gone (measured after every frame), the state it left and when, and when each
// trigger was last raised. So the drawn pose and a pose asked for headless (a body turning
// into a ragdoll) are the same.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
  public:
    std::vector<std::string> states;  // the state names (empty: any name is accepted)
    std::string default_state;        // entered on each enable (empty: the first state)
    float speed = 1.0f;

    void set_bool(std::string_view name, bool v);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float v);
    float get_float(std::string_view name) const;
    void set_int(std::string_view name, int v);
    int get_int(std::string_view name) const;
    /// Raises a trigger; it stays raised until reset or consumed.
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    /// True while the trigger is raised.
    bool get_trigger(std::string_view name) const;
    /// Lowers a raised trigger and returns whether it was raised.
    bool consume_trigger(std::string_view name);
    /// True when a parameter of that name was ever set.
    bool has_parameter(std::string_view name) const;

    /// Enters a state now; false (and no change) for a name that is not one of the states.
    bool play(std::string_view state);
    /// The current state's name ("" before any).
    const std::string& current_state() const { return current_; }
    /// Scaled seconds spent in the current state (times speed).
    float state_time() const { return state_time_; }
    /// True when name is one of the states (or the list is empty).
    bool has_state(std::string_view name) const;
    /// The state before the current one ("" before a second state) and the seconds it had run
    /// when it was left.
    const std::string& previous_state() const { return previous_; }
    float previous_state_time() const { return previous_time_; }

    /// Animation seconds since the animator was created (scaled time times speed).
    float time() const { return time_; }
    /// Seconds of animation time since the trigger was last raised (consumed or not); a very
    /// large number when it never was.
    float trigger_age(std::string_view name) const;
    /// Horizontal speed of the object over the last frames, metres per second (smoothed).
    float ground_speed() const { return ground_speed_; }
    /// Horizontal distance the object has moved, metres.
    float distance() const { return distance_; }
    /// Turn of the object about the vertical, degrees per second (smoothed; + is rightward).
    float turn_rate() const { return turn_rate_; }
    /// 0..1, fixed for the object (from its name path when the animator was created): sets one
    /// body's idle rhythm apart from its herd's, the same in every run.
    float variety() const { return variety_; }

    static void describe(TypeBuilder<Animator>& t);

  protected:
    void on_create() override;
    void on_enable() override;
    void on_update() override;
    void on_late_update() override;

  private:
    void play_op(std::string state) { play(state); }
    void set_trigger_op(std::string name) { set_trigger(name); }

    using Value = std::variant<bool, float, int>;
    std::map<std::string, Value, std::less<>> params_;
    struct Trigger {
        bool raised = false;
        float at = 0.0f;  // time() when last raised
    };
    std::map<std::string, Trigger, std::less<>> triggers_;
    std::string current_;
    float state_time_ = 0.0f;
    std::string previous_;
    float previous_time_ = 0.0f;
    float time_ = 0.0f;
    // the object's motion
    bool moved_before_ = false;
    Vec3 last_position_{0.0f};
    float last_yaw_ = 0.0f;
    float ground_speed_ = 0.0f;
    float distance_ = 0.0f;
    float turn_rate_ = 0.0f;
    float variety_ = 0.0f;
};

}  // namespace engine
