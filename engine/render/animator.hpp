#pragma once
// Animation state: named states and parameters. The front-end poses models from it; headless it
// only keeps the state so that behaviour code and tests can read it back.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"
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

    static void describe(TypeBuilder<Animator>& t);

  protected:
    void on_enable() override;
    void on_update() override;

  private:
    void play_op(std::string state) { play(state); }
    void set_trigger_op(std::string name) { set_trigger(name); }

    using Value = std::variant<bool, float, int>;
    std::map<std::string, Value, std::less<>> params_;
    std::map<std::string, bool, std::less<>> triggers_;
    std::string current_;
    float state_time_ = 0.0f;
};

}  // namespace engine
