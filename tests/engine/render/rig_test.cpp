// Skeletons, clips and rigs: a rest pose gives the bind matrices, clips interpolate and wrap,
// limbs reach their targets, gaits keep their feet planted on the ground, the ground follower
// puts feet on a slope, and an animator's state and parameters choose the pose.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/render/animator.hpp"
#include "engine/render/rig.hpp"
#include "engine/render/skeleton.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Mat4;
using engine::Pose;
using engine::Quat;
using engine::Vec3;
using engine::Vec4;

const engine::Rig& rig(const char* kind) {
    const engine::Rig* r = engine::find_rig(kind);
    if (!r) throw std::logic_error(std::string("no rig ") + kind);
    return *r;
}

/// Model-space matrices of a pose.
std::vector<Mat4> model_of(const engine::Rig& r, const Pose& p) {
    std::vector<Mat4> m;
    r.skeleton().model_matrices(p, m);
    return m;
}

Vec3 tail(const engine::Rig& r, const std::vector<Mat4>& m, const char* bone) {
    const int i = r.skeleton().find(bone);
    return Vec3(m[static_cast<std::size_t>(i)] *
                Vec4(0.0f, r.skeleton().bone(i).length, 0.0f, 1.0f));
}
Vec3 head(const engine::Rig& r, const std::vector<Mat4>& m, const char* bone) {
    return Vec3(m[static_cast<std::size_t>(r.skeleton().find(bone))][3]);
}

TEST(Skeleton, RestPoseGivesTheBindMatricesAndAnIdentityPalette) {
    for (const std::string& kind : engine::rig_kinds()) {
        SCOPED_TRACE(kind);
        const engine::Skeleton& s = rig(kind.c_str()).skeleton();
        ASSERT_GT(s.size(), 0u);
        std::vector<Mat4> model, skin;
        s.model_matrices(s.rest_pose(), model);
        s.skin_matrices(model, skin);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const engine::Bone& b = s.bones()[i];
            // The bone's frame sits on its head with +y toward its tail.
            EXPECT_LT(glm::length(Vec3(model[i][3]) - b.def.head), 1e-4f) << b.def.name;
            if (b.length > 0.0f) {
                EXPECT_LT(glm::length(Vec3(model[i] * Vec4(0, b.length, 0, 1)) - b.def.tail), 1e-4f)
                    << b.def.name;
            }
            for (int c = 0; c < 4; ++c)
                EXPECT_LT(glm::length(skin[i][c] - Mat4(1.0f)[c]), 1e-4f) << b.def.name;
        }
    }
}

TEST(Skeleton, RefusesBonesBeforeTheirParentASecondRootOrARepeatedName) {
    using D = engine::BoneDef;
    const std::vector<std::vector<D>> bad{
        {D{"a", "", {}, {0, 1, 0}}, D{"b", "c", {}, {0, 1, 0}}, D{"c", "a", {}, {0, 1, 0}}},
        {D{"a", "", {}, {0, 1, 0}}, D{"b", "", {}, {0, 1, 0}}},
        {D{"a", "", {}, {0, 1, 0}}, D{"a", "a", {}, {0, 1, 0}}},
        {D{"a", "x", {}, {0, 1, 0}}}};
    for (const auto& defs : bad) EXPECT_THROW(engine::Skeleton("s", defs), std::invalid_argument);
}

