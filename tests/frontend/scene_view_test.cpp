// What the 3D view draws: recipes by name, rigged models posed by their animator or ragdoll,
// colliders standing in for missing models, culling by layer, and what stays hidden.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/physics/ragdoll.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/rig.hpp"
#include "frontend/scene_view.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Builds small scenes on the runtime fixture and checks what the scene view would draw of them.
// SetUp makes one camera; a test adds objects, then calls drawn(), which collects the drawables
// afresh, so a change to the scene shows in the next call. Results are read by index, so several
// tests lean on the list following the order in which the objects were made. The test of camera
// passes asks for the passes instead and draws nothing.
class SceneViewTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Object& eye = make_object("Cam");
        eye.set_local_position({0, 0, -20});  // well outside the models at the origin
        camera = eye.add_component<engine::Camera>();
    }
    // The library lives as long as the test, so mesh pointers taken from two calls can be
    // compared.
    std::vector<frontend::Drawable> drawn() {
        return frontend::collect_drawables(*camera, library);
    }
    // The mesh is only a name here; it is looked up when the drawables are collected, so an
    // unknown one fails nothing at this point.
    engine::Object& model(const std::string& name, const std::string& mesh) {
        engine::Object& o = make_object(name);
        o.add_component<engine::MeshFilter>()->mesh = mesh;
        o.add_component<engine::MeshRenderer>();
        return o;
    }

    engine::Camera* camera = nullptr;
    frontend::MeshLibrary library;
};

TEST_F(SceneViewTest, RecipesBuiltInShapesAndUnknownNames) {
    model("A", "cube");
    model("B", "tree_2");
    model("C", "no_such_recipe");
    const auto d = drawn();
    // Three objects give two drawables, because the unknown name is dropped. The assertion also
    // stops the test before d[1] could be read out of range.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].mesh->name, "cube");
    EXPECT_EQ(d[1].mesh->name, "tree");
    // The same name gives the same model, frame after frame.
    EXPECT_EQ(drawn()[1].mesh, d[1].mesh);
}

TEST_F(SceneViewTest, WorldTransformIncludesParentsAndScale) {
    engine::Object& parent = make_object("P");
    parent.set_local_position({10, 0, 0});
    parent.set_local_euler_angles({0, 90, 0});
    engine::Object& child = model("Box", "cube");
    child.set_parent(&parent, false);
    child.set_local_position({0, 0, 2});
    child.set_local_scale({2, 2, 2});
    const auto d = drawn();
    ASSERT_EQ(d.size(), 1u);
    // The model's own origin shows the position alone, as the scale cannot move it: the child's
    // local (0, 0, 2) turns to (2, 0, 0), and the parent's x of 10 makes it 12.
    const engine::Vec4 origin = d[0].model * engine::Vec4(0, 0, 0, 1);
    // A yaw of +90 turns +z into +x.
    EXPECT_NEAR(origin.x, 12.0f, 1e-4f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-4f);
    // The matrix's first column is where the model's x axis goes. Rotation keeps its length, so
    // what is left is the child's scale of 2.
    EXPECT_NEAR(glm::length(engine::Vec3(d[0].model[0])), 2.0f, 1e-4f);
}

TEST_F(SceneViewTest, HiddenObjectsAndOtherLayersAreNotDrawn) {
    model("Off", "cube").set_active(false);
    model("Disabled", "cube").get_component<engine::MeshRenderer>()->set_enabled(false);
    engine::Object& other = model("Layer5", "cube");
    other.set_layer(5);
    model("Seen", "cube");
    // Layer5 still counts here, since the camera's mask takes that layer until it is narrowed
    // below.
    EXPECT_EQ(drawn().size(), 2u);
    camera->culling_mask = ~engine::layer_bit(5);
    ASSERT_EQ(drawn().size(), 1u);
}

TEST_F(SceneViewTest, SolidCollidersStandInForMissingModelsTriggersDoNot) {
    engine::Object& crate = make_object("Crate");
    auto* box = crate.add_component<engine::BoxCollider>();
    box->size = {2, 4, 6};
    box->center = {0, 2, 0};
    // The trigger adds no drawable, so the single one expected below is the crate.
    make_object("Zone").add_component<engine::SphereCollider>()->set_trigger(true);
    const auto d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].color, frontend::kColliderColor);
    // A corner of a unit cube, half a side out on each axis: y is 2 + 0.5 * 4 = 4 and z is 0 + 0.5
    // * 6 = 3.
    const engine::Vec4 top = d[0].model * engine::Vec4(0.5f, 0.5f, 0.5f, 1);
    EXPECT_NEAR(top.y, 4.0f, 1e-4f);
    EXPECT_NEAR(top.z, 3.0f, 1e-4f);
}

