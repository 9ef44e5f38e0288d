// People: soldiers, prisoners and the hunter share one skeleton. The legs walk and run (the
// feet covering exactly the ground walked); the arms hold whatever the role holds, or the
// rifle at the shoulder when aiming; firing and being hit lay a short jolt on top.
#include <algorithm>
#include <cmath>

#include "engine/render/rigs_internal.hpp"

namespace engine::rigs {
namespace {

struct Gait {
    float duty;   // share of the cycle a foot is down
    float lift;   // foot lift, metres
    float bob;    // body dip, metres
    float lean;   // forward lean of the spine, degrees
    float swing;  // arm swing (free arms), degrees
    float elbow;  // elbow bend (free arms), degrees
    float sway;   // hip turn, degrees
};

constexpr float kCycle = 1.4f;  // metres per cycle (two steps), walking and running alike
constexpr Gait kWalk{0.62f, 0.09f, 0.025f, 3.0f, 18.0f, 12.0f, 5.0f};
constexpr Gait kRun{0.36f, 0.2f, 0.05f, 11.0f, 32.0f, 75.0f, 8.0f};

class HumanRig final : public Rig {
  public:
    HumanRig() : Rig("human") {
        skeleton_ = Skeleton(
            "human",
            {
                {"pelvis", "", {0, 0.97f, 0}, {0, 1.12f, 0}, 0.15f, 0, 0, 12},
                {"spine", "pelvis", {0, 1.12f, 0}, {0, 1.47f, 0}, 0.16f, 25, 20, 16},
                {"head", "spine", {0, 1.52f, 0}, {0, 1.8f, 0.02f}, 0.11f, 40, 40, 6},
                {"upper_arm_l", "spine", {-0.2f, 1.43f, 0}, {-0.24f, 1.15f, 0}, 0.055f, 80, 30, 4},
                {"forearm_l",
                 "upper_arm_l",
                 {-0.24f, 1.15f, 0},
                 {-0.25f, 0.9f, 0.03f},
                 0.045f,
                 70,
                 10,
                 3},
                {"upper_arm_r", "spine", {0.2f, 1.43f, 0}, {0.24f, 1.15f, 0}, 0.055f, 80, 30, 4},
                {"forearm_r",
                 "upper_arm_r",
                 {0.24f, 1.15f, 0},
                 {0.25f, 0.9f, 0.03f},
                 0.045f,
                 70,
                 10,
                 3},
                {"rifle",
                 "forearm_r",
                 {0.25f, 0.9f, 0.03f},
                 {0.25f, 0.9f, 0.75f},
                 0.03f,
                 0,
                 0,
                 0,
                 false},
                {"thigh_l", "pelvis", {-0.1f, 0.94f, 0}, {-0.1f, 0.51f, 0.01f}, 0.075f, 60, 15, 9},
                {"shin_l",
                 "thigh_l",
                 {-0.1f, 0.51f, 0.01f},
                 {-0.1f, 0.09f, -0.01f},
                 0.055f,
                 70,
                 5,
                 6},
                {"thigh_r", "pelvis", {0.1f, 0.94f, 0}, {0.1f, 0.51f, 0.01f}, 0.075f, 60, 15, 9},
                {"shin_r",
                 "thigh_r",
                 {0.1f, 0.51f, 0.01f},
                 {0.1f, 0.09f, -0.01f},
                 0.055f,
                 70,
                 5,
                 6},
            });
        pelvis_ = skeleton_.find("pelvis");
        spine_ = skeleton_.find("spine");
        head_ = skeleton_.find("head");
        rifle_ = skeleton_.find("rifle");
        arm_l_ = {skeleton_.find("upper_arm_l"), skeleton_.find("forearm_l"), Vec3(0, 0, -1)};
        arm_r_ = {skeleton_.find("upper_arm_r"), skeleton_.find("forearm_r"), Vec3(0, 0, -1)};
        leg_l_ = {skeleton_.find("thigh_l"), skeleton_.find("shin_l"), Vec3(0, 0, 1)};
        leg_r_ = {skeleton_.find("thigh_r"), skeleton_.find("shin_r"), Vec3(0, 0, 1)};
        legs_ = {leg_l_, leg_r_};
        arms_mask_ = mask_of(skeleton_, {{"head", 1.0f},
                                         {"upper_arm_l", 1.0f},
                                         {"forearm_l", 1.0f},
                                         {"upper_arm_r", 1.0f},
                                         {"forearm_r", 1.0f},
                                         {"rifle", 1.0f}});
        aim_mask_ = arms_mask_;
        aim_mask_[static_cast<std::size_t>(spine_)] = 0.7f;

        clips_.push_back(make_clip("idle", 4.0f, true, 16, 0.0f, [&](float p, PoseBuilder& b) {
            const float breath = std::sin(6.2831853f * p);
            b.shift(pelvis_, Vec3(0.0f, 0.004f * breath, 0.0f));
            b.turn(spine_, pitch(1.0f * breath));
            b.reach(leg_l_, skeleton_.bone(leg_l_.lower).def.tail);
            b.reach(leg_r_, skeleton_.bone(leg_r_.lower).def.tail);
            b.turn(arm_l_.lower, pitch(-8.0f));
            b.turn(arm_r_.lower, pitch(-8.0f));
        }));
        clips_.push_back(make_gait("walk", kWalk));
        clips_.push_back(make_gait("run", kRun));
        // What the hands hold, in the spine's frame (the legs and spine come from the gait).
        clips_.push_back(hold("carry", {0.2f, 1.02f, 0.22f}, {-0.06f, 1.2f, 0.45f}, 0.0f));
        clips_.push_back(hold("ready", {0.17f, 1.1f, 0.2f}, {0.0f, 1.13f, 0.52f}, 0.0f));
        clips_.push_back(hold("aim", {0.13f, 1.37f, 0.2f}, {0.03f, 1.38f, 0.56f}, 8.0f));
        clips_.push_back(make_clip("tied", 2.0f, true, 8, 0.0f, [&](float p, PoseBuilder& b) {
            const float breath = 0.004f * std::sin(6.2831853f * p);
            reach_arm(b, arm_r_, {0.07f, 1.0f + breath, -0.17f}, Vec3(0.7f, 0.0f, -1.0f));
            reach_arm(b, arm_l_, {-0.07f, 1.0f + breath, -0.17f}, Vec3(-0.7f, 0.0f, -1.0f));
            b.turn(head_, pitch(10.0f));
        }));
        // Jolts laid on top of any pose: the rifle's kick, and a hit.
        clips_.push_back(make_clip("fire", 0.35f, false, 12, 0.0f, [&](float p, PoseBuilder& b) {
            const float k = kick(p, 0.12f, 7.0f);
            b.turn(spine_, pitch(-4.0f * k));
            b.turn(head_, pitch(-3.0f * k));
            b.turn(arm_r_.upper, pitch(6.0f * k));
            b.turn(rifle_, pitch(-7.0f * k));
        }));
        clips_.push_back(make_clip("hit", 0.6f, false, 16, 0.0f, [&](float p, PoseBuilder& b) {
            const float k = kick(p, 0.1f, 5.0f);
            b.shift(pelvis_, Vec3(0.0f, -0.04f * k, -0.06f * k));
            b.turn(spine_, pitch(-16.0f * k) * bank(6.0f * k));
            b.turn(head_, pitch(-14.0f * k));
            b.turn(arm_l_.upper, pitch(-25.0f * k));
            b.turn(arm_r_.upper, pitch(-15.0f * k));
        }));
    }

