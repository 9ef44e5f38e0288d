// What each level of the game's own "Game_Play" scene shows before and at its start: the intro
// begins at its own first viewpoint over the level's scenery and ground, which are there from
// the level's choice on; the HUD and the fire controls wait for Play; and from the start view
// the first targets are in sight and in the line of fire (nothing of the scenery, such as level
// 0's stand or level 2's fence, stands in the way); the first look through the scope finds them
// and not the slope in front.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

constexpr int kLevels = 15;

bool part_of(const engine::Object& o, const engine::Object& whole) {
    for (const engine::Object* p = &o; p; p = p->parent())
        if (p == &whole) return true;
    return false;
}

class LevelViews : public testing_support::RuntimeFixture,
                   public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
        engine::set_store(engine::make_memory_store());
        engine::store().set_int("Instruction", 1);
        GlobalScripts::reset();
        Game_Mode::reset();
        RX19_Game_Controller::reset();
        RX19_Panels_Handler::reset();
        RX19_Mission_Handler::reset();
        KTOne_ObjectiveHandler::reset();
        KT_RocketColisionChecker::reset();
        TimeController::reset();
        DamageManager::reset();
        AdPlacements::reset();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Physics::reset();
    }

    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool active(const std::string& path) { return obj(path).active_in_hierarchy(); }
    static std::string level_path(const char* prefix, int level) {
        return prefix + std::to_string(level);
    }
    /// What a person sees of the HUD and the on-screen controls: their canvas must be on and
    /// the object active.
    bool shown(const std::string& path) {
        return active(path) && obj("UI/Mobile").require_component<engine::Canvas>().enabled();
    }
    const Objective& first_objective() {
        auto& h = *KTOne_ObjectiveHandler::instance;
        return h.AllObjectives.at(static_cast<size_t>(h.currentLevel)).All.at(0);
    }

    void load(int level) {
        GlobalScripts::CurrLevelIndex = level;
        rt().load_scene_now("Game_Play");
    }
    /// Runs frames until the intro has ended and Play waits, paused.
    void wait_for_play() {
        auto waiting = [&] {
            return KTOne_ObjectiveHandler::instance->Started && obj("UI/Play").active_self() &&
                   rt().time_scale() == 0.0f;
        };
        for (int i = 0; i < 60 * 20 && !waiting(); ++i) step();
        ASSERT_TRUE(waiting()) << "the intro never ended";
    }
    void press_play() {
        ASSERT_TRUE(obj("UI/Play").require_component<engine::Button>().click());
        step();
    }
};