TEST_F(SceneViewTest, ANameThatSaysAKindDrawsThatModelOverItsCollider) {
    engine::Object& rock = make_object("Rock1");
    auto* box = rock.add_component<engine::BoxCollider>();
    box->size = {4, 3, 4};
    box->center = {0, 1.5f, 0};
    const auto d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].mesh->name, "rock");
    // Fitted to the collider: the model's bounds land on the box's.
    engine::Vec3 lo(1e30f), hi(-1e30f);
    // Takes the world-space box round every vertex. The collider runs from 1.5 - 1.5 = 0 to 1.5 +
    // 1.5 = 3 in y, and from -2 to 2 in x, which is 4 across.
    for (const auto& p : d[0].mesh->positions) {
        const engine::Vec3 w(d[0].model * engine::Vec4(p, 1));
        lo = glm::min(lo, w), hi = glm::max(hi, w);
    }
    EXPECT_NEAR(lo.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hi.y, 3.0f, 1e-3f);
    EXPECT_NEAR(hi.x - lo.x, 4.0f, 1e-3f);
}

TEST_F(SceneViewTest, ARendererColourTintsAGeneratedModelWhiteKeepsItsColours) {
    engine::Object& deer = model("D", "deer");
    EXPECT_EQ(drawn()[0].color, engine::Vec4(1.0f));
    // The tint is relative to the recipe's main colour, so asking for that very colour leaves red
    // and green at 1.
    deer.get_component<engine::MeshRenderer>()->color = frontend::main_color("deer");
    const engine::Vec4 tint = drawn()[0].color;
    EXPECT_NEAR(tint.r, 1.0f, 1e-4f);
    EXPECT_NEAR(tint.g, 1.0f, 1e-4f);
}

TEST_F(SceneViewTest, ASmallBodyTheCameraIsInsideIsLeftOutBigOnesStay) {
    camera->object().set_local_position({0, 0, 0});
    model("Player", "soldier").set_local_position({0, -1.5f, 0});  // the eye at its head
    // The hut stands exactly where the soldier does, so position cannot tell them apart and only
    // the kind of model can.
    model("Hut", "building").set_local_position({0, -1.5f, 0});
    auto d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].mesh->name, "building");
    camera->object().set_local_position({0, 0, -5});  // behind the player: both seen
    EXPECT_EQ(drawn().size(), 2u);
    // The scope's eye sits off the hunter's shoulder, above his rifle: he is left out too.
    camera->object().set_local_position({0.9f, 0.2f, 0.1f});
    model("Hunter", "hunter").set_local_position({0, -1.5f, 0});
    // The soldier has not moved, so a single drawable means that both he and the hunter were left
    // out, with the eye about 0.9 to the side.
    d = drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].mesh->name, "building");
}

TEST_F(SceneViewTest, TheTopFullCameraHidesTheOnesBelowOverlaysStayOnTop) {
    auto cam_at = [&](const std::string& name, float depth, engine::LayerMask mask) {
        auto* c = make_object(name).add_component<engine::Camera>();
        c->depth = depth;
        c->culling_mask = mask;
        return c;
    };
    // Puts the fixture's own camera below World, whose full mask then hides it.
    camera->depth = -1.0f;
    auto* world = cam_at("World", 1, engine::kAllLayers);
    // A mask of one layer makes this an overlay: it draws over World without hiding it and brings
    // no sky.
    auto* weapon = cam_at("Weapon", 2, engine::layer_bit(8));
    cam_at("Nothing", 3, engine::LayerMask::nothing());
    auto* off = cam_at("Off", 4, engine::kAllLayers);
    off->set_enabled(false);
    auto passes = frontend::camera_passes();
    // Five cameras leave two passes: one is hidden under World, one has an empty mask and one is
    // disabled.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, world);
    EXPECT_TRUE(passes[0].sky);
    EXPECT_EQ(passes[1].camera, weapon);
    EXPECT_FALSE(passes[1].sky);
    // With only overlays enabled, the lowest one still starts with its sky.
    world->set_enabled(false);
    // With World off nothing covers this camera any more, so it has to go too for Weapon to be the
    // lowest left.
    camera->set_enabled(false);
    passes = frontend::camera_passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].camera, weapon);
    EXPECT_TRUE(passes[0].sky);
}

