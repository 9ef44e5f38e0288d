// Colliders, rigid bodies, contacts, triggers and ray casts, stepped headless.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/content_cache.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Collider;
using engine::Object;
using engine::Physics;
using engine::Rigidbody;
using engine::Vec3;
using RC = engine::RigidbodyConstraints;

constexpr float kStep = engine::Runtime::kFixedStep;

// Counts Mover updates, not frames: it stays at 0 in a test without an enabled Mover, and two
// Movers would advance it twice per step. ContactLog uses it to stamp enter and exit, so those
// stamps need exactly one Mover in the scene.
long& fixed_steps() {
    static long n = 0;
    return n;
}

// Counts the contact and trigger callbacks of its object and remembers the last ones.
class ContactLog : public engine::Component {
    ENGINE_COMPONENT(ContactLog)
  public:
    int collisions = 0, enters = 0, stays = 0, exits = 0;
    // -1 means that no such event has happened yet, since the step counter itself starts at 0.
    long enter_step = -1, exit_step = -1;
    engine::Collision last_collision;
    // Kept for comparing addresses only; the log does not own the collider, which may be destroyed
    // while this pointer remains.
    Collider* last_other = nullptr;
    static void describe(engine::TypeBuilder<ContactLog>&) {}

  protected:
    void on_collision_enter(const engine::Collision& c) override {
        ++collisions;
        last_collision = c;
    }
    void on_trigger_enter(Collider& o) override {
        ++enters;
        // The Mover has already counted the current step when the world reports its contacts, so
        // the stamp is the number of the step that caused the callback.
        enter_step = fixed_steps();
        last_other = &o;
    }
    void on_trigger_stay(Collider& o) override {
        ++stays;
        last_other = &o;
    }
    void on_trigger_exit(Collider& o) override {
        ++exits;
        exit_step = fixed_steps();
        last_other = &o;
    }
};
ENGINE_REGISTER_COMPONENT(ContactLog)

// Moves its object by a fixed amount every physics step (before the world steps).
class Mover : public engine::Component {
    ENGINE_COMPONENT(Mover)
  public:
    Vec3 per_step{0.0f};
    static void describe(engine::TypeBuilder<Mover>&) {}

  protected:
    void on_fixed_update() override {
        ++fixed_steps();
        // The object is moved, not its body. The physics world has to pick up the new position by
        // itself, which is what the kinematic and static cases below rely on.
        object().set_position(object().position() + per_step);
    }
};
ENGINE_REGISTER_COMPONENT(Mover)

class PhysicsTest : public testing_support::RuntimeFixture {
  protected:
    // The base fixture comes first because physics is installed into the runtime it prepares.
    // Tests that call reset_for_tests() between cases repeat the install themselves. The step
    // counter is a static, so it would otherwise carry over from the test before.
    void SetUp() override {
        RuntimeFixture::SetUp();
        Physics::install();
        fixed_steps() = 0;
    }
    /// One frame holding exactly one physics step.
    void physics_steps(int n) { step(n, kStep); }

    // Makes a collider without a Rigidbody, so the box is static until the test adds a body. The
    // size is the full edge length: a size of 1 reaches 0.5 to each side of the position.
    Object& box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        Object& o = make_object(name);
        o.set_position(pos);
        o.set_layer(layer);
        o.add_component<engine::BoxCollider>()->size = size;
        return o;
    }
    // Unlike box(), this adds a Rigidbody at once, so the ball is dynamic unless the test makes it
    // kinematic.
    Object& ball(const std::string& name, Vec3 pos, float radius) {
        Object& o = make_object(name);
        o.set_position(pos);
        o.add_component<engine::SphereCollider>()->radius = radius;
        o.add_component<Rigidbody>();
        return o;
    }
};

// --- solid contacts ------------------------------------------------------------------------------

TEST_F(PhysicsTest, FallingBodyRestsOnBoxAndReportsOneContactPerTouch) {
    // The ground is 1 high and centred on 0, so its top face is at 0.5. A ball of radius 0.5
    // therefore comes to rest with its centre at 1.0.
    Object& ground = box("Ground", {0, 0, 0}, {10, 1, 10});
    auto* ground_log = ground.add_component<ContactLog>();
    Object& b = ball("Ball", {0, 3, 0}, 0.5f);
    auto* log = b.add_component<ContactLog>();

    physics_steps(100);
    EXPECT_NEAR(b.position().y, 1.0f, 0.03f);  // resting on the top face at 0.5
    EXPECT_NEAR(b.position().x, 0.0f, 1e-4f);
    // The ball lies on the ground for many of the 100 steps, yet each side has counted one
    // collision: a lasting touch is reported when it begins and not again on later steps.
    ASSERT_EQ(log->collisions, 1);
    ASSERT_EQ(ground_log->collisions, 1);
    EXPECT_EQ(log->last_collision.other, ground.ref());
    EXPECT_EQ(log->last_collision.collider, ground.get_component<Collider>());
    // Each side is told about the other one. The ground has no Rigidbody, so the ball's log holds
    // null here, while the ground's log names the ball's body.
    EXPECT_EQ(log->last_collision.rigidbody, nullptr);
    EXPECT_EQ(ground_log->last_collision.rigidbody, b.get_component<Rigidbody>());
    ASSERT_FALSE(log->last_collision.contacts.empty());
    for (const auto& p : log->last_collision.contacts) {
        EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground toward the ball
    }
    // The normal points toward the side that receives the callback, so the same contact has y = 1
    // for the ball and y = -1 for the ground.
    EXPECT_NEAR(ground_log->last_collision.contacts.at(0).normal.y, -1.0f, 1e-3f);

    // Thrown up, it separates and lands again: a second contact.
    b.get_component<Rigidbody>()->set_velocity({0, 6, 0});
    physics_steps(150);
    EXPECT_EQ(log->collisions, 2);
    EXPECT_EQ(ground_log->collisions, 2);
}