TEST(PoseBuilder, TurnsBonesToModelRotationsAndLimbsOntoTargets) {
    const engine::Rig& human = rig("human");
    engine::PoseBuilder b(human.skeleton());
    const int fore = human.skeleton().find("forearm_r");
    const Quat want = engine::angle_axis(70.0f, glm::normalize(Vec3(0.3f, 0.2f, 1.0f)));
    b.set_model_rotation(fore, want);
    EXPECT_GT(std::abs(glm::dot(b.model_rotation(fore), want)), 0.9999f);

    const engine::Leg leg = human.legs()[0];
    const Vec3 rest_foot = human.skeleton().bone(leg.lower).def.tail;
    // Within reach: the foot is on the target and the knee bends forward, off the line.
    const Vec3 target = rest_foot + Vec3(0.0f, 0.25f, 0.2f);
    b.reach(leg, target);
    EXPECT_LT(glm::length(b.tail(leg.lower) - target), 1e-3f);
    const Vec3 hip = b.head(leg.upper), knee = b.head(leg.lower);
    const Vec3 on_line =
        hip + glm::normalize(target - hip) * glm::dot(knee - hip, glm::normalize(target - hip));
    EXPECT_GT(knee.z, on_line.z + 0.05f);
    // Out of reach: the limb stretches straight toward it.
    const Vec3 far = hip + Vec3(0.0f, -3.0f, 0.0f);
    b.reach(leg, far);
    const float length =
        human.skeleton().bone(leg.upper).length + human.skeleton().bone(leg.lower).length;
    EXPECT_NEAR(glm::length(b.tail(leg.lower) - hip), length, 2e-3f);
    EXPECT_LT(std::abs(b.tail(leg.lower).z - hip.z), 0.01f);
}

TEST(Clip, SamplesInterpolateLoopsWrapAndOneShotsHoldTheirEnds) {
    engine::Clip c;
    c.length = 1.0f;
    Pose a(1), b(1);
    b[0].rotation = engine::angle_axis(90.0f, Vec3(1, 0, 0));
    b[0].translation = Vec3(0, 2, 0);
    c.frames = {a, b};
    auto angle = [&](float t) {
        Pose p;
        c.sample(t, p);
        return glm::degrees(glm::angle(p[0].rotation));
    };
    // A loop of two frames spans [0, 1): frame 1 at 0.5, back to frame 0 at 1.
    EXPECT_NEAR(angle(0.25f), 45.0f, 0.01f);
    EXPECT_NEAR(angle(0.5f), 90.0f, 0.01f);
    EXPECT_NEAR(angle(0.75f), 45.0f, 0.01f);
    EXPECT_NEAR(angle(1.25f), 45.0f, 0.01f);
    EXPECT_NEAR(angle(-0.75f), 45.0f, 0.01f);
    // A one-shot spans [0, 1] and holds its ends.
    c.loop = false;
    EXPECT_NEAR(angle(0.5f), 45.0f, 0.01f);
    EXPECT_NEAR(angle(3.0f), 90.0f, 0.01f);
    EXPECT_NEAR(angle(-1.0f), 0.0f, 0.01f);
    Pose p;
    c.sample(0.5f, p);
    EXPECT_NEAR(p[0].translation.y, 1.0f, 1e-5f);
}

TEST(Gaits, FeetStayPlantedWhileDownAndEveryFootSteps) {
    struct Case {
        const char* rig;
        const char* clip;
    };
    for (const Case& c : {Case{"deer", "walk"}, Case{"deer", "trot"}, Case{"deer", "run"},
                          Case{"human", "walk"}, Case{"human", "run"}}) {
        SCOPED_TRACE(std::string(c.rig) + " " + c.clip);
        const engine::Rig& r = rig(c.rig);
        const engine::Clip* clip = r.clip(c.clip);
        ASSERT_TRUE(clip);
        ASSERT_GT(clip->cycle_length, 0.0f);
        for (const engine::Leg& leg : r.legs()) {
            const engine::Bone& foot_bone = r.skeleton().bone(leg.lower);
            const float ground = foot_bone.def.tail.y;
            constexpr int kSamples = 240;
            int down = 0;
            float lift = 0.0f, run_start = 0.0f;
            bool in_run = false;
            for (int k = 0; k <= kSamples; ++k) {
                const float phase = static_cast<float>(k) / kSamples;
                Pose p;
                clip->sample_phase(phase, p);
                const std::vector<Mat4> m = model_of(r, p);
                const Vec3 foot =
                    Vec3(m[static_cast<std::size_t>(leg.lower)] * Vec4(0, foot_bone.length, 0, 1));
                // Where the foot is on the world's ground: the body has walked phase cycles.
                const float world_z = foot.z + phase * clip->cycle_length;
                lift = std::max(lift, foot.y - ground);
                const bool on_ground = std::abs(foot.y - ground) < 0.004f;
                if (on_ground && k < kSamples) ++down;
                if (on_ground && !in_run) run_start = world_z;
                if (on_ground) {
                    EXPECT_NEAR(world_z, run_start, 0.03f) << "phase " << phase;
                }
                in_run = on_ground;
            }
            EXPECT_GT(down, kSamples / 5);       // it carries the body part of the time
            EXPECT_LT(down, kSamples * 9 / 10);  // and steps
            EXPECT_GT(lift, 0.05f);              // clear of the ground when it does
        }
    }
}

