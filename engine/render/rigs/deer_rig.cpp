// The deer: one skeleton for does and stags (a stag is the same body with antlers, an old stag
// the same scaled up), its gaits and its standing poses.
//
// Gaits cover the ground they claim: while a foot is down it moves back under the body by
// exactly the distance the body moves forward, so the phase of a gait is the distance walked
// divided by its cycle length and the hooves do not slide.
#include <algorithm>
#include <cmath>

#include "engine/render/rigs_internal.hpp"

namespace engine::rigs {
namespace {

// A gait of four legs: when each foot lands (fraction of the cycle), how long it stays down,
// how high it is lifted, and how the body rocks.
struct Gait {
    float lf, rf, lh, rh;  // touchdowns
    float duty;            // share of the cycle a foot is down
    float cycle;           // metres per cycle
    float lift_front, lift_hind;
    float bob;    // body dip, metres
    float rock;   // body pitch swing, degrees
    float flex;   // spine bend between pelvis and chest, degrees
    float neck;   // neck pitch (+: lower), degrees
    float nod;    // head nod with the stride, degrees
    float reach;  // how far the legs reach forward and back beyond the stance (stretch)
};

constexpr Gait kWalk{0.25f, 0.75f,  0.0f, 0.5f, 0.62f, 1.25f, 0.11f,
                     0.09f, 0.012f, 1.5f, 0.0f, 8.0f,  4.0f,  0.0f};
constexpr Gait kTrot{0.0f,  0.5f,   0.5f, 0.0f, 0.44f, 1.25f, 0.17f,
                     0.13f, 0.025f, 2.0f, 2.0f, 4.0f,  3.0f,  0.0f};
// The bound of a fleeing deer: the hind feet land nearly together and push off, the front
// feet follow; the back flexes and stretches with each leap.
constexpr Gait kRun{0.42f, 0.5f,  0.0f, 0.07f, 0.3f,   2.5f, 0.3f,
                    0.24f, 0.04f, 7.0f, 12.0f, -12.0f, 6.0f, 0.1f};

class DeerRig final : public Rig {
  public:
    DeerRig() : Rig("deer") {
        skeleton_ = Skeleton(
            "deer", {
                        {"pelvis", "", {0, 0.97f, -0.45f}, {0, 0.99f, 0.05f}, 0.2f, 0, 0, 14},
                        {"chest", "pelvis", {0, 0.99f, 0.05f}, {0, 1.01f, 0.5f}, 0.21f, 18, 8, 16},
                        {"neck", "chest", {0, 1.07f, 0.52f}, {0, 1.42f, 0.74f}, 0.085f, 45, 20, 6},
                        {"head", "neck", {0, 1.42f, 0.74f}, {0, 1.33f, 1.02f}, 0.09f, 40, 20, 4},
                        {"upper_fl",
                         "chest",
                         {-0.13f, 0.87f, 0.42f},
                         {-0.13f, 0.47f, 0.46f},
                         0.055f,
                         50,
                         8,
                         6},
                        {"lower_fl",
                         "upper_fl",
                         {-0.13f, 0.47f, 0.46f},
                         {-0.13f, 0.05f, 0.44f},
                         0.04f,
                         70,
                         5,
                         4},
                        {"upper_fr",
                         "chest",
                         {0.13f, 0.87f, 0.42f},
                         {0.13f, 0.47f, 0.46f},
                         0.055f,
                         50,
                         8,
                         6},
                        {"lower_fr",
                         "upper_fr",
                         {0.13f, 0.47f, 0.46f},
                         {0.13f, 0.05f, 0.44f},
                         0.04f,
                         70,
                         5,
                         4},
                        {"upper_hl",
                         "pelvis",
                         {-0.14f, 0.9f, -0.46f},
                         {-0.14f, 0.5f, -0.56f},
                         0.07f,
                         50,
                         8,
                         7},
                        {"lower_hl",
                         "upper_hl",
                         {-0.14f, 0.5f, -0.56f},
                         {-0.14f, 0.05f, -0.46f},
                         0.045f,
                         70,
                         5,
                         4},
                        {"upper_hr",
                         "pelvis",
                         {0.14f, 0.9f, -0.46f},
                         {0.14f, 0.5f, -0.56f},
                         0.07f,
                         50,
                         8,
                         7},
                        {"lower_hr",
                         "upper_hr",
                         {0.14f, 0.5f, -0.56f},
                         {0.14f, 0.05f, -0.46f},
                         0.045f,
                         70,
                         5,
                         4},
                        {"tail", "pelvis", {0, 1.0f, -0.6f}, {0, 0.86f, -0.7f}, 0.04f, 40, 10, 2},
                    });
        pelvis_ = skeleton_.find("pelvis");
        chest_ = skeleton_.find("chest");
        neck_ = skeleton_.find("neck");
        head_ = skeleton_.find("head");
        tail_ = skeleton_.find("tail");
        auto leg = [&](const char* upper, const char* lower, float bend_z) {
            return Leg{skeleton_.find(upper), skeleton_.find(lower), Vec3(0.0f, 0.0f, bend_z)};
        };
        // Front knees bend forward, hind hocks backward.
        lf_ = leg("upper_fl", "lower_fl", 1.0f);
        rf_ = leg("upper_fr", "lower_fr", 1.0f);
        lh_ = leg("upper_hl", "lower_hl", -1.0f);
        rh_ = leg("upper_hr", "lower_hr", -1.0f);
        legs_ = {lf_, rf_, lh_, rh_};
        neck_mask_ = mask_of(skeleton_, {{"neck", 1.0f}, {"head", 1.0f}});

        clips_.push_back(make_gait("walk", kWalk));
        clips_.push_back(make_gait("trot", kTrot));
        clips_.push_back(make_gait("run", kRun));
        // Standing: relaxed, the head up, the tail and head now and then flicking.
        clips_.push_back(make_clip("idle", 4.0f, true, 32, 0.0f, [&](float p, PoseBuilder& b) {
            stand(b, 0.012f * std::sin(6.2831853f * p));
            b.turn(neck_, pitch(4.0f + 2.0f * std::sin(6.2831853f * p)));
            const float look = 18.0f * smooth(0.55f, 0.7f, p) * (1.0f - smooth(0.85f, 0.98f, p));
            b.set_model_rotation(head_, angle_axis(look, Vec3(0, 1, 0)) * b.model_rotation(head_));
            b.turn(tail_, pitch(-10.0f * std::sin(6.2831853f * 4.0f * p) * smooth(0.2f, 0.3f, p) *
                                (1.0f - smooth(0.35f, 0.45f, p))));
        }));
        // Grazing: the muzzle in the grass, cropping with small tugs of the head.
        clips_.push_back(make_clip("graze", 3.0f, true, 24, 0.0f, [&](float p, PoseBuilder& b) {
            stand(b, 0.0f);
            b.turn(chest_, pitch(6.0f));
            b.turn(neck_, pitch(122.0f + 3.0f * std::sin(6.2831853f * 3.0f * p)));
            // The head turns back against the neck, so that the muzzle points into the grass.
            b.turn(head_, pitch(-40.0f + 6.0f * std::max(0.0f, std::sin(6.2831853f * 3.0f * p))));
        }));
        // Alert: the head high and still, turning to listen.
        clips_.push_back(make_clip("alert", 3.0f, true, 24, 0.0f, [&](float p, PoseBuilder& b) {
            stand(b, 0.0f);
            b.turn(neck_, pitch(-16.0f));
            b.turn(head_, pitch(-10.0f));
            const float look = 25.0f * std::sin(6.2831853f * p);
            b.set_model_rotation(head_, angle_axis(look, Vec3(0, 1, 0)) * b.model_rotation(head_));
            b.turn(tail_, pitch(35.0f));  // the white flag up
        }));
    }

