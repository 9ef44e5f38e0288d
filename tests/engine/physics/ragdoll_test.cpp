// Joints and ragdolls: a joint holds two bodies at their anchor within its limits and lets go
// cleanly; a ragdoll rig builds one body per bone, and a limp body falls held together, goes
// the way it was pushed, settles on the ground and is kept as it lies, the same every time.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/render/rig.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Object;
using engine::Rigidbody;
using engine::Vec3;

constexpr float kStep = engine::Runtime::kFixedStep;

class RagdollTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Physics::reset();
    }
    void physics_steps(int n) { step(n, kStep); }

    void ground() {
        Object& g = make_object("Ground");
        auto* box = g.add_component<engine::BoxCollider>();
        box->size = Vec3(50, 1, 50);
        box->center = Vec3(0, -0.5f, 0);
    }
    /// A body with a ragdoll rig under it, standing at the origin.
    engine::RagdollRig& body(const std::string& skeleton, float mass = 70.0f) {
        Object& o = make_object("Body");
        Object& parts = make_object("Ragdoll", &o);
        parts.set_active(false);  // the bones are made when it is first active
        auto* rig = parts.add_component<engine::RagdollRig>();
        rig->skeleton = skeleton;
        rig->mass = mass;
        parts.set_active(true);
        return *rig;
    }
    /// The head of a bone (its joint with the parent) as its body lies.
    static Vec3 bone_head(const Object& body, float length) {
        return body.transform_point(Vec3(0, -length * 0.5f, 0));
    }
    /// What the game's ragdoll switch does: the bones posed and in the world, then every bone
    /// dynamic and solid.
    static void go_limp(engine::RagdollRig& rig) {
        rig.pose_bones();
        for (const engine::ObjectRef& bone : rig.bones()) {
            bone->get_component<Rigidbody>()->set_kinematic(false);
            auto* capsule = bone->get_component<engine::CapsuleCollider>();
            capsule->set_trigger(false);
            capsule->set_enabled(true);
        }
    }
    static Vec3 centroid(const engine::RagdollRig& rig) {
        Vec3 c(0.0f);
        for (const engine::ObjectRef& b : rig.bones()) c += b->position();
        return c / static_cast<float>(rig.bones().size());
    }
};

TEST_F(RagdollTest, AJointHoldsTwoBodiesAtTheAnchorWithinItsSwingAndLetsGo) {
    Object& post = make_object("Post");
    post.set_position({0, 5, 0});
    post.add_component<engine::SphereCollider>()->radius = 0.1f;
    post.add_component<Rigidbody>()->set_kinematic(true);
    // A rod hanging from the post, pulled sideways by gravity's pendulum swing once released.
    // A rod of 1 m hanging from the post by its top end (the body sits at its middle),
    // kicked sideways hard.
    Object& rod = make_object("Rod");
    rod.set_position(Vec3(0, 4.5f, 0));
    auto* capsule = rod.add_component<engine::CapsuleCollider>();
    capsule->height = 1.0f;
    capsule->radius = 0.05f;
    auto* body = rod.add_component<Rigidbody>();
    auto* joint = rod.add_component<engine::Joint>();
    joint->connected = post.ref();
    joint->anchor = Vec3(0, 0.5f, 0);
    joint->swing_limit = 30.0f;
    joint->twist_limit = 10.0f;
    physics_steps(1);
    EXPECT_TRUE(joint->holding());
    body->set_velocity(Vec3(3.0f, 0.0f, 0.0f));
    float widest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        physics_steps(1);
        const Vec3 top = rod.transform_point({0, 0.5f, 0}),
                   end = rod.transform_point({0, -0.5f, 0});
        EXPECT_LT(glm::length(top - post.position()), 0.03f);
        widest = std::max(widest, engine::angle_between(top - end, Vec3(0, 1, 0)));
    }
    EXPECT_GT(widest, 20.0f);  // it swung out, held at the post,
    EXPECT_LT(widest, 36.0f);  // and no farther than its cone

    // A disabled body: the joint lets go; destroyed, it is forgotten (no dangling constraint).
    post.get_component<Rigidbody>()->set_enabled(false);
    physics_steps(1);
    EXPECT_FALSE(joint->holding());
    post.get_component<Rigidbody>()->set_enabled(true);
    physics_steps(1);
    EXPECT_TRUE(joint->holding());
    engine::destroy(post);
    physics_steps(5);
    EXPECT_FALSE(joint->holding());
}

TEST_F(RagdollTest, BuildsOneKinematicBodyPerBoneOnTheDeadLayerJointedToItsParent) {
    for (const char* kind : {"deer", "human"}) {
        SCOPED_TRACE(kind);
        engine::RagdollRig& rig = body(kind, 80.0f);
        const engine::Skeleton& s = engine::find_rig(kind)->skeleton();
        std::size_t with_body = 0;
        for (const engine::Bone& b : s.bones()) with_body += b.def.ragdoll ? 1 : 0;
        ASSERT_EQ(rig.bones().size(), with_body);
        float mass = 0.0f;
        for (std::size_t k = 0; k < rig.bones().size(); ++k) {
            Object& bone = *rig.bones()[k];
            const engine::Bone& b = s.bone(rig.bone_indices()[k]);
            EXPECT_EQ(bone.name(), b.def.name);
            EXPECT_EQ(bone.layer(), 2);
            EXPECT_LT(glm::length(bone_head(bone, b.length) - b.def.head), 1e-4f);
            auto* rb = bone.get_component<Rigidbody>();
            EXPECT_TRUE(rb->is_kinematic);
            EXPECT_FALSE(rb->enabled());  // out of the physics while the body lives
            mass += rb->mass;
            auto* capsule = bone.get_component<engine::CapsuleCollider>();
            EXPECT_TRUE(capsule->is_trigger());
            EXPECT_FALSE(capsule->enabled());
            auto* joint = bone.get_component<engine::Joint>();
            if (b.parent < 0) {
                EXPECT_FALSE(joint);
            } else {
                ASSERT_TRUE(joint);
                EXPECT_EQ(joint->connected->name(), s.bone(b.parent).def.name);
            }
        }
        EXPECT_NEAR(mass, 80.0f, 0.5f);
        physics_steps(2);
        EXPECT_FALSE(rig.limp());
        engine::destroy(rig.object().root());
        step(1);
    }
}

