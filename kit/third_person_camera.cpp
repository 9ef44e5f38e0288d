/*
 * Turns yaw, pitch and the selected camera state into the pose of the camera's object. Every
 * change of pose goes through apply_pose, which combines the angles, the current recoil and the
 * eased distance_. set_state only selects a state and its zoom flag; late updates then ease the
 * field of view and distance toward it, while settle jumps there. The ordinary update casts the
 * view ray from the pose last applied to set GotEnemy.
 */
#include "kit/third_person_camera.hpp"

#include "engine/core/runtime.hpp"

namespace kit {

namespace {
bool part_of(engine::Object& o, engine::Object& character) {
    for (engine::Object* p = &o; p; p = p->parent())
        if (p == &character) return true;
    return false;
}
}  // namespace

void CameraState::describe(engine::RecordBuilder<CameraState>& r) {
    r.field("name", &CameraState::name);
    r.field("fov", &CameraState::fov);
    r.field("distance", &CameraState::distance);
    r.field("zoom", &CameraState::zoom);
}

void ThirdPersonCamera::describe(engine::TypeBuilder<ThirdPersonCamera>& t) {
    t.field("target", &ThirdPersonCamera::target);
    t.field("pivot_offset", &ThirdPersonCamera::pivot_offset);
    t.field("yaw", &ThirdPersonCamera::yaw);
    t.field("pitch", &ThirdPersonCamera::pitch);
    t.field("min_pitch", &ThirdPersonCamera::min_pitch);
    t.field("max_pitch", &ThirdPersonCamera::max_pitch);
    t.field("states", &ThirdPersonCamera::states);
    t.field("current_state", &ThirdPersonCamera::current_state);
    t.field("hit_distance", &ThirdPersonCamera::hit_distance);
    t.field("hit_layers", &ThirdPersonCamera::hit_layers);
    t.field("crosshair", &ThirdPersonCamera::crosshair);
    t.field("crosshair_shown", &ThirdPersonCamera::crosshair_shown);
    t.field("interface_color", &ThirdPersonCamera::interface_color);
    t.field("enemy_color", &ThirdPersonCamera::enemy_color);
    t.field("AimImg", &ThirdPersonCamera::AimImg);
    t.field("ISSZooom", &ThirdPersonCamera::ISSZooom);
    t.field("GotEnemy", &ThirdPersonCamera::GotEnemy);
    t.op("set_yaw", &ThirdPersonCamera::set_yaw);
    t.op("set_pitch", &ThirdPersonCamera::set_pitch);
    t.op("set_state", &ThirdPersonCamera::set_state);
}
ENGINE_REGISTER_COMPONENT(ThirdPersonCamera)

const CameraState* ThirdPersonCamera::state() const {
    for (const CameraState& s : states)
        if (s.name == current_state) return &s;
    return states.empty() ? nullptr : &states.front();
}

void ThirdPersonCamera::set_state(const std::string& name) {
    for (const CameraState& s : states)
        if (s.name == name) {
            current_state = name;
            break;
        }
    // Read back through state(), so the flag matches the state really in use even when the name
    // was unknown.
    const CameraState* s = state();
    ISSZooom = s && s->zoom;
}

void ThirdPersonCamera::set_yaw(float y) {
    yaw = y;
    apply_pose();
}

void ThirdPersonCamera::set_pitch(float p) {
    pitch = engine::clamp(p, min_pitch, max_pitch);
    apply_pose();
}

engine::Vec3 ThirdPersonCamera::pivot_of(const engine::Object& body) const {
    // The offset turns with the heading: one to the side stays over the same shoulder.
    return body.position() + engine::euler(0.0f, yaw, 0.0f) * pivot_offset;
}

void ThirdPersonCamera::kick(float degrees) {
    // A new kick replaces one still settling; the two do not add up.
    kick_ = degrees;
    kicked_at_ = engine::runtime().real_time();
    apply_pose();
}

engine::Vec2 ThirdPersonCamera::recoil_offset() const {
    const auto t = static_cast<float>(engine::runtime().real_time() - kicked_at_);
    // Past 0.6 seconds the decay has left under a thousandth of the kick, so cutting it to zero
    // does not show. The initial kicked_at_ lies far enough back to land here too.
    if (kick_ <= 0.0f || t < 0.0f || t > 0.6f) return engine::Vec2(0.0f);
    constexpr float kRise = 0.025f, kSettle = 0.08f, kBolt = 0.35f, kBoltTime = 0.2f;
    // Linear rise, then exponential decay: a kick of 2 degrees reaches 1 at 0.0125 s, 2 at 0.025
    // s, and is down to about 0.74 at 0.105 s.
    float up = kick_ * (t < kRise ? t / kRise : std::exp(-(t - kRise) / kSettle));
    float side = 0.0f;
    if (t > kBolt && t < kBolt + kBoltTime) {
        // k runs from 0 to 1 over the bolt's time. The half sine dips the view once and the full
        // sine sways it to one side and then the other; both are zero at the ends, so nothing
        // jumps. For a kick of 2 the dip is deepest at 0.45 s, 0.24 degrees.
        const float k = (t - kBolt) / kBoltTime;
        up -= 0.12f * kick_ * std::sin(3.14159265f * k);
        side = 0.08f * kick_ * std::sin(2.0f * 3.14159265f * k);
    }
    return engine::Vec2(up, side);
}

void ThirdPersonCamera::apply_pose() {
    engine::Object& o = object();
    const engine::Vec2 r = recoil_offset();
    // Recoil enters only the rotation built here, never yaw or pitch, so the view returns to the
    // player's aim by itself. It is subtracted because a positive pitch looks down.
    const engine::Quat rot = engine::euler(pitch - r.x, yaw + r.y, 0.0f);
    o.set_rotation(rot);
    engine::Object* t = target.get();
    if (!t) return;
    // A negative distance_ means no distance has been set yet: the first placement takes the
    // state's value without easing.
    if (distance_ < 0.0f) distance_ = state() ? state()->distance : 0.0f;
    // Backing away along the view keeps the pivot at the screen centre at any distance; at 0 the
    // eye is at the pivot.
    o.set_position(pivot_of(*t) - rot * engine::kForward * distance_);
}

void ThirdPersonCamera::settle() {
    if (const CameraState* s = state()) {
        if (auto* cam = get_component<engine::Camera>()) cam->fov = s->fov;
        distance_ = s->distance;
    }
    apply_pose();
    if (engine::Object* aim = AimImg.get()) aim->set_active(ISSZooom);
}

void ThirdPersonCamera::on_start() {
    // Brings ISSZooom in line with the current_state the component starts with.
    set_state(current_state);
    if (auto* cam = get_component<engine::Camera>(); cam && state()) cam->fov = state()->fov;
    apply_pose();
}

void ThirdPersonCamera::on_update() {
    // What the crosshair is on: the first collider along the view.
    // The followed character stands in the view: its own colliders do not count.
    engine::Object& o = object();
    engine::Object* self = target.get();
    const auto hit =
        self ? engine::Physics::raycast_ignoring(*self, o.position(), o.forward(), hit_distance,
                                                 hit_layers)
             : engine::Physics::raycast(o.position(), o.forward(), hit_distance, hit_layers);
    engine::Object* h = hit ? hit->object.get() : nullptr;
    GotEnemy = h && h->compare_tag("Enemy");
}

float ThirdPersonCamera::body_clearance() const {
    engine::Object* body = target.get();
    if (!body) return 0.0f;
    const engine::Vec3 pivot = pivot_of(*body);
    // Built from the plain angles, so a recoil in progress does not alter the measured clearance.
    const engine::Vec3 back = -(engine::euler(pitch, yaw, 0.0f) * engine::kForward);
    // Farther out than any character's body: cast from there toward the pivot, and the first
    // collider of the character met is its surface on the camera's side.
    constexpr float kReach = 10.0f;
    for (auto& hit : engine::Physics::raycast_all(pivot + back * kReach, -back, kReach)) {
        engine::Object* h = hit.object.get();
        if (!h || !part_of(*h, *body)) continue;
        const auto* cam = get_component<engine::Camera>();
        // hit.distance counts from the far end, so a surface met at 9.6 lies 0.4 from the pivot.
        // The near clip is added because the camera would cut into the body that much sooner.
        return kReach - hit.distance + (cam ? cam->near_clip : 0.0f);
    }
    return 0.0f;
}

float ThirdPersonCamera::next_distance(float goal, float k) const {
    if (distance_ < 0.0f || distance_ == goal) return goal;
    // Easing through the character would show its insides: a distance within its body (the
    // eye of a zoom state) is reached, and left, at once.
    const float body = body_clearance();
    // With a clearance of 0.5, going from 3 to 0 jumps because the goal is inside, and going back
    // jumps because the start is. From 3 to 2 both are outside, so the distance eases.
    if (distance_ < body || goal < body) return goal;
    return engine::lerp(distance_, goal, k);
}

void ThirdPersonCamera::on_late_update() {
    // At 60 frames a second k is 0.1, so each frame closes a tenth of the remaining gap.
    const float k = 6.0f * engine::delta_time();
    if (const CameraState* s = state()) {
        if (auto* cam = get_component<engine::Camera>())
            cam->fov = engine::lerp(cam->fov, s->fov, k);
        distance_ = next_distance(s->distance, k);
    }
    // Needed even when nothing was turned: it follows a moving target and plays out the recoil,
    // which kick itself only starts.
    apply_pose();
    if (engine::Object* aim = AimImg.get()) aim->set_active(ISSZooom);
}

}  // namespace kit