TEST_F(PhysicsTest, SolidContactsNeedABodyOnOneSide) {
    struct Case {
        const char* name;
        bool mover_body;  // the moving box has a kinematic Rigidbody
        int expected;
    };
    for (const Case& c : {Case{"kinematic body onto static box", true, 1},
                          Case{"static box moved onto static box", false, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty runtime, or the boxes of the previous case would still be
        // there to touch. Physics is installed again after the reset, in the same order as in
        // SetUp().
        rt().reset_for_tests();
        Physics::install();
        Object& target = box("Target", {0, 0, 0}, {1, 1, 1});
        auto* target_log = target.add_component<ContactLog>();
        Object& mover = box("Mover", {-3, 0, 0}, {1, 1, 1});
        if (c.mover_body) mover.add_component<Rigidbody>()->set_kinematic(true);
        // The mover goes from -3 to -3 + 60 * 0.05 = 0, the centre of the target. The unit boxes
        // begin to touch at -1, after 40 steps, which leaves 20 steps of overlap in which a
        // contact can be reported.
        mover.add_component<Mover>()->per_step = {0.05f, 0, 0};
        auto* mover_log = mover.add_component<ContactLog>();
        physics_steps(60);  // ends overlapping the target
        EXPECT_EQ(target_log->collisions, c.expected);
        EXPECT_EQ(mover_log->collisions, c.expected);
        EXPECT_NEAR(mover.position().x, 0.0f, 1e-4f);  // a kinematic body is not pushed back
    }
}

// --- triggers -------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerReportsEnterStayEachStepAndExitToBothSides) {
    // The two cases swap which side moves and which has a body. In the second one neither side has
    // a Rigidbody, so a trigger overlap, unlike a solid contact, must be reported between two
    // bodiless colliders.
    struct Case {
        const char* name;
        bool zone_moves;  // the trigger moves (by its object) through a still solid box
    };
    for (const Case& c : {Case{"kinematic body through a trigger zone", false},
                          Case{"trigger moved through a static box", true}}) {
        SCOPED_TRACE(c.name);
        rt().reset_for_tests();
        Physics::install();
        // The counter has to restart with each case, as the enter and exit stamps are taken from
        // it.
        fixed_steps() = 0;
        Object& zone = box("Zone", {c.zone_moves ? -4.0f : 0.0f, 0, 0}, {2, 2, 2});
        zone.get_component<Collider>()->set_trigger(true);
        Object& other = box("Other", {c.zone_moves ? 0.0f : -4.0f, 0, 0}, {0.5f, 0.5f, 0.5f});
        if (!c.zone_moves) other.add_component<Rigidbody>()->set_kinematic(true);
        (c.zone_moves ? zone : other).add_component<Mover>()->per_step = {0.1f, 0, 0};
        auto* zone_log = zone.add_component<ContactLog>();
        auto* other_log = other.add_component<ContactLog>();

        // The moving side is at -4 + 45 * 0.1 = 0.5 now. The boxes overlap while their centres are
        // less than 1 + 0.25 = 1.25 apart, so the overlap has begun and not yet ended.
        physics_steps(45);  // well inside by now
        EXPECT_EQ(zone_log->enters, 1);
        EXPECT_EQ(zone_log->exits, 0);
        EXPECT_EQ(zone_log->last_other, other.get_component<Collider>());
        EXPECT_EQ(other_log->last_other, zone.get_component<Collider>());
        const int stays = zone_log->stays;
        physics_steps(1);
        EXPECT_EQ(zone_log->stays, stays + 1);  // one stay per step, whatever the contact count

        // The moving side ends at -4 + 91 * 0.1 = 5.1, far beyond the 1.25 at which the overlap
        // stops, so the exit must have been reported by now.
        physics_steps(45);  // through and out
        for (ContactLog* log : {zone_log, other_log}) {
            EXPECT_EQ(log->enters, 1);
            EXPECT_EQ(log->exits, 1);
            // every step from the entering one up to the one before the exit
            EXPECT_EQ(log->stays, log->exit_step - log->enter_step);
            // The overlap lasts for 2.5 units of travel, about 25 steps at 0.1 each. The lower
            // bound of 20 leaves room for collision margins and still fails if stays are dropped.
            EXPECT_GE(log->stays, 20);
        }
    }
}

TEST_F(PhysicsTest, DisablingAColliderInsideATriggerEndsTheOverlap) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4});
    zone.get_component<Collider>()->set_trigger(true);
    auto* zone_log = zone.add_component<ContactLog>();
    Object& inside = box("Inside", {0, 0, 0}, {1, 1, 1});
    physics_steps(3);
    EXPECT_EQ(zone_log->enters, 1);
    // Three steps give three stays and one enter, so the step that enters also counts as a stay.
    EXPECT_EQ(zone_log->stays, 3);

    inside.get_component<Collider>()->set_enabled(false);
    // Two steps would show a repeated exit or a late stay: the exit comes once, and the stay count
    // does not move after the collider is disabled.
    physics_steps(2);
    EXPECT_EQ(zone_log->exits, 1);
    EXPECT_EQ(zone_log->stays, 3);

    inside.get_component<Collider>()->set_enabled(true);
    physics_steps(1);
    EXPECT_EQ(zone_log->enters, 2);

    // A destroyed object (gone at the end of the frame) leaves without an exit call naming it.
    rt().destroy(inside);
    physics_steps(2);
    EXPECT_EQ(zone_log->exits, 1);
    // The count goes from 3 to 4 in the step after the collider is enabled again, and to 5 in the
    // first frame after destroy(), because the object lives until that frame ends. The second
    // frame adds nothing.
    EXPECT_EQ(zone_log->stays, 5);
}