TEST_P(LevelViews, TheIntroStartsAtItsFirstViewpointOverTheLevelAndTheHudWaitsForPlay) {
    const int level = GetParam();
    const std::string intro = level_path("Intros/I", level);
    const std::string scenery = level_path("World/Scenery/S", level);
    load(level);
    step();
    ASSERT_TRUE(active(intro));
    engine::Object& cam = obj("IntroCam");
    ASSERT_TRUE(cam.active_in_hierarchy());
    auto& follow = cam.require_component<SmoothFollow>();
    // Until its first switch (at 2 s) the intro camera follows V0 and stays over this level's
    // area, every frame.
    while (rt().time() < 1.9) {
        ASSERT_EQ(follow.target.get(), &obj(intro + "/V0")) << "at " << rt().time() << " s";
        EXPECT_NEAR(cam.position().x, 100.0f * static_cast<float>(level), 40.0f)
            << "at " << rt().time() << " s";
        step();
    }
    // The level's scenery and the ground under the camera are there during the intro, and no
    // other level's scenery is.
    for (int other = 0; other < kLevels; ++other)
        EXPECT_EQ(active(level_path("World/Scenery/S", other)), other == level) << other;
    auto ground = engine::Physics::raycast(cam.position(), {0.0f, -1.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(ground.has_value()) << "nothing under the intro camera";
    EXPECT_EQ(ground->object.get(), &obj(scenery + "/Ground"));  // the level's own terrain
    // The mission statement is up, the HUD and the controls are not.
    EXPECT_FALSE(obj("UI/MissionText").require_component<engine::Text>().text.empty());
    for (const char* p : {"UI/Mobile/HUD/Kills", "UI/Mobile/Controls/Fire", "UI/Mobile/Pause"})
        EXPECT_FALSE(shown(p)) << p << " during the intro";

    wait_for_play();
    for (const char* p : {"UI/Mobile/HUD/Kills", "UI/Mobile/Controls/Fire", "UI/Mobile/Pause"})
        EXPECT_FALSE(shown(p)) << p << " before Play";
    EXPECT_TRUE(active(scenery));
    press_play();
    for (const char* p : {"UI/Mobile/HUD/Kills", "UI/Mobile/HUD/Clock", "UI/Mobile/Controls/Fire",
                          "UI/Mobile/Controls/Zoom", "UI/Mobile/Pause"})
        EXPECT_TRUE(shown(p)) << p << " after Play";
    EXPECT_TRUE(active(scenery));
}

TEST_P(LevelViews, FromTheStartViewTheFirstTargetsAreInSightAndInTheLineOfFire) {
    const int level = GetParam();
    load(level);
    wait_for_play();
    press_play();
    engine::Object& player = obj("Player");
    auto& pc = player.require_component<kit::PlayerController>();
    auto& view = obj("PlayerCam").require_component<engine::Camera>();
    const auto& gun = obj("Player/Rifle").require_component<kit::Gun>();
    const float aspect = 16.0f / 9.0f;
    int targets = 0;
    for (const AssociatedObject& a : first_objective().AsociatedObjects) {
        engine::Object* target = a.Template ? a.Instanced.get() : a.AObject.get();
        if (!target || !target->active_in_hierarchy()) continue;
        ++targets;
        auto* collider = target->get_component<engine::Collider>();
        ASSERT_NE(collider, nullptr) << target->path();
        const engine::Vec3 centre = target->transform_point(collider->center);
        // In sight: on screen in the view the level starts with.
        const engine::Vec3 v = view.world_to_viewport_point(centre, aspect);
        EXPECT_GT(v.z, 0.0f) << target->path();
        EXPECT_TRUE(v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f)
            << target->path() << " is off screen at " << v.x << ", " << v.y;
        // In the line of fire: aimed at, the shot's ray meets the target first. The shot goes
        // through the hunter's own body, but the eye does not: the body must not hide it.
        pc.aim_at(centre);
        auto [origin, dir] = view.viewport_point_to_ray({0.5f, 0.5f}, aspect);
        engine::Object* first = nullptr;
        for (auto& hit : engine::Physics::raycast_all(origin, dir, gun.range, gun.hit_layers)) {
            engine::Object* h = hit.object.get();
            if (!h) continue;
            EXPECT_FALSE(part_of(*h, player)) << "the hunter's body hides " << target->path();
            if (part_of(*h, player)) continue;
            first = h;
            break;
        }
        ASSERT_NE(first, nullptr) << "the shot at " << target->path() << " meets nothing";
        EXPECT_TRUE(part_of(*first, *target))
            << "the shot at " << target->path() << " meets " << first->path();
    }
    EXPECT_GT(targets, 0);
}

TEST_P(LevelViews, TheScopeAtTheStartLooksAtTheFirstTargetsAndNotIntoTheGround) {
    const int level = GetParam();
    load(level);
    wait_for_play();
    press_play();
    // The player's first look through the scope, untouched: the view the level starts with.
    ASSERT_TRUE(obj("UI/Mobile/Controls/Zoom").require_component<engine::Button>().click());
    for (int i = 0; i < 90; ++i) step();  // the field of view eases in
    auto& cam = obj("PlayerCam").require_component<kit::ThirdPersonCamera>();
    ASSERT_TRUE(cam.ISSZooom);
    auto& view = obj("PlayerCam").require_component<engine::Camera>();
    const float aspect = 16.0f / 9.0f;
    engine::Vec3 sum{0.0f};
    int targets = 0;
    for (const AssociatedObject& a : first_objective().AsociatedObjects) {
        engine::Object* target = a.Template ? a.Instanced.get() : a.AObject.get();
        if (!target || !target->active_in_hierarchy()) continue;
        auto* collider = target->get_component<engine::Collider>();
        sum += target->transform_point(collider ? collider->center : engine::Vec3{0.0f});
        ++targets;
    }
    ASSERT_GT(targets, 0);
    const engine::Vec3 area = sum / static_cast<float>(targets);
    // The targets' area in the middle of the scope's circle (as tall as the screen).
    const engine::Vec3 v = view.world_to_viewport_point(area, aspect);
    ASSERT_GT(v.z, 0.0f) << "the targets are behind the scope";
    const float off = std::hypot((v.x - 0.5f) * aspect, v.y - 0.5f);
    EXPECT_LT(off, 0.25f) << "the targets' area is at " << v.x << ", " << v.y << " of the view";
    // The sight line runs out to them: along the crosshair, nothing (a slope, a bank) comes
    // up within three quarters of the way.
    auto [origin, dir] = view.viewport_point_to_ray({0.5f, 0.5f}, aspect);
    const float way = glm::length(area - origin);
    const auto hit = engine::Physics::raycast_ignoring(obj("Player"), origin, dir, way);
    if (hit) {
        EXPECT_GT(hit->distance, 0.75f * way)
            << "the scope looks into " << hit->object->path() << " at " << hit->distance
            << " m; the targets are " << way << " m away";
    }
}

INSTANTIATE_TEST_SUITE_P(Content, LevelViews, ::testing::Range(0, kLevels),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