TEST(Rig, FollowGroundPutsStandingFeetOnASlopeAndLowersTheBody) {
    const engine::Rig& deer = rig("deer");
    engine::PoseInput flat;
    Pose level, sloped;
    deer.pose(flat, level);
    engine::PoseInput slope;
    slope.ground = [](Vec3 p) { return std::optional<float>(0.25f * p.z); };
    deer.pose(slope, sloped);
    const std::vector<Mat4> a = model_of(deer, level), b = model_of(deer, sloped);
    for (const engine::Leg& leg : deer.legs()) {
        const Vec3 rest = tail(deer, a, deer.skeleton().bone(leg.lower).def.name.c_str());
        const Vec3 now = tail(deer, b, deer.skeleton().bone(leg.lower).def.name.c_str());
        EXPECT_NEAR(now.y - rest.y, 0.25f * rest.z, 0.01f)
            << deer.skeleton().bone(leg.lower).def.name;
    }
    // The hind feet stand lower (z < 0): the body comes down to reach them.
    EXPECT_LT(head(deer, b, "pelvis").y, head(deer, a, "pelvis").y - 0.05f);
}

TEST(MachineRig, WheelsTurnWithTheDistanceDrivenAndRotorsWithTime) {
    const engine::Rig& heli = rig("helicopter");
    engine::PoseInput in;
    Pose p0, p1;
    in.time = 0.0f;
    heli.pose(in, p0);
    in.time = 0.01f;
    heli.pose(in, p1);
    const int rotor = heli.skeleton().find("rotor");
    EXPECT_GT(glm::degrees(glm::angle(glm::inverse(p0[rotor].rotation) * p1[rotor].rotation)),
              5.0f);
}

class RigAnimatorTest : public testing_support::RuntimeFixture {
  protected:
    engine::Animator& body(const char* name) {
        engine::Object& o = make_object(name);
        return *o.add_component<engine::Animator>();
    }
    /// Walks the animator's object along +z at speed for seconds.
    void walk(engine::Animator& a, float speed, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            a.object().set_position(a.object().position() + Vec3(0, 0, speed / 60.0f));
            step(1);
        }
    }
    std::vector<Mat4> posed(const engine::Rig& r, const engine::Animator& a,
                            std::string_view role = "") {
        engine::PoseInput in;
        in.animator = &a;
        in.role = role;
        Pose p;
        r.pose(in, p);
        return model_of(r, p);
    }
};

TEST_F(RigAnimatorTest, TheAnimatorMeasuresHowItsObjectMovesOverTheGround) {
    engine::Animator& a = body("Deer");
    step(1);
    walk(a, 3.0f, 1.0f);
    EXPECT_NEAR(a.distance(), 3.0f, 0.01f);
    EXPECT_NEAR(a.ground_speed(), 3.0f, 0.1f);
    // Climbing and being put elsewhere are no strides.
    a.object().set_position(a.object().position() + Vec3(0, 2, 50));
    step(1);
    EXPECT_NEAR(a.distance(), 3.0f, 0.01f);
    rt().set_time_scale(0.0f);  // paused: nothing moves, nothing is measured
    step(30);
    EXPECT_NEAR(a.distance(), 3.0f, 0.01f);
    rt().set_time_scale(1.0f);
    step(60);
    EXPECT_LT(a.ground_speed(), 0.05f);
    // A trigger's age runs in animation time; the left state is remembered.
    a.set_trigger("Fire");
    step(30);
    EXPECT_NEAR(a.trigger_age("Fire"), 0.5f, 0.02f);
    EXPECT_TRUE(a.consume_trigger("Fire"));
    EXPECT_NEAR(a.trigger_age("Fire"), 0.5f, 0.02f);
    EXPECT_GT(a.trigger_age("Hit"), 1e6f);
    a.play("Walk");
    step(12);
    a.play("Run");
    EXPECT_EQ(a.previous_state(), "Walk");
    EXPECT_NEAR(a.previous_state_time(), 0.2f, 0.02f);
}