  protected:
    void animate(const PoseInput& in, Pose& out) const override {
        const Animator* a = in.animator;
        const float t = (a ? a->time() : in.time) + in.variety * 37.0f;
        if (!a) {
            need_clip("idle").sample(t, out);
            return;
        }
        const float speed = a->ground_speed();
        const float dist = a->distance() + in.variety * 5.0f;
        const bool alert = a->get_bool("Alert");

        // Standing: grazing most of the time, looking up now and then (each deer to its own
        // rhythm), or on the alert.
        Pose stand_pose, p;
        need_clip("idle").sample(t, stand_pose);
        const float graze = alert ? 0.0f : grazing(t);
        if (graze > 0.0f) {
            need_clip("graze").sample(t, p);
            overlay(stand_pose, p, graze);
        }
        if (alert) {
            need_clip("alert").sample(t, p);
            overlay(stand_pose, p, 1.0f);
        }

        // Moving: the gaits by speed, or the flight's run.
        Pose moving;
        gait_mix(speed, dist, moving);
        const float run = run_weight(*a);
        if (run > 0.0f) {
            const Clip& c = need_clip("run");
            c.sample_phase(wrap01(dist / c.cycle_length), p);
            overlay(moving, p, run);
        }
        // A slow calm walk is a grazing walk: the head goes down between steps.
        const float slow = (1.0f - smooth(0.9f, 1.5f, speed)) * (1.0f - run) * graze;
        if (slow > 0.0f) {
            need_clip("graze").sample(t, p);
            overlay(moving, p, slow * 0.85f, &neck_mask_);
        }
        const float move = std::max(smooth(0.04f, 0.35f, speed), run);
        out = stand_pose;
        overlay(out, moving, move);
    }