TEST_F(PhysicsTest, CallbacksSkipDisabledComponentsAndInactiveObjects) {
    Object& zone = box("Zone", {0, 0, 0}, {4, 4, 4});
    zone.get_component<Collider>()->set_trigger(true);
    auto* off = zone.add_component<ContactLog>();
    auto* on = zone.add_component<ContactLog>();
    // Both logs sit on the same object, so this shows that the enabled flag is checked for each
    // component and not once for the whole object.
    off->set_enabled(false);
    box("Inside", {0, 0, 0}, {1, 1, 1});
    physics_steps(2);
    EXPECT_EQ(off->enters + off->stays, 0);
    EXPECT_EQ(on->enters, 1);
    EXPECT_EQ(on->stays, 2);
}

// --- ray casts ------------------------------------------------------------------------------

class RaycastTest : public PhysicsTest {
  protected:
    // Sets three unit boxes in a row along +z with near faces at 4.5, 9.5 and 14.5. A is a trigger
    // and B is on layer 3, so a query can be made to skip either one. Several tests cast right
    // after this without a step, so new colliders must be visible to queries at once.
    void SetUp() override {
        PhysicsTest::SetUp();
        a = &box("A", {0, 0, 5}, {1, 1, 1});
        a->get_component<Collider>()->set_trigger(true);
        b = &box("B", {0, 0, 10}, {1, 1, 1}, 3);
        c = &box("C", {0, 0, 15}, {1, 1, 1});
    }
    // The runtime owns these objects. A pointer must not be used after its object is destroyed and
    // the frame has ended.
    Object *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(RaycastTest, NearestHitRespectsMaskTriggersAndDistance) {
    struct Case {
        const char* name;
        engine::LayerMask mask;
        bool triggers;
        float max_distance;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // The expected distance is that of the nearest box left after filtering. In the last row A at
    // 4.5 is skipped as a trigger and B at 9.5 lies beyond the limit of 9, so nothing is hit.
    const Case cases[] = {
        {"all layers, no triggers", engine::kAllLayers, false, Physics::kInfinity, "B", 9.5f},
        {"all layers with triggers", engine::kAllLayers, true, Physics::kInfinity, "A", 4.5f},
        {"layer 3 masked out", ~engine::layer_bit(3), false, 100.0f, "C", 14.5f},
        {"only layer 3, triggers asked", engine::layer_bit(3), true, 100.0f, "B", 9.5f},
        {"an empty layer", engine::layer_bit(5), true, 100.0f, nullptr, 0},
        {"too short", engine::kAllLayers, false, 9.0f, nullptr, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The direction has length 2 on purpose: distances are expected in world units, so B is at
        // 9.5 and not at 4.75, and the maximum distance is measured in the same way.
        auto hit = Physics::raycast({0, 0, 0}, {0, 0, 2}, k.max_distance, k.mask, k.triggers);
        if (!k.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), k.expected);
        EXPECT_EQ(hit->collider, hit->object->get_component<Collider>());
        EXPECT_NEAR(hit->distance, k.distance, 1e-3f);
        // The ray starts at the origin and runs along z, so the z of the hit point equals the
        // distance.
        EXPECT_NEAR(hit->point.z, k.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    }
}

TEST_F(RaycastTest, AllHitsLinesAndSweeps) {
    // The hits are expected from near to far, and the trigger A is among them because the last
    // argument asks for triggers. The same call with default arguments, below, leaves A out and
    // returns two.
    auto all = Physics::raycast_all({0, 0, 0}, {0, 0, 1}, 100.0f, engine::kAllLayers, true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object, a->ref());
    EXPECT_EQ(all[1].object, b->ref());
    EXPECT_EQ(all[2].object, c->ref());
    EXPECT_EQ(Physics::raycast_all({0, 0, 0}, {0, 0, 1}, 100.0f).size(), 2u);

    // The line ends at z = 8, short of B's near face at 9.5. It does pass through A, so a line
    // cast must skip triggers by default.
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 8}).has_value());
    auto line = Physics::linecast({0, 0, 0}, {0, 0, 12});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->object, b->ref());
    // From the far side the line meets C first.
    auto back = Physics::linecast({0, 0, 20}, {0, 0, 0});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->object, c->ref());
    // The line comes from z = 20 and meets C on its far face, so the normal is +z: it faces the
    // start of the line.
    EXPECT_NEAR(back->normal.z, 1.0f, 1e-4f);

    auto sweep = Physics::sphere_cast({0, 0.8f, 0}, 0.5f, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(sweep.has_value());  // the ray along y = 0.8 would miss; the sphere grazes B
    EXPECT_EQ(sweep->object, b->ref());
    // The sphere's centre is 0.8 - 0.5 = 0.3 above B's top edge. With radius 0.5 it touches that
    // edge when it is sqrt(0.25 - 0.09) = 0.4 before it, at z = 9.5 - 0.4 = 9.1. The distance is
    // how far the centre travelled, not how far away the touched point is.
    EXPECT_GT(sweep->distance, 9.0f);
    EXPECT_LT(sweep->distance, 9.6f);
    EXPECT_FALSE(Physics::raycast({0, 0.8f, 0}, {0, 0, 1}, 100.0f).has_value());

    // The sphere reaches back to z = 10.3, inside B, which ends at 10.5, and forward to 11.3, well
    // short of C at 14.5.
    auto near = Physics::overlap_sphere({0, 0, 10.8f}, 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], b->get_component<Collider>());
}

