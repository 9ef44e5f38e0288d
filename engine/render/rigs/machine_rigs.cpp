// Machines: a body with moving parts. Wheels turn with the distance driven (the animator's
// measure, when the vehicle carries one) and the front ones steer with the turn; rotors spin;
// a turret's head sweeps its arc. No part of a machine becomes a ragdoll.
#include <algorithm>
#include <cmath>

#include "engine/render/rigs_internal.hpp"

namespace engine::rigs {
namespace {

// The hub is in model space at rest and becomes the head of the wheel's bone; the sign of its x
// also tells left from right.
struct Wheel {
    const char* name;
    Vec3 hub;
    bool steers;
};

// The constructor picks bones and wheels by kind, and animate then moves whichever of them exist.
// A kind that matches no branch ends with a skeleton of no bones.
class MachineRig final : public Rig {
  public:
    explicit MachineRig(std::string_view kind) : Rig(std::string(kind)) {
        std::vector<BoneDef> bones;
        // Parts must be added parent first, because Skeleton throws on a parent it has not met
        // yet.
        auto part = [&](const char* name, const char* parent, Vec3 head, Vec3 tail) {
            BoneDef d;
            d.name = name;
            d.parent = parent;
            d.head = head;
            d.tail = tail;
            d.ragdoll = false;
            bones.push_back(d);
        };
        if (kind == "jeep") {
            part("body", "", {0, 0.5f, -1.6f}, {0, 0.5f, 1.6f});
            wheels_ = {{"wheel_fl", {-0.78f, 0.38f, 1.25f}, true},
                       {"wheel_fr", {0.78f, 0.38f, 1.25f}, true},
                       {"wheel_rl", {-0.78f, 0.38f, -1.15f}, false},
                       {"wheel_rr", {0.78f, 0.38f, -1.15f}, false}};
            // Equal to the hub's height, so the wheel's rim just reaches y = 0.
            radius_ = 0.38f;
        } else if (kind == "truck") {
            part("body", "", {0, 0.7f, -3.0f}, {0, 0.7f, 3.0f});
            wheels_ = {{"wheel_fl", {-1.05f, 0.5f, 2.1f}, true},
                       {"wheel_fr", {1.05f, 0.5f, 2.1f}, true},
                       {"wheel_ml", {-1.05f, 0.5f, -0.9f}, false},
                       {"wheel_mr", {1.05f, 0.5f, -0.9f}, false},
                       {"wheel_rl", {-1.05f, 0.5f, -2.2f}, false},
                       {"wheel_rr", {1.05f, 0.5f, -2.2f}, false}};
            radius_ = 0.5f;
        } else if (kind == "tank") {
            part("body", "", {0, 0.6f, -2.9f}, {0, 0.6f, 2.9f});
            part("turret", "body", {0, 1.55f, -0.3f}, {0, 2.15f, -0.3f});
            part("gun", "turret", {0, 1.85f, 0.9f}, {0, 1.85f, 4.4f});
            for (int i = 0; i < 5; ++i) {
                static const char* names[2][5] = {
                    {"wheel_l0", "wheel_l1", "wheel_l2", "wheel_l3", "wheel_l4"},
                    {"wheel_r0", "wheel_r1", "wheel_r2", "wheel_r3", "wheel_r4"}};
                // Five wheels a side, 1.1 m apart: z runs from -2.2 through 0 to 2.2.
                const float z = -2.2f + 1.1f * static_cast<float>(i);
                wheels_.push_back({names[0][i], {-1.35f, 0.42f, z}, false});
                wheels_.push_back({names[1][i], {1.35f, 0.42f, z}, false});
            }
            radius_ = 0.42f;
        } else if (kind == "helicopter") {
            part("body", "", {0, 1.2f, -1.5f}, {0, 1.2f, 2.0f});
            part("rotor", "body", {0, 2.55f, 0.2f}, {0, 2.75f, 0.2f});
            // This bone lies along +x, so a roll about it spins the blades in the fore-and-aft
            // plane, while the main rotor's upright bone spins them level.
            part("tail_rotor", "body", {0.32f, 1.95f, -5.6f}, {0.5f, 1.95f, -5.6f});
        } else if (kind == "jet") {
            // With a single bone and no wheels, animate turns nothing on a jet.
            part("body", "", {0, 1.6f, -5.5f}, {0, 1.6f, 6.0f});
        } else if (kind == "turret") {
            part("base", "", {0, 0.0f, 0}, {0, 0.9f, 0});
            part("turret", "base", {0, 0.9f, 0}, {0, 1.6f, 0});
            part("gun", "turret", {0, 1.45f, 0.3f}, {0, 1.45f, 2.9f});
        }
        // Each wheel's bone runs outward along its axle, so that a roll about the bone is the
        // wheel's rolling. The body was added first in every kind that has wheels.
        for (const Wheel& w : wheels_)
            part(w.name, "body", w.hub, w.hub + Vec3(w.hub.x < 0.0f ? -0.25f : 0.25f, 0.0f, 0.0f));
        skeleton_ = Skeleton(std::string(kind), bones);
    }