  protected:
    void animate(const PoseInput& in, Pose& out) const override {
        const Animator* a = in.animator;
        const float t = (a ? a->time() : in.time) + in.variety * 11.0f;
        Pose p;
        // The legs: standing, walking or running by speed.
        const float speed = a ? a->ground_speed() : 0.0f;
        const float dist = a ? a->distance() : 0.0f;
        need_clip("idle").sample(t, out);
        const float move = smooth(0.05f, 0.4f, speed);
        if (move > 0.0f) {
            static const std::vector<float> speeds{1.3f, 3.0f};
            const std::vector<float> w = gait_weights(speeds, speed);
            PoseMixer mix(skeleton_.size());
            const float phase = wrap01(dist / kCycle);
            need_clip("walk").sample_phase(phase, p);
            mix.add(p, w[0]);
            need_clip("run").sample_phase(phase, p);
            mix.add(p, w[1]);
            Pose moving;
            mix.finish(moving);
            overlay(out, moving, move);
        }
        // The arms: what the role holds, or the rifle at the shoulder.
        const bool aiming = a && a->get_bool("Aim") && in.role != "prisoner";
        if (aiming) {
            need_clip("aim").sample(t, p);
            overlay(out, p, 1.0f, &aim_mask_);
        } else if (const char* hold = hold_of(in.role)) {
            need_clip(hold).sample(t, p);
            overlay(out, p, 1.0f, &arms_mask_);
        }
        if (!a) return;
        for (const char* jolt : {"fire", "hit"}) {
            const Clip& c = need_clip(jolt);
            const float age = a->trigger_age(jolt == std::string_view("fire") ? "Fire" : "Hit");
            if (age >= 0.0f && age < c.length) {
                c.sample(age, p);
                add_on(out, p, 1.0f);
            }
        }
    }

