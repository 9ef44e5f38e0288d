// Every level of the game's own "Game_Play" scene, played to its success dialog on every
// difficulty with the physics world running: kills delivered as the player's gun delivers
// them, checkpoints reached on foot, mission objects shot with the rifle, and objectives that
// complete by themselves waited out. Also the invariants the scene must keep for the
// gameplay code to work (one entry per level in every per-level list, the tagged objects).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/CheckPoint.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/hit_record.hpp"
#include "kit/player_controller.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

constexpr int kLevels = 15;

class GameContent : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
        sink_ = engine::add_log_sink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    void TearDown() override {
        engine::remove_log_sink(sink_);
        GameFixture::TearDown();
        engine::Physics::reset();
    }

    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    KTOne_ObjectiveHandler& handler() { return *KTOne_ObjectiveHandler::instance; }
    kit::PlayerController& player() {
        return obj("Player").require_component<kit::PlayerController>();
    }

    /// Loads the level, waits out its intro and presses Play.
    void start_level(int level, const std::string& mode) {
        GlobalScripts::CurrLevelIndex = level;
        Game_Mode::CurrentMode = mode;
        rt().load_scene_now("Game_Play");
        // The intro ends paused, with the Play control showing.
        auto waiting = [&] {
            return KTOne_ObjectiveHandler::instance && handler().Started &&
                   obj("UI/Play").active_self() && rt().time_scale() == 0.0f;
        };
        for (int i = 0; i < 60 * 20 && !waiting(); ++i) step();
        ASSERT_TRUE(obj("UI/Play").active_self()) << "the intro never ended";
        ASSERT_TRUE(handler().Started);
        ASSERT_TRUE(obj("UI/Play").require_component<engine::Button>().click());
        step();
    }

    /// What the object stands for in the current objective: the spawned copy when there is one.
    static engine::Object* live(const AssociatedObject& a) {
        if (a.Template) return a.Instanced.get();
        return a.AObject.get();
    }
    static engine::Object* mission_object_in(engine::Object& o) {
        if (o.compare_tag("MissionObj")) return &o;
        for (const engine::ObjectRef& c : o.children())
            if (engine::Object* found = c ? mission_object_in(*c) : nullptr) return found;
        return nullptr;
    }

    /// Plays one step of the current objective as a player would; false when nothing is left
    /// to do but wait.
    bool act(int level) {
        KTOne_ObjectiveHandler& h = handler();
        const Level& lv = h.AllObjectives.at(static_cast<size_t>(level));
        if (h.Progress >= static_cast<int>(lv.All.size()) || h.fading) return false;
        const Objective& o = lv.All.at(static_cast<size_t>(h.Progress));
        kit::PlayerController& pc = player();
        for (const AssociatedObject& a : o.AsociatedObjects) {
            engine::Object* target = live(a);
            if (!target || !target->active_in_hierarchy()) continue;
            if (o.type == ObjectiveTypes::Kill) {
                auto* health = target->get_component<RUVKane_CharacterHealth>();
                if (!health || health->Health <= 0.0f) continue;
                kit::HitRecord hit{
                    target->position(), {0.0f, 0.0f, -1.0f}, 1000.0f, obj("Player").ref()};
                rt().send_message(*target, kit::kHitMessage, hit);
                ++shots;
                return true;
            }
            // A checkpoint, or a vehicle whose stop (a child) is one.
            if (target->get_component<CheckPoint>() ||
                target->get_component_in_children<CheckPoint>()) {
                pc.aim_at(target->position() + engine::Vec3{0.0f, 1.0f, 0.0f});
                pc.set_movement(0.0f, 1.0f, 0.5f);
                return true;
            }
            if (engine::Object* m = mission_object_in(*target)) {
                pc.set_movement(0.0f, 0.0f);
                pc.aim_at(m->position() + engine::Vec3{0.0f, 0.5f, 0.0f});
                if (pc.fire_once()) {
                    ++shots;
                    kit::Gun* gun =
                        obj("Player").require_component<kit::CharacterMotor>().current_gun();
                    EXPECT_EQ(gun ? gun->last_hit().get() : nullptr, m)
                        << "the shot at the mission object was blocked";
                }
                return true;
            }
        }
        pc.set_movement(0.0f, 0.0f);
        return false;
    }

    /// Plays the level until its success dialog shows (or real time runs out).
    bool play(int level) {
        engine::Object& success = obj("UI/Dialogs/Success");
        for (int i = 0; i < 4 * 400; ++i) {
            if (success.active_self()) return true;
            if (obj("UI/Dialogs/Failed").active_self() || obj("UI/Dialogs/TimeUp").active_self())
                return false;
            // Levels 4 and 9 ask for a rating first: "later" leads on to the success dialog.
            if (obj("UI/Dialogs/Rate").active_self()) {
                EXPECT_TRUE(
                    obj("UI/Dialogs/Rate/Later").require_component<engine::Button>().click());
                ++rate_prompts;
            }
            act(level);
            run_for(0.25f);
        }
        return success.active_self();
    }

    std::vector<std::string> errors;
    int shots = 0;
    int rate_prompts = 0;

  private:
    int sink_ = 0;
};