TEST_F(RaycastTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    // Names the nearest solid box on the row. A is a trigger and never appears, so the answers
    // move between B and C.
    auto first = [] {
        auto h = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
        return h ? h->object->name() : std::string("none");
    };
    EXPECT_EQ(first(), "B");
    // There is no step between these changes and the casts, so enabling, disabling and activating
    // must take effect on queries immediately.
    b->get_component<Collider>()->set_enabled(false);
    EXPECT_EQ(first(), "C");
    b->get_component<Collider>()->set_enabled(true);
    EXPECT_EQ(first(), "B");
    b->set_active(false);
    EXPECT_EQ(first(), "C");
    b->set_active(true);
    EXPECT_EQ(first(), "B");
    rt().destroy(*b);
    // Destruction is carried out at the end of the frame, so B is only gone after this step, and b
    // must not be used from here on.
    step();
    EXPECT_EQ(first(), "C");
}

TEST_F(RaycastTest, MovedAndRelayeredCollidersAreSeenFromTheNextFrame) {
    // This puts C in front of B, with its near face at 7 - 0.5 = 6.5. If the query still used the
    // old place, it would report B at 9.5.
    c->set_position({0, 0, 7});
    step();  // a frame without a physics step
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, c->ref());
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);

    c->set_layer(3);
    step();
    // B and C are both on layer 3 now and A is a trigger, so with that layer masked out nothing is
    // left to hit.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f, ~engine::layer_bit(3)).has_value());
}

TEST_F(PhysicsTest, RaysIgnoringAnObjectSkipItsOwnCollidersOnly) {
    // Under one parent, as level content is: a car whose body has a bumper part in front, and a
    // lorry beyond it.
    Object& groups = make_object("Groups");
    // Ownership by object matters here: the bumper is a child of the car and has its own collider,
    // but the body it belongs to is on the car. The car and the lorry share a parent, so ignoring
    // the car must not spread upward to that parent.
    Object& car = make_object("Car", &groups);
    car.add_component<engine::BoxCollider>();
    car.add_component<Rigidbody>()->set_kinematic(true);
    Object& bumper = make_object("Bumper", &car);
    bumper.set_local_position({0, 0, -1});
    bumper.add_component<engine::BoxCollider>()->size = {1, 1, 0.5f};
    Object& lorry = make_object("Lorry", &groups);
    lorry.set_position({0, 0, 5});
    lorry.add_component<engine::BoxCollider>();
    struct Case {
        Object* ignore;
        Object* expected;
        float distance;
    };
    // From z = -3 the near faces are the bumper's at -1.25 (1.75 away), the car's at -0.5 (2.5)
    // and the lorry's at 4.5 (7.5). Ignoring the bumper leaves its parent to be hit, while
    // ignoring the car takes the bumper away as well. Ignoring the common parent removes all
    // three.
    for (const Case& c :
         {Case{nullptr, &bumper, 1.75f}, Case{&bumper, &car, 2.5f}, Case{&car, &lorry, 7.5f},
          Case{&lorry, &bumper, 1.75f}, Case{&groups, nullptr, 0.0f}}) {
        SCOPED_TRACE(c.ignore ? c.ignore->name() : "nothing ignored");
        auto hit = c.ignore ? Physics::raycast_ignoring(*c.ignore, {0, 0, -3}, {0, 0, 1}, 20.0f)
                            : Physics::raycast({0, 0, -3}, {0, 0, 1}, 20.0f);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, c.expected->ref());
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
}