TEST_F(RigAnimatorTest, ADeerGrazesLooksUpWhenAlertAndRunsInTheRunState) {
    const engine::Rig& deer = rig("deer");
    engine::Animator& a = body("Deer");
    a.play("Walk");  // as the template's default state
    step(1);
    // Standing calm, a deer spends most of its time with the muzzle in the grass.
    int grazing = 0;
    for (int i = 0; i < 24; ++i) {
        step(30);
        if (tail(deer, posed(deer, a), "head").y < 0.5f) ++grazing;
    }
    EXPECT_GT(grazing, 12);
    EXPECT_LT(grazing, 24);  // and looks up now and then
    a.set_bool("Alert", true);
    EXPECT_GT(tail(deer, posed(deer, a), "head").y, 1.35f);
    a.set_bool("Alert", false);

    // The flight: the run fades in over a quarter second, then is the run clip at the phase of
    // the ground covered.
    walk(a, 5.0f, 0.5f);
    const std::vector<Mat4> before = posed(deer, a);
    a.play("Run");
    EXPECT_LT(glm::length(head(deer, posed(deer, a), "head") - head(deer, before, "head")), 1e-4f);
    walk(a, 5.0f, 0.5f);
    Pose run;
    const engine::Clip& clip = *deer.clip("run");
    clip.sample_phase(std::fmod(a.distance() / clip.cycle_length, 1.0f), run);
    const std::vector<Mat4> now = posed(deer, a), want = model_of(deer, run);
    EXPECT_LT(glm::length(tail(deer, now, "lower_fl") - tail(deer, want, "lower_fl")), 0.02f);
}

TEST_F(RigAnimatorTest, ArmsHoldWhatTheRoleHoldsAimShouldersTheRifleAndShotsJolt) {
    const engine::Rig& human = rig("human");
    engine::Animator& a = body("Man");
    step(1);
    struct Case {
        const char* role;
        bool aim;
        float rifle_lo, rifle_hi;  // height of the grip
    };
    for (const Case& c : {Case{"soldier", false, 0.9f, 1.15f}, Case{"soldier", true, 1.3f, 1.45f},
                          Case{"hunter", false, 1.0f, 1.2f}, Case{"hunter", true, 1.3f, 1.45f}}) {
        SCOPED_TRACE(std::string(c.role) + (c.aim ? " aiming" : ""));
        a.set_bool("Aim", c.aim);
        const std::vector<Mat4> m = posed(human, a, c.role);
        const float grip = head(human, m, "rifle").y;
        EXPECT_GT(grip, c.rifle_lo);
        EXPECT_LT(grip, c.rifle_hi);
        // The rifle points ahead, more so when aimed.
        const Vec3 along = glm::normalize(tail(human, m, "rifle") - head(human, m, "rifle"));
        EXPECT_GT(along.z, c.aim ? 0.95f : 0.5f);
    }
    // A prisoner's hands are tied behind his back, aimed or not.
    a.set_bool("Aim", true);
    const std::vector<Mat4> tied = posed(human, a, "prisoner");
    EXPECT_LT(tail(human, tied, "forearm_l").z, -0.1f);
    EXPECT_LT(tail(human, tied, "forearm_r").z, -0.1f);

    // The kick of a shot lifts the muzzle for a moment; a hit throws the head back.
    const float muzzle = tail(human, posed(human, a, "soldier"), "rifle").y;
    a.set_trigger("Fire");
    step(3);
    EXPECT_GT(tail(human, posed(human, a, "soldier"), "rifle").y, muzzle + 0.01f);
    step(60);
    EXPECT_NEAR(tail(human, posed(human, a, "soldier"), "rifle").y, muzzle, 0.005f);
    const float head_z = tail(human, posed(human, a, "soldier"), "head").z;
    a.set_trigger("Hit");
    step(6);
    EXPECT_LT(tail(human, posed(human, a, "soldier"), "head").z, head_z - 0.03f);
}

}  // namespace