TEST_F(GameContent, PerLevelListsHaveOneEntryPerLevelAndTheTaggedObjectsAreThere) {
    rt().load_scene_now("Game_Play");
    auto& controller = *RX19_Game_Controller::instance;
    auto& mission = *RX19_Mission_Handler::instance;
    auto& h = handler();
    EXPECT_EQ(controller.Levels.size(), size_t{kLevels});
    EXPECT_EQ(mission.EnemyinLevels.size(), size_t{kLevels});
    EXPECT_EQ(mission.IntroLevels.size(), size_t{kLevels});
    EXPECT_EQ(mission.Levels.size(), size_t{kLevels});
    EXPECT_EQ(h.AllObjectives.size(), size_t{kLevels});
    std::vector<int> order = h.LevelsOrder;
    std::sort(order.begin(), order.end());
    for (int i = 0; i < kLevels; ++i)
        EXPECT_EQ(order.at(static_cast<size_t>(i)), i) << "not a permutation";
    // The destroyers that dying props are handed to (a roadblock's only wrecks cars).
    for (auto* d : rt().find_components<KT_RocketColisionChecker>()) {
        if (!d->object().compare_tag("control") && !d->object().compare_tag("controls")) continue;
        EXPECT_EQ(d->Mission_OBJ.size(), size_t{kLevels});
        EXPECT_EQ(d->Explosives.size(), d->Assosiated_Obj.size());
    }
    for (int i = 0; i < kLevels; ++i) {
        const Level& lv = h.AllObjectives.at(static_cast<size_t>(i));
        ASSERT_FALSE(lv.All.empty()) << i;
        EXPECT_TRUE(lv.All.front().PositionRef) << "level " << i << " has no heading";
        EXPECT_FALSE(mission.EnemyinLevels.at(static_cast<size_t>(i))->active_self()) << i;
        EXPECT_FALSE(mission.IntroLevels.at(static_cast<size_t>(i))->active_self()) << i;
    }
    // The table of scripted events, fitted level by level.
    const auto& all = h.AllObjectives;
    EXPECT_GE(all.at(1).All.size(), 5u);
    EXPECT_EQ(all.at(1).All.at(4).AsociatedObjects.at(0).AObject->name(), "FinalCheckPoint");
    EXPECT_GE(all.at(2).All.size(), 5u);
    EXPECT_EQ(all.at(2).All.at(3).AsociatedObjects.at(0).AObject->name(), "Prisoners");
    EXPECT_GE(all.at(4).All.at(0).AsociatedObjects.size(), 13u);
    EXPECT_GE(all.at(4).All.at(1).AsociatedObjects.size(), 17u);
    for (int e : {2, 3, 4, 5, 8, 12})
        EXPECT_FALSE(all.at(4).All.at(0).AsociatedObjects.at(size_t(e)).DisableOnNext);
    EXPECT_GE(all.at(10).All.size(), 4u);
    EXPECT_GE(all.at(11).All.at(0).AsociatedObjects.size(), 2u);
    EXPECT_GE(all.at(12).All.at(0).AsociatedObjects.size(), 2u);
    EXPECT_GE(all.at(13).All.at(0).AsociatedObjects.size(), 4u);
    EXPECT_GE(all.at(14).All.at(0).AsociatedObjects.size(), 2u);
    // The killing shot's hand-over: Mcam is neither the tagged camera nor above it.
    engine::Object* tagged = engine::find_with_tag("MainCamera");
    ASSERT_NE(tagged, nullptr);
    for (engine::Object* p = tagged; p; p = p->parent()) EXPECT_NE(p->name(), "PlayerCam");
    for (const char* tag : {"UI", "objconn", "camcontrol", "control", "controls", "Player"})
        EXPECT_NE(engine::find_with_tag(tag), nullptr) << tag;
    EXPECT_FALSE(obj("UI/toFade").active_self());
}