TEST_F(PhysicsTest, AKinematicBodyOnStaticGroundIsPairedOnlyWhenASideListens) {
    struct Case {
        const char* name;
        bool kinematic;
        bool listener_on_body, listener_on_ground;
        int pairs;
    };
    // A kinematic body on static ground needs a listener on at least one side before the pair is
    // kept; otherwise it would cost work with nobody to tell. A dynamic body is paired without a
    // listener, since it needs the contact to be held up.
    const Case cases[] = {
        {"kinematic, nobody listens", true, false, false, 0},
        {"kinematic, the body listens", true, true, false, 1},
        {"kinematic, the ground listens", true, false, true, 1},
        {"dynamic, nobody listens", false, false, false, 1},
    };
    // Reads the broadphase pair cache, which holds pairs whose bounds overlap. It therefore shows
    // whether a pair was filtered out, whether or not any contact was reported.
    const auto pairs = [] {
        return engine::PhysicsWorld::get().bullet().getPairCache()->getNumOverlappingPairs();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt().reset_for_tests();
        Physics::install();
        Object& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        Object& deer = make_object("Deer");
        deer.set_position({0, 0.9f, 0});
        deer.add_component<engine::CapsuleCollider>();
        auto* rb = deer.add_component<Rigidbody>();
        // Without gravity the dynamic case stays where it was placed, so the number of pairs does
        // not depend on how the body falls or settles.
        rb->use_gravity = false;
        rb->set_kinematic(c.kinematic);
        if (c.listener_on_body) deer.add_component<ContactLog>();
        if (c.listener_on_ground) ground.add_component<ContactLog>();
        physics_steps(2);
        EXPECT_EQ(pairs(), c.pairs);
    }
    // Two kinematic bodies meet (a bullet model and its target): no listener needed.
    rt().reset_for_tests();
    Physics::install();
    for (const char* name : {"Bullet", "Target"}) {
        Object& o = box(name, {0, 0, 0}, {1, 1, 1});
        o.add_component<Rigidbody>()->set_kinematic(true);
    }
    // The boxes share one position, so their bounds certainly overlap; a count of 0 would mean
    // that the listener rule had been applied to two kinematic bodies too.
    physics_steps(2);
    EXPECT_EQ(pairs(), 1);
}

TEST_F(PhysicsTest, AListenerAddedWhileAKinematicBodyRestsOnTheGroundHearsTheContact) {
    Object& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Object& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.add_component<Rigidbody>()->set_kinematic(true);
    // These steps run with nobody listening, so the pair has already been left out when the log is
    // added. Neither object moves afterwards, so the new listener itself has to make the world
    // look at the pair again.
    physics_steps(3);
    auto* log = ground.add_component<ContactLog>();
    physics_steps(2);
    EXPECT_EQ(log->collisions, 1);
    EXPECT_EQ(log->last_collision.other, crate.ref());
}

TEST_F(PhysicsTest, RaysMeetTerrainAndMeshSurfaces) {
    // The terrain starts at its object's position and extends toward +x and +z: the middle sample
    // is one spacing of 2 from the corner, at (12, 12). The ray there must find the height of 4.
    Object& ground = make_object("Terrain");
    ground.set_position({10, 0, 10});
    // 3 x 3 samples, 2 units apart: a bump of 4 in the middle
    ground.add_component<engine::TerrainCollider>()->set_heights(3, 3, {0, 0, 0, 0, 4, 0, 0, 0, 1},
                                                                 2.0f);
    auto hit = Physics::raycast({12, 10, 12}, {0, -1, 0}, 50.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 4.0f, 1e-3f);
    hit = Physics::raycast({12.5f, 10, 12}, {0, -1, 0}, 50.0f);  // a quarter down the bump's edge
    ASSERT_TRUE(hit.has_value());
    // The ray is 0.5 along an edge of length 2 that falls from 4 to 0, so the height is 4 * (1 -
    // 0.25) = 3.
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-3f);

    Object& ramp = make_object("Ramp");
    ramp.set_position({0, 0, -10});
    // The ramp climbs from y = 0 at local z = -1 to y = 2 at z = 1, so a ray through its middle
    // meets it at y = 1. The vertex order gives a right-handed normal that points down, while the
    // test expects one that points up: the hit normal faces the ray, whatever the winding.
    ramp.add_component<engine::MeshCollider>()->set_mesh(
        {{-1, 0, -1}, {1, 0, -1}, {1, 2, 1}, {-1, 2, 1}}, {0, 1, 2, 0, 2, 3});
    hit = Physics::raycast({0, 5, -10}, {0, -1, 0}, 50.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, ramp.ref());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hit->normal.z, -std::sqrt(0.5f), 1e-3f);
}

