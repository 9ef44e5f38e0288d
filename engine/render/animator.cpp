#include "engine/render/animator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    triggers_[std::string(name)] = Trigger{true, time_};
}
void Animator::reset_trigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it != triggers_.end())
        it->second.raised = false;
    else
        triggers_.emplace(std::string(name), Trigger{false, -1e9f});
}

bool Animator::get_trigger(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second.raised;
}

bool Animator::consume_trigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second.raised) return false;
    it->second.raised = false;
    return true;
}

float Animator::trigger_age(std::string_view name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 1e9f : time_ - it->second.at;
}

bool Animator::has_parameter(std::string_view name) const {
    return params_.find(name) != params_.end() || triggers_.find(name) != triggers_.end();
}

bool Animator::has_state(std::string_view name) const {
    return states.empty() || std::find(states.begin(), states.end(), name) != states.end();
}

bool Animator::play(std::string_view state) {
    if (state.empty() || !has_state(state)) return false;
    previous_ = current_;
    previous_time_ = state_time_;
    current_ = std::string(state);
    state_time_ = 0.0f;
    return true;
}

void Animator::on_create() {
    // FNV-1a of the path: the same object gets the same share in every run.
    std::uint32_t h = 2166136261u;
    for (char c : object().path()) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    variety_ = static_cast<float>(h % 10007u) / 10007.0f;
}

// Enabling an animator starts its animation over from the default state (a dialog's button
// animation replays each time its animator is switched on).
void Animator::on_enable() {
    moved_before_ = false;  // the object may have been put elsewhere while the animator was off
    if (!default_state.empty())
        play(default_state);
    else if (!states.empty())
        play(states.front());
}

void Animator::on_update() {
    const float dt = delta_time() * speed;
    state_time_ += dt;
    time_ += dt;
}

// After the frame's movers have run: how the object moved over the ground.
void Animator::on_late_update() {
    const Vec3 p = object().position();
    const float yaw = object().euler_angles_world().y;
    const float dt = delta_time();
    if (moved_before_ && dt > 0.0f) {
        const Vec3 step(p.x - last_position_.x, 0.0f, p.z - last_position_.z);
        const float d = glm::length(step);
        // A jump of many metres in one frame is a placement (a level start), not a stride.
        constexpr float kTeleport = 4.0f;
        const float ground = d <= kTeleport ? d : 0.0f;
        distance_ += ground;
        // Smoothed over about a fifth of a second, so single uneven frames do not twitch.
        const float k = 1.0f - std::exp(-dt / 0.2f);
        ground_speed_ += (ground / dt - ground_speed_) * k;
        turn_rate_ += (delta_angle(last_yaw_, yaw) / dt - turn_rate_) * k;
    }
    if (dt > 0.0f || !moved_before_) {
        last_position_ = p;
        last_yaw_ = yaw;
        moved_before_ = true;
    }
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