  private:
    /// The feet under the hips, the body at rest height plus rise.
    void stand(PoseBuilder& b, float rise) const {
        b.shift(pelvis_, Vec3(0.0f, rise, 0.0f));
        for (const Leg& leg : legs_) b.reach(leg, skeleton_.bone(leg.lower).def.tail);
    }

    Clip make_gait(const char* name, const Gait& g) {
        return make_clip(name, 1.0f, true, 24, g.cycle, [&, g](float p, PoseBuilder& b) {
            const float w = 6.2831853f * p;
            // The body dips twice a cycle in a walk; a bound rocks once.
            b.shift(pelvis_, Vec3(0.0f, -g.bob * (0.5f + 0.5f * std::cos(2.0f * w)), 0.0f));
            b.turn(pelvis_, pitch(g.rock * std::sin(w)));
            b.turn(chest_, pitch(-g.flex * std::sin(w) - g.rock * std::sin(w) * 0.6f));
            b.turn(neck_, pitch(g.neck + g.nod * std::sin(2.0f * w)));
            b.turn(head_, pitch(-g.neck * 0.4f));
            b.turn(tail_, pitch(-6.0f * std::sin(w)));
            const float span = g.duty * g.cycle;
            auto place = [&](const Leg& leg, float touchdown, float lift) {
                const Vec3 rest = skeleton_.bone(leg.lower).def.tail;
                Vec3 f = rest + foot_offset(p, touchdown, g.duty, span, lift);
                // A bound stretches the legs out fore and aft beyond the ground they cover.
                f.z += g.reach * (leg.bend.z > 0.0f ? 1.0f : -1.0f) * std::max(0.0f, f.y - rest.y) /
                       std::max(lift, 1e-3f);
                return f;
            };
            b.plant(pelvis_, legs_,
                    {place(lf_, g.lf, g.lift_front), place(rf_, g.rf, g.lift_front),
                     place(lh_, g.lh, g.lift_hind), place(rh_, g.rh, g.lift_hind)});
        });
    }

    /// Share of the standing time spent with the head down: a cycle of about 12 s, head up for
    /// about 4 s of it.
    static float grazing(float t) {
        const float u = wrap01(t / 12.0f);
        return smooth(0.02f, 0.08f, u) * (1.0f - smooth(0.62f, 0.68f, u));
    }

    /// The walk, trot and run shared out by speed, each at the phase of the distance covered.
    void gait_mix(float speed, float dist, Pose& out) const {
        static const std::vector<float> speeds{1.3f, 3.0f, 6.0f};
        static const char* const names[] = {"walk", "trot", "run"};
        const std::vector<float> w = gait_weights(speeds, speed);
        PoseMixer mix(skeleton_.size());
        Pose p;
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] <= 0.0f) continue;
            const Clip& c = need_clip(names[i]);
            c.sample_phase(wrap01(dist / c.cycle_length), p);
            mix.add(p, w[i]);
        }
        mix.finish(out);
    }

    /// How much the "Run" state (the flight) drives the body, faded over a quarter second.
    static float run_weight(const Animator& a) {
        auto running = [](const std::string& s) { return s.find("Run") != std::string::npos; };
        const float f = fade_in(a, 0.25f);
        if (running(a.current_state())) return running(a.previous_state()) ? 1.0f : f;
        return running(a.previous_state()) ? 1.0f - f : 0.0f;
    }

    int pelvis_, chest_, neck_, head_, tail_;
    Leg lf_, rf_, lh_, rh_;
    std::vector<float> neck_mask_;
};

}  // namespace

std::unique_ptr<Rig> make_deer() {
    return std::make_unique<DeerRig>();
}

}  // namespace engine::rigs