  protected:
    void animate(const PoseInput& in, Pose& out) const override {
        const Animator* a = in.animator;
        // Variety shifts the clock by up to 20 seconds per unit, so machines with different values
        // sweep out of step.
        const float t = (a ? a->time() : in.time) + in.variety * 20.0f;
        PoseBuilder b(skeleton_, out);
        if (!wheels_.empty()) {
            const float dist = a ? a->distance() : 0.0f;
            // Distance over radius is the angle in radians: a jeep that has driven 0.38 m has
            // turned its wheels by 1 radian, about 57.3 degrees. Without an animator the wheels
            // stay unturned.
            const float spin = glm::degrees(dist / radius_);
            // A turn rate of 20 steers by 12 degrees; from 50 upward the angle stays at 30.
            const float steer = a ? std::clamp(a->turn_rate() * 0.6f, -30.0f, 30.0f) : 0.0f;
            for (const Wheel& w : wheels_) {
                const int i = skeleton_.find(w.name);
                // Rolling forward turns the wheel about +x; a left wheel's bone points along -x.
                const Quat rolled = glm::quat_cast(glm::mat3(skeleton_.bone(i).bind)) *
                                    roll(w.hub.x < 0.0f ? -spin : spin);
                // Steering multiplies from the left, so it turns about the model's vertical axis
                // however far the wheel has rolled. In the other order the steering axis would
                // tumble with the wheel.
                b.set_model_rotation(i,
                                     w.steers ? angle_axis(steer, Vec3(0, 1, 0)) * rolled : rolled);
            }
        }
        // Four full turns a second; the tail rotor makes nine. Kinds without these bones get -1
        // from find and skip the step.
        if (const int r = skeleton_.find("rotor"); r >= 0) b.turn(r, roll(t * 360.0f * 4.0f));
        if (const int r = skeleton_.find("tail_rotor"); r >= 0) b.turn(r, roll(t * 360.0f * 9.0f));
        if (kind_ == "turret" || kind_ == "tank") {
            const int head = skeleton_.find("turret");
            const int gun = skeleton_.find("gun");
            const float sweep = kind_ == "turret" ? 35.0f : 12.0f;
            // The turret's bone points up, so a roll swings it left and right, one full sweep
            // taking about 18 seconds. The gun is its child and follows.
            b.turn(head, roll(sweep * std::sin(t * 0.35f)));
            // A negative pitch lifts the muzzle, so the gun moves between level and 6 degrees up.
            b.turn(gun, pitch(-3.0f - 3.0f * std::sin(t * 0.23f)));
        }
        out = b.pose();
    }

  private:
    std::vector<Wheel> wheels_;
    float radius_ = 0.4f;
};

}  // namespace

std::unique_ptr<Rig> make_machine(std::string_view kind) {
    return std::make_unique<MachineRig>(kind);
}

}  // namespace engine::rigs