TEST_F(GameContent, MainButtonsGoThroughTheControllerAndTheMenuScenesHaveTheirPieces) {
    rt().load_scene_now("Game_Play");
    int mains = 0;
    for (engine::Button* b : rt().find_components<engine::Button>()) {
        if (b->object().name() != "Main") continue;
        ++mains;
        ASSERT_EQ(b->on_click.size(), 1u);
        EXPECT_EQ(b->on_click.front().op, "OnTapMain") << b->object().path();
    }
    EXPECT_EQ(mains, 4) << "success, failure, pause and time-up dialogs";
    EXPECT_NE(obj("Outer").get_component<engine::Animator>(), nullptr);
    EXPECT_NE(obj("ButtonClickSound").get_component<engine::AudioSource>(), nullptr);
    rt().load_scene_now("Main_Menu");
    EXPECT_NE(obj("ButtonClickSound").get_component<engine::AudioSource>(), nullptr);
    EXPECT_EQ(obj("Menu").parent(), nullptr) << "the menu must not sit under a panel it hides";
    rt().load_scene_now("Startup");
    EXPECT_TRUE(obj("GameStart").survives_load());
}

TEST_F(GameContent, SupplyRoadTrafficStopsBehindTheBrokenDownLorry) {
    start_level(5, "Medium");
    engine::Object& car = obj("Groups/G5/Traffic2");
    const engine::Object& lorry = obj("Groups/G5/pasted__polySurface1");
    // The car (4 long) drives down the road and back up toward the lorry (2.4 wide across it).
    const float lorry_near_face = lorry.position().x - 1.2f;
    float x = -1e9f;
    for (int i = 0; i < 40 * 4; ++i) {
        run_for(0.25f);
        if (i > 4) x = std::max(x, car.position().x);
    }
    EXPECT_GT(x, car.position().x - 1e-3f);  // standing, not past the lorry and back
    EXPECT_LT(x + 2.0f, lorry_near_face) << "the car drove into the lorry";
    EXPECT_GT(x + 2.0f, lorry_near_face - 6.5f) << "the car stopped short of its ray's reach";
}

struct LevelRun {
    int level;
    const char* mode;
};

class EveryLevel : public GameContent, public ::testing::WithParamInterface<LevelRun> {};

TEST_P(EveryLevel, IsWonAndOpensTheNextOne) {
    const LevelRun r = GetParam();
    // The player got here by winning the levels before it.
    engine::store().set_int("Unlocked", r.level);
    start_level(r.level, r.mode);
    EXPECT_TRUE(play(r.level)) << "level " << r.level << " on " << r.mode << ", objective "
                               << handler().Progress
                               << (obj("UI/Dialogs/Failed").active_self() ? ", failed" : "")
                               << (obj("UI/Dialogs/TimeUp").active_self() ? ", time up" : "")
                               << ", time scale " << rt().time_scale() << ", state "
                               << int(RX19_Game_Controller::instance->State) << ", completed "
                               << handler().LevelCompleted << ", health "
                               << obj("Player").require_component<RUVKane_CharacterHealth>().Health;
    EXPECT_GT(shots, 0);
    EXPECT_EQ(rate_prompts, (r.level == 4 || r.level == 9) ? 1 : 0);
    // The last level has no next one to open.
    EXPECT_EQ(engine::store().get_int("Unlocked", 0),
              r.level + 1 < kLevels ? r.level + 1 : r.level);
    std::ostringstream e;
    for (auto& line : errors) e << line << "\n";
    EXPECT_TRUE(errors.empty()) << e.str();
}

std::vector<LevelRun> all_runs() {
    std::vector<LevelRun> runs;
    for (const char* mode : {"Easy", "Medium", "Hard"})
        for (int i = 0; i < kLevels; ++i) runs.push_back({i, mode});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Content, EveryLevel, ::testing::ValuesIn(all_runs()),
                         [](const auto& info) {
                             return std::string(info.param.mode) + "_level_" +
                                    std::to_string(info.param.level);
                         });

}  // namespace