  private:
    static const char* hold_of(std::string_view role) {
        if (role == "soldier") return "carry";
        if (role == "hunter") return "ready";
        if (role == "prisoner") return "tied";
        return nullptr;  // free arms swing with the gait
    }

    /// A quick rise to 1 by rise (share of the clip), then an exponential fall.
    static float kick(float p, float rise, float fall) {
        return p < rise ? p / rise : std::exp(-(p - rise) * fall);
    }

    static void reach_arm(PoseBuilder& b, const Leg& arm, Vec3 hand, Vec3 elbow) {
        b.reach(Leg{arm.upper, arm.lower, glm::normalize(elbow)}, hand);
    }

    /// Both hands on the rifle: the right at the grip, the left under the fore-end; the rifle
    /// points from the one to the other.
    Clip hold(const char* name, Vec3 right, Vec3 left, float head_down) {
        return make_clip(name, 3.0f, true, 12, 0.0f,
                         [&, right, left, head_down](float p, PoseBuilder& b) {
                             const Vec3 breath(0.0f, 0.004f * std::sin(6.2831853f * p), 0.0f);
                             reach_arm(b, arm_r_, right + breath, Vec3(0.6f, -1.0f, -0.3f));
                             reach_arm(b, arm_l_, left + breath, Vec3(-0.6f, -1.0f, -0.2f));
                             b.aim(rifle_, left + breath + glm::normalize(left - right) * 0.3f);
                             b.turn(head_, pitch(head_down));
                         });
    }

    Clip make_gait(const char* name, const Gait& g) {
        return make_clip(name, 1.0f, true, 24, kCycle, [&, g](float p, PoseBuilder& b) {
            const float w = 6.2831853f * p;
            // Highest over the standing foot, lowest as the weight passes from foot to foot.
            b.shift(pelvis_, Vec3(0.0f, -g.bob * (0.5f + 0.5f * std::cos(2.0f * w)), 0.0f));
            b.turn(pelvis_, roll(g.sway * std::cos(w)));
            b.turn(spine_, pitch(g.lean) * roll(-g.sway * 1.6f * std::cos(w)));
            b.turn(arm_l_.upper, pitch(g.swing * std::cos(w)));
            b.turn(arm_r_.upper, pitch(-g.swing * std::cos(w)));
            b.turn(arm_l_.lower, pitch(-g.elbow));
            b.turn(arm_r_.lower, pitch(-g.elbow));
            const float span = g.duty * kCycle;
            b.plant(
                pelvis_, legs_,
                {skeleton_.bone(leg_l_.lower).def.tail + foot_offset(p, 0.0f, g.duty, span, g.lift),
                 skeleton_.bone(leg_r_.lower).def.tail +
                     foot_offset(p, 0.5f, g.duty, span, g.lift)});
        });
    }

    int pelvis_, spine_, head_, rifle_;
    Leg arm_l_, arm_r_, leg_l_, leg_r_;
    std::vector<float> arms_mask_, aim_mask_;
};

}  // namespace

std::unique_ptr<Rig> make_human() {
    return std::make_unique<HumanRig>();
}

}  // namespace engine::rigs