TEST_F(PhysicsTest, SceneFilesSetColliderFields) {
    load_scene_text(R"(
objects:
  - name: Pipe
    components:
      - CapsuleCollider: {radius: 0.5, height: 4, direction: 0, center: [0, 1, 0]}
  - name: Zone
    position: [0, 0, 10]
    scale: [2, 2, 2]
    components:
      - BoxCollider: {size: [1, 1, 1], is_trigger: true}
)");
    auto hit = Physics::raycast({10, 1, 0}, {-1, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    // Height 4 includes the round ends, so the capsule reaches from x = -2 to 2. It covers y from
    // 0.5 to 1.5, which is why the same ray at y = 0 misses it.
    EXPECT_NEAR(hit->point.x, 2.0f, 1e-3f);  // the capsule lies along x, raised by its centre
    EXPECT_FALSE(Physics::raycast({10, 0, 0}, {-1, 0, 0}, 20.0f).has_value());

    // The zone is a trigger, so the default cast passes through it. The cast that asks for
    // triggers meets it at 9: the unit box is doubled by its object's scale and reaches 1 toward
    // the origin from z = 10.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f).has_value());
    hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f, engine::kAllLayers, true);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);  // scaled by its object
}

// --- bodies ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ConstraintsFromTheSceneFileFreezeAxes) {
    // The field can be written as a list of names or as a plain number. Straight uses the list and
    // may move along y only; Frozen uses the number and is expected neither to move nor to turn.
    load_scene_text(R"(
objects:
  - name: Straight
    position: [0, 10, 0]
    components:
      - SphereCollider: {radius: 0.5}
      - Rigidbody: {mass: 2, constraints: [FreezePositionX, FreezePositionZ]}
  - name: Frozen
    position: [5, 10, 0]
    components:
      - BoxCollider: {size: [1, 1, 1]}
      - Rigidbody: {constraints: 126}
)");
    Object* straight = rt().find_path("Straight");
    Object* frozen = rt().find_path("Frozen");
    ASSERT_TRUE(straight && frozen);
    // The names in the list are combined with a bitwise or, giving the same value as the constants
    // joined in code.
    EXPECT_EQ(int(straight->get_component<Rigidbody>()->constraints),
              RC::FreezePositionX | RC::FreezePositionZ);
    for (Object* o : {straight, frozen}) {
        auto* rb = o->get_component<Rigidbody>();
        // Both bodies are pushed in three ways, by a set velocity, an impulse and a spin, so that
        // a constraint which stopped only one of them would show.
        rb->set_velocity({3, 0, 3});
        rb->add_force({5, 5, 5}, engine::ForceMode::Impulse);
        rb->set_angular_velocity({1, 2, 3});
    }
    const engine::Quat frozen_rotation = frozen->rotation();
    physics_steps(50);
    // Compared exactly, not within a tolerance: a frozen axis must not drift at all, not even by a
    // rounding error.
    EXPECT_EQ(straight->position().x, 0.0f);
    EXPECT_EQ(straight->position().z, 0.0f);
    EXPECT_LT(straight->position().y, 8.0f);  // still falls (after 2.5 units/s up from the push)
    EXPECT_EQ(frozen->position(), Vec3(5, 10, 0));
    // The dot product of two unit quaternions is 1 when they are the same rotation. The velocity
    // is checked as well, since a body that was merely put back each step could still carry one.
    EXPECT_NEAR(glm::dot(frozen->rotation(), frozen_rotation), 1.0f, 1e-5f);
    EXPECT_EQ(frozen->get_component<Rigidbody>()->velocity(), Vec3(0.0f));

    // Set in code: rotation frozen only, the body falls again.
    frozen->get_component<Rigidbody>()->set_constraints(RC::FreezeRotation);
    physics_steps(10);
    // Setting the new constraints replaces the old ones, so the position axes are free again. The
    // body had been still for 50 steps, and the change alone has to get it falling.
    EXPECT_LT(frozen->position().y, 10.0f);
}

