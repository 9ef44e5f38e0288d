#include "engine/render/animator.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"

namespace engine {

namespace {
template <class T, class Map>
T get_as(const Map& m, std::string_view name) {
    auto it = m.find(name);
    if (it == m.end()) return T{};
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    // A parameter read as another kind converts the way the number reads.
    return std::visit([](auto x) { return static_cast<T>(x); }, it->second);
}
}  // namespace

void Animator::set_bool(std::string_view name, bool v) {
    params_[std::string(name)] = v;
}
bool Animator::get_bool(std::string_view name) const {
    return get_as<bool>(params_, name);
}
void Animator::set_float(std::string_view name, float v) {
    params_[std::string(name)] = v;
}
float Animator::get_float(std::string_view name) const {
    return get_as<float>(params_, name);
}
void Animator::set_int(std::string_view name, int v) {
    params_[std::string(name)] = v;
}
int Animator::get_int(std::string_view name) const {
    return get_as<int>(params_, name);
}

void Animator::set_trigger(std::string_view name) {
    triggers_[std::string(name)] = true;
}
void Animator::reset_trigger(std::string_view name) {
    triggers_[std::string(name)] = false;
}

bool Animator::get_trigger(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

bool Animator::consume_trigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

bool Animator::has_parameter(std::string_view name) const {
    return params_.find(name) != params_.end() || triggers_.find(name) != triggers_.end();
}

bool Animator::has_state(std::string_view name) const {
    return states.empty() || std::find(states.begin(), states.end(), name) != states.end();
}

bool Animator::play(std::string_view state) {
    if (state.empty() || !has_state(state)) return false;
    current_ = std::string(state);
    state_time_ = 0.0f;
    return true;
}

// Enabling an animator starts its animation over from the default state (a dialog's button
// animation replays each time its animator is switched on).
void Animator::on_enable() {
    if (!default_state.empty())
        play(default_state);
    else if (!states.empty())
        play(states.front());
}

void Animator::on_update() {
    state_time_ += delta_time() * speed;
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("default_state", &Animator::default_state);
    t.field("speed", &Animator::speed);
    t.op("play", &Animator::play_op);
    t.op("set_trigger", &Animator::set_trigger_op);
}

ENGINE_REGISTER_COMPONENT(Animator)

}  // namespace engine