TEST_F(SceneViewTest, ARiggedModelIsOneSkinnedMeshPosedByItsAnimatorOrItsRagdoll) {
    engine::Object& deer = model("Deer", "deer");
    deer.add_component<engine::Animator>();
    const engine::Rig& rig = *engine::find_rig("deer");
    step(1);
    // Kept as a copy, because the palette has to be compared with a later one after the scene has
    // moved on.
    const frontend::Drawable first = drawn()[0];
    ASSERT_EQ(first.skin.size(), rig.skeleton().size());
    // Walking: the same mesh, a new palette every frame.
    for (int i = 0; i < 10; ++i) {
        // Moving the object is all the test does to make the deer walk; no clip is chosen here.
        deer.set_position(deer.position() + engine::Vec3(0, 0, 0.03f));
        step(1);
    }
    const frontend::Drawable walking = drawn()[0];
    EXPECT_EQ(walking.mesh, first.mesh);
    EXPECT_NE(walking.skin, first.skin);

    // Limp, the body is drawn as its ragdoll's bones lie: each bone's rest joint lands on its
    // bone's joint, wherever the bodies have taken it.
    engine::Object& parts = make_object("Ragdoll", &deer);
    parts.add_component<engine::RagdollRig>();
    auto* rag = parts.get_component<engine::RagdollRig>();
    ASSERT_FALSE(rag->bones().empty());
    // The ragdoll's bones share the skeleton's indices, so the index found by name picks the
    // matching bone object.
    engine::Object& head = *rag->bones()[static_cast<std::size_t>(rig.skeleton().find("head"))];
    rag->pose_bones();
    head.get_component<engine::Rigidbody>()->set_kinematic(false);
    // Moved after pose_bones(), to a place given in the deer's space, so that the head is drawn
    // right only if the bone itself is followed.
    head.set_position(deer.transform_point(engine::Vec3(0.4f, 0.3f, 1.2f)));
    step(1);
    const frontend::Drawable limp = drawn()[0];
    const int h = rig.skeleton().find("head");
    const engine::Vec3 rest_head = rig.skeleton().bone(h).def.head;
    // The skin matrix takes the rest joint to its posed place within the model, and the model
    // matrix takes that to the world.
    const engine::Vec3 drawn_head = engine::Vec3(
        limp.model * limp.skin[static_cast<std::size_t>(h)] * engine::Vec4(rest_head, 1.0f));
    // (a bone's body sits at the bone's middle)
    const float half = rig.skeleton().bone(h).length * 0.5f;
    // Reads the head's transform after the step, so whatever the body did during it is counted.
    // The bone runs along local y, which puts its joint half a length below the middle.
    EXPECT_LT(glm::length(drawn_head - head.transform_point(engine::Vec3(0, -half, 0))), 1e-3f);
}

TEST_F(SceneViewTest, TerrainRecipeOnAGridShowsTheGridAndFollowsItsChanges) {
    engine::Object& t = model("Land", "terrain");
    auto* grid = t.add_component<engine::TerrainCollider>();
    grid->set_heights(3, 3, {0, 0, 0, 0, 5, 0, 0, 0, 0}, 2.0f);
    auto m = drawn()[0].mesh;
    // 3 x 3 samples make 2 x 2 cells, each of two triangles with three indices: 24.
    EXPECT_EQ(m->indices.size(), 2u * 2u * 2u * 3u);
    float top = 0.0f;
    for (const auto& p : m->positions) top = std::max(top, p.y);
    EXPECT_FLOAT_EQ(top, 5.0f);
    // Only the middle height changes, so the index count could not give away a stale mesh; the
    // peak does.
    grid->set_heights(3, 3, {0, 0, 0, 0, 9, 0, 0, 0, 0}, 2.0f);
    m = drawn()[0].mesh;
    top = 0.0f;
    for (const auto& p : m->positions) top = std::max(top, p.y);
    EXPECT_FLOAT_EQ(top, 9.0f);
}

}  // namespace