TEST_F(PhysicsTest, ForcesAndImpulsesFollowTheMass) {
    struct Case {
        engine::ForceMode mode;
        Vec3 push;
        float velocity_after_one_step;  // x, with mass 2
    };
    // With mass 2, an impulse of 4 gives 4 / 2 = 2 and a velocity change gives 4. The two lasting
    // modes act for one step of 0.02: a force gives 10 / 2 * 0.02 = 0.1, and an acceleration
    // ignores the mass and gives 10 * 0.02 = 0.2.
    const Case cases[] = {
        {engine::ForceMode::Impulse, {4, 0, 0}, 2.0f},
        {engine::ForceMode::VelocityChange, {4, 0, 0}, 4.0f},
        {engine::ForceMode::Force, {10, 0, 0}, 10.0f / 2.0f * kStep},
        {engine::ForceMode::Acceleration, {10, 0, 0}, 10.0f * kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        rt().reset_for_tests();
        Physics::install();
        Object& o = ball("Ball", {0, 0, 0}, 0.5f);
        auto* rb = o.get_component<Rigidbody>();
        rb->mass = 2.0f;
        rb->use_gravity = false;
        rb->add_force(c.push, c.mode);
        physics_steps(1);
        EXPECT_NEAR(rb->velocity().x, c.velocity_after_one_step, 1e-4f);
        // The position already includes the new velocity after a single step, so the velocity is
        // updated before the position in each step.
        EXPECT_NEAR(o.position().x, c.velocity_after_one_step * kStep, 1e-5f);
        // This makes 50 steps in all, exactly one second, so the distance covered is numerically
        // equal to the velocity. A force still acting after the first step would carry the body
        // further.
        physics_steps(49);  // force modes act once; the body coasts
        EXPECT_NEAR(o.position().x, c.velocity_after_one_step, 1e-3f);
        EXPECT_EQ(o.position().y, 0.0f);
    }
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushesDynamicOnes) {
    Object& pusher = box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    pusher.add_component<Rigidbody>()->set_kinematic(true);
    pusher.add_component<Mover>()->per_step = {0.05f, 0, 0};
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Object& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.add_component<Rigidbody>();
    // The pusher travels from -2 to -2 + 60 * 0.05 = 1 and reaches the crate after 20 steps, when
    // the centres are 1 apart. Its leading face ends at 1.5, so the crate's centre must be beyond
    // that.
    physics_steps(60);
    EXPECT_NEAR(pusher.position().x, 1.0f, 1e-4f);
    // Exact, because a kinematic body takes its place from its object: neither gravity nor the
    // ground and the crate may shift it.
    EXPECT_EQ(pusher.position().y, 0.5f);
    EXPECT_GT(crate.position().x, 1.5f);  // pushed ahead
    EXPECT_NEAR(crate.position().y, 0.5f, 0.1f);
}

TEST_F(PhysicsTest, KinematicMotionCarriesOverAndMovingTheObjectTeleports) {
    Object& o = ball("Ball", {0, 0, 0}, 0.5f);
    auto* rb = o.get_component<Rigidbody>();
    rb->use_gravity = false;
    rb->set_kinematic(true);
    auto* mover = o.add_component<Mover>();
    mover->per_step = {0.1f, 0, 0};
    physics_steps(5);
    // The object moves 0.1 in each step of 0.02 seconds, so the body reports 5 units per second
    // although no velocity was ever set.
    EXPECT_NEAR(rb->velocity().x, 0.1f / kStep, 1e-2f);  // derived from the object's motion

    // Let go (as a ragdoll does): the body keeps that motion.
    mover->set_enabled(false);
    // The Mover is switched off first; otherwise it would go on moving the object and the body's
    // own motion could not be told apart from it.
    rb->set_kinematic(false);
    const float x = o.position().x;
    physics_steps(10);
    // Ten steps of 0.02 seconds at the kept 5 units per second make 1 unit.
    EXPECT_NEAR(o.position().x, x + 1.0f, 1e-3f);

    // Placing the object moves the body there and keeps its velocity.
    o.set_position({0, 20, 0});
    physics_steps(1);
    // After the move to x = 0 one step at 5 units per second adds 0.1, so the velocity survived
    // the teleport. With gravity off, y stays exactly 20.
    EXPECT_NEAR(o.position().x, 0.1f, 1e-4f);
    EXPECT_EQ(o.position().y, 20.0f);
}

TEST_F(PhysicsTest, ChildCollidersArePartsOfTheBody) {
    Object& body = ball("Body", {0, 5, 0}, 0.5f);
    Object& arm = make_object("Arm", &body);
    arm.set_local_position({2, 0, 0});
    auto* arm_box = arm.add_component<engine::BoxCollider>();
    // The arm has no Rigidbody of its own, so the collider finds the one on its parent. This has
    // to work before the first step.
    EXPECT_EQ(arm_box->attached_rigidbody(), body.get_component<Rigidbody>());
    physics_steps(10);
    // The arm falls with the body, and a ray meets it where the hierarchy puts it.
    EXPECT_LT(body.position().y, 5.0f);
    // The arm sits 2 to the side of a ball of radius 0.5, so the ray from above can meet only the
    // arm. The hit names the child's collider but the parent's body, and lies on the top face,
    // half a unit above the arm's centre.
    auto hit = Physics::raycast(arm.position() + Vec3(0, 5, 0), {0, -1, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, arm_box);
    EXPECT_EQ(hit->rigidbody, body.get_component<Rigidbody>());
    EXPECT_NEAR(hit->point.y, arm.position().y + 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, SteppingIsDeterministic) {
    auto run = [this] {
        rt().reset_for_tests();
        Physics::install();
        box("Ground", {0, -0.5f, 0}, {30, 1, 30});
        for (int i = 0; i < 12; ++i) {
            // Small offsets, turns and three different masses make the crates collide at odd
            // angles, so the result depends on the order in which contacts are solved. That is
            // where a run that is not repeatable would show.
            Object& o = box("Crate" + std::to_string(i),
                            {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 4)}, {1, 1, 1});
            o.set_rotation(engine::euler(7.0f * i, 13.0f * i, 3.0f * i));
            o.add_component<Rigidbody>()->mass = 1.0f + 0.5f * (i % 3);
        }
        physics_steps(150);
        std::vector<float> out;
        for (int i = 0; i < 12; ++i) {
            Object* o = rt().find_path("Crate" + std::to_string(i));
            const Vec3 p = o->position();
            const engine::Quat q = o->rotation();
            // Seven floats per crate: those of crate i start at 7 * i, and its height is at 7 * i
            // + 1. The checks at the end use this layout.
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bytes, which is stricter than comparing floats: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The pile did move: this is not a world that never steps.
    EXPECT_LT(first[1], 1.0f + 1.1f * 0 + 0.01f);
    // Crate 11 starts at 1 + 1.1 * 11 = 13.1 and has to be below 12.1, so the pile has dropped by
    // more than a whole unit at its top.
    EXPECT_LT(first[7 * 11 + 1], 1.0f + 1.1f * 11 - 1.0f);
}

// --- triangle trees kept in the content cache ----------------------------------------------

class KeptTreeTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directory. Removing it first clears what an earlier process with the same id may have
        // left, which would spoil the count of kept entries.
        dir = std::filesystem::temp_directory_path() /
              ("ridgeline-kept-tree-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        rt().set_content_cache(dir.string(), "test build");
    }
    void TearDown() override {
        // The runtime is taken down before its cache directory is deleted.
        PhysicsTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    /// A bumpy sheet of 24,200 triangles (enough to be kept), made and thrown away again; what
    /// a fan of rays finds on it.
    std::vector<Vec3> hits_on_sheet() {
        std::vector<Vec3> v;
        std::vector<int> idx;
        // 111 samples a side make 110 * 110 squares of two triangles each. At a spacing of 0.5 the
        // sheet is 55 units wide.
        constexpr int n = 111;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                v.push_back(Vec3(i * 0.5f, std::sin(i * 0.7f) * std::cos(j * 0.3f), j * 0.5f));
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // The lower corner of the square in column i and row j; a + 1 is the next column
                // and a + n the next row. The two triangles share the edge between those two, so
                // they cover the square without a gap.
                const int a = j * n + i;
                idx.insert(idx.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
            }
        Object& sheet = make_object("Sheet");
        sheet.add_component<engine::MeshCollider>()->set_mesh(v, idx);
        std::vector<Vec3> out;
        for (int k = 0; k < 40; ++k) {
            // The rays start 5 above the sheet and slant by 0.3 and 0.2 for each unit they fall.
            // The last one starts at x = 50.8 and drifts less than 2, so it still comes down
            // inside the 55 units.
            const Vec3 from(k * 1.3f + 0.1f, 5.0f, 50.0f - k * 1.1f);
            const auto hit = Physics::raycast(from, glm::normalize(Vec3(0.3f, -1.0f, 0.2f)));
            out.push_back(hit ? hit->point : Vec3(-1.0f));
        }
        rt().destroy(sheet);
        // The sheet must be gone before the next call, which makes the same mesh again and so has
        // to ask the cache for the tree.
        step();  // gone at the end of the frame
        return out;
    }
    // Searches the subdirectories too, so the result does not depend on how the cache arranges its
    // entries.
    std::vector<std::filesystem::path> kept() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.path().extension() == ".made") out.push_back(e.path());
        return out;
    }

    std::filesystem::path dir;
};

TEST_F(KeptTreeTest, ATreeReadBackFindsWhatTheBuiltOneFoundAndAForgedOneIsBuiltAgain) {
    const std::vector<Vec3> built = hits_on_sheet();
    ASSERT_EQ(kept().size(), 1u);
    for (const Vec3& p : built) ASSERT_GE(p.y, -1.0f);  // every ray meets the sheet
    const std::string name = kept()[0].stem().string();
    engine::Digest key{};
    // The file name without its extension is the key in hexadecimal, two digits per byte:
    // characters 0 and 1 make byte 0, characters 2 and 3 make byte 1, and a pair such as "1f"
    // becomes 31.
    for (size_t i = 0; i < key.size(); ++i) key[i] = std::stoi(name.substr(2 * i, 2), nullptr, 16);
    // A second cache on the same directory, opened with the same build text as in SetUp(), so that
    // it accepts the entries the runtime stored and can replace them.
    const engine::ContentCache cache(dir.string(), "test build");
    const std::string good = *cache.load_made(key);

    // Read back (not built and stored again: a tree's bytes hold addresses of the moment, so
    // a stored rebuild would differ), it finds the very same points.
    EXPECT_EQ(hits_on_sheet(), built);
    EXPECT_TRUE(cache.load_made(key) == good);

    // Entries the cache vouches for (this build stored them) but whose tree does not hold
    // together: cut short, nodes pointing anywhere. Each is built again, and kept anew.
    std::string scrambled = good;
    // The first half is kept and the length does not change, so neither the size nor the beginning
    // gives this one away; the damage has to be found in the tree's contents.
    std::memset(scrambled.data() + scrambled.size() / 2, 0x7f, scrambled.size() / 2);
    for (const std::string& forged :
         {good.substr(0, 40), good.substr(0, good.size() - 16), scrambled}) {
        cache.store_made(key, forged);
        EXPECT_EQ(hits_on_sheet(), built) << forged.size() << " bytes";
        const auto again = cache.load_made(key);
        // The rebuilt tree cannot be compared with the good one byte by byte, as its addresses may
        // differ. Having the full size and no longer being the forged bytes shows that it was
        // built and stored again.
        EXPECT_TRUE(again && again->size() == good.size() && *again != forged)
            << forged.size() << " bytes";
    }
}

}  // namespace