TEST_F(RagdollTest, ALimpBodyFallsHeldTogetherSettlesOnTheGroundAndIsKeptAsItLies) {
    ground();
    engine::RagdollRig& rig = body("deer");
    const engine::Skeleton& s = engine::find_rig("deer")->skeleton();
    go_limp(rig);
    EXPECT_TRUE(rig.limp());
    float worst_gap = 0.0f;
    int steps = 0;
    while (!rig.settled() && steps < 600) {
        physics_steps(1);
        ++steps;
        // Each bone's joint stays on its parent bone's end.
        for (std::size_t k = 0; k < rig.bones().size(); ++k) {
            const engine::Bone& b = s.bone(rig.bone_indices()[k]);
            if (b.parent < 0) continue;
            const engine::Bone& up = s.bone(b.parent);
            const Object& parent = *rig.object().find_child(up.def.name);
            const Vec3 anchor = parent.transform_point(b.offset - Vec3(0, up.length * 0.5f, 0));
            worst_gap =
                std::max(worst_gap, glm::length(bone_head(*rig.bones()[k], b.length) - anchor));
        }
    }
    EXPECT_LT(worst_gap, 0.05f);
    ASSERT_TRUE(rig.settled());
    EXPECT_GT(steps, 40);  // it took a while to come down
    for (const engine::ObjectRef& bone : rig.bones()) {
        EXPECT_FALSE(bone->get_component<Rigidbody>()->enabled());
        EXPECT_FALSE(bone->get_component<engine::Joint>() &&
                     bone->get_component<engine::Joint>()->enabled());
        EXPECT_FALSE(bone->get_component<engine::CapsuleCollider>()->enabled());
        EXPECT_GT(bone->position().y, -0.05f);
        EXPECT_LT(bone->position().y, 0.75f);  // lying, not standing (the back was at 1 m)
    }
    const Vec3 lying = centroid(rig);
    physics_steps(100);
    EXPECT_EQ(centroid(rig), lying);
}

TEST_F(RagdollTest, ABodyTremblingInPlaceSettlesAndOneSlidingAwayDoesNot) {
    // A limb that shakes on the ground (fast, back and forth) is at rest; a body still going
    // somewhere, slowly, is not, and lies in the physics until max_seconds.
    struct Case {
        const char* what;
        bool trembles;  // else the whole body slides
        bool settles_early;
    };
    for (const Case c : {Case{"trembling limb", true, true}, Case{"sliding body", false, false}}) {
        SCOPED_TRACE(c.what);
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        ground();
        engine::RagdollRig& rig = body("deer");
        rig.max_seconds = 6.0f;
        go_limp(rig);
        physics_steps(75);  // down on the ground
        int steps = 0;
        for (; !rig.settled() && steps < 600; ++steps) {
            const float sign = steps % 2 ? 1.0f : -1.0f;
            if (c.trembles)
                rig.bones().back()->get_component<Rigidbody>()->set_velocity(
                    Vec3(sign * 1.5f, 0, 0));
            else
                for (const engine::ObjectRef& b : rig.bones())
                    b->get_component<Rigidbody>()->set_velocity(Vec3(0.3f, 0, 0));
            physics_steps(1);
        }
        ASSERT_TRUE(rig.settled());
        const float limp_seconds = 1.5f + static_cast<float>(steps) * kStep;
        if (c.settles_early)
            EXPECT_LT(limp_seconds, 4.5f) << "settled only at max_seconds";
        else
            EXPECT_GE(limp_seconds, rig.max_seconds - 0.05f);
    }
}

TEST_F(RagdollTest, APushThrowsTheBodyTheWayTheShotFlewTheSameEveryTime) {
    auto fall = [&](Vec3 impulse) {
        rt().reset_for_tests();
        engine::Physics::reset();
        engine::Physics::install();
        ground();
        engine::RagdollRig& rig = body("human", 80.0f);
        const Vec3 start = centroid(rig);
        go_limp(rig);
        rig.push(Vec3(0, 1.4f, 0), impulse);
        physics_steps(60);
        std::vector<Vec3> bones;
        for (const engine::ObjectRef& b : rig.bones()) bones.push_back(b->position());
        return std::make_pair(centroid(rig) - start, bones);
    };
    const auto still = fall(Vec3(0.0f));
    const auto pushed = fall(Vec3(80.0f * 2.0f, 0.0f, 0.0f));
    EXPECT_GT(pushed.first.x, still.first.x + 0.5f);
    EXPECT_GT(pushed.first.x, std::abs(pushed.first.z));
    // Determinism: the same fall, bone for bone.
    const auto again = fall(Vec3(80.0f * 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(again.second, pushed.second);
}

}  // namespace
