// The level's targets in its intro: while the intro runs and Play is awaited, the enemy group
// stays off and plain stand-ins of its targets stand where they will be at Play, posed and
// coloured as they are but with nothing that moves, collides, thinks or counts; at Play they
// go and the real targets take their places.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/game_statics.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

class IntroStandInsTest : public testing_support::RuntimeFixture,
                          public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
        engine::set_store(engine::make_memory_store());
        engine::store().set_int("Instruction", 1);
        reset_game_statics();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        reset_game_statics();
        engine::Physics::reset();
    }
    struct Model {
        std::string mesh;
        engine::Vec3 at;
    };
    /// Every model drawn at and under o (active ones), by name.
    static void models(const engine::Object& o, std::multimap<std::string, Model>& out) {
        if (!o.active_in_hierarchy()) return;
        if (auto* f = o.get_component<engine::MeshFilter>();
            f && o.get_component<engine::MeshRenderer>())
            out.emplace(o.name(), Model{f->mesh, o.position()});
        for (const engine::ObjectRef& c : o.children())
            if (c) models(*c, out);
    }
};

TEST_P(IntroStandInsTest, TheIntroShowsTheTargetsWhereTheyWillBeUntilPlay) {
    GlobalScripts::CurrLevelIndex = GetParam();
    rt().load_scene_now("Game_Play");
    step(2);
    engine::Object& group =
        *RX19_Mission_Handler::instance->EnemyinLevels.at(static_cast<size_t>(GetParam()));
    engine::Object* stand_ins = rt().find_path("StandIns");
    ASSERT_TRUE(stand_ins);
    // Waiting for Play: the group is off, the stand-ins are only looks.
    engine::Object& play = *rt().find_path("UI/Play");
    for (int i = 0;
         i < 60 * 20 && !(KTOne_ObjectiveHandler::instance->Started && play.active_self()); ++i)
        step();
    ASSERT_FALSE(group.active_in_hierarchy());
    ASSERT_EQ(rt().find_path("StandIns"), stand_ins);
    std::multimap<std::string, Model> shown;
    for (const engine::ObjectRef& c : stand_ins->children())
        if (c) models(*c, shown);
    ASSERT_FALSE(shown.empty());
    for (const engine::Object* o : rt().all_objects()) {
        bool under = false;
        for (const engine::Object* p = o; p && !under; p = p->parent()) under = p == stand_ins;
        if (!under || o == stand_ins || !o->active_in_hierarchy()) continue;
        for (const auto& c : o->components())
            EXPECT_TRUE(dynamic_cast<engine::MeshFilter*>(c.get()) ||
                        dynamic_cast<engine::MeshRenderer*>(c.get()) ||
                        dynamic_cast<engine::Animator*>(c.get()))
                << o->path() << " carries a " << c->type_name();
    }

    // Play: the stand-ins go, and every one of them was where a real target now stands (the
    // traffic has driven on for two frames).
    ASSERT_TRUE(play.require_component<engine::Button>().click());
    step(2);
    EXPECT_FALSE(rt().find_path("StandIns"));
    std::multimap<std::string, Model> real;
    for (engine::Object* root : rt().roots()) models(*root, real);
    for (const auto& [name, m] : shown) {
        bool found = false;
        auto [lo, hi] = real.equal_range(name);
        for (auto it = lo; it != hi && !found; ++it)
            found = it->second.mesh == m.mesh &&
                    glm::length(glm::vec2(it->second.at.x - m.at.x, it->second.at.z - m.at.z)) <
                        0.25f &&
                    std::abs(it->second.at.y - m.at.y) < 0.5f;
        std::string near;
        for (auto it = lo; it != hi; ++it)
            near += " (" + std::to_string(it->second.at.x) + ", " +
                    std::to_string(it->second.at.y) + ", " + std::to_string(it->second.at.z) + ")";
        EXPECT_TRUE(found) << name << " stood in at (" << m.at.x << ", " << m.at.y << ", " << m.at.z
                           << "); real:" << near;
    }
    // And every target of the first objective had its stand-in.
    const auto& first =
        KTOne_ObjectiveHandler::instance->AllObjectives.at(static_cast<size_t>(GetParam()))
            .All.at(0);
    for (const AssociatedObject& a : first.AsociatedObjects) {
        const engine::Object* target = a.Instanced ? a.Instanced.get() : a.AObject.get();
        if (!target || !target->get_component<engine::MeshFilter>()) continue;
        EXPECT_EQ(shown.count(target->name()), real.count(target->name())) << target->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IntroStandInsTest, ::testing::Range(0, 15),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
