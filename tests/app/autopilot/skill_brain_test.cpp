// The human-limited autopilot keeps to its skill's limits, measured from the moves it makes: it
// reacts to a target no sooner than its reaction time, never turns faster than its turn rate
// nor gains speed faster than its acceleration, aims with an error that grows with distance and
// shrinks in the scope, and waits for the scope to settle unless the shot is a hurried one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "app/autopilot/skill.hpp"
#include "app/autopilot/skill_brain.hpp"
#include "engine/core/errors.hpp"

namespace {

using app::Aim;
using app::heading_difference;
using app::Moves;
using app::Sight;
using app::Skill;
using app::SkillBrain;

constexpr float kDt = 1.0f / 60.0f;

Skill skill_named(const std::string& name) {
    return app::load_skill(RIDGELINE_SOURCE_DIR "/content", name);
}

/// A frame as the brain saw it and what it did.
struct Step {
    Aim view;
    Moves moves;
    bool zoomed = false;
};

/// Runs the brain for frames frames; sight_at(frame, view, zoomed) makes each frame's sight.
/// The view and the scope follow its moves at once, as the direct hands carry them out.
std::vector<Step> play(SkillBrain& brain, int frames,
                       const std::function<Sight(int, Aim, bool)>& sight_at,
                       Aim view = {0.0f, 4.0f}) {
    std::vector<Step> steps;
    bool zoomed = false;
    for (int i = 0; i < frames; ++i) {
        Sight s = sight_at(i, view, zoomed);
        s.dt = kDt;
        s.view = view;
        s.zoomed = zoomed;
        const Moves m = brain.think(s);
        steps.push_back({view, m, zoomed});
        if (m.turn) view = *m.turn;
        if (m.toggle_zoom) zoomed = !zoomed;
    }
    return steps;
}

float angle_between(Aim a, Aim b) {
    return std::hypot(heading_difference(a.yaw, b.yaw), a.pitch - b.pitch);
}

class SkillLimits : public ::testing::TestWithParam<const char*> {};

TEST_P(SkillLimits, ReactionAndTurningStayWithinTheSkill) {
    const Skill skill = skill_named(GetParam());
    // Still until a target comes into sight at frame 60, a quarter turn to the right, 20 m away.
    const int appear = 60;
    const app::SeenTarget target{7, {90.0f, 4.0f}, 20.0f};
    std::vector<float> reactions;
    float fastest = 0.0f, sharpest = 0.0f;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SkillBrain brain(skill, seed);
        const auto steps = play(brain, appear + 180, [&](int frame, Aim, bool) {
            Sight s;
            s.in_play = frame >= appear;
            if (frame >= appear) s.targets = {target};
            return s;
        });
        // The reaction: from the first frame it could see the target to the first that moves.
        int first_move = -1;
        for (int i = appear; i < static_cast<int>(steps.size()) && first_move < 0; ++i)
            if (angle_between(steps[i].view, steps[appear].view) > 1e-4f) first_move = i;
        ASSERT_GT(first_move, appear) << "seed " << seed << ": it never turned";
        // The move asked in frame i shows as the view of frame i + 1.
        reactions.push_back(static_cast<float>(first_move - 1 - appear) * kDt);
        // The turn: degrees a second between frames, and how fast that changed.
        Aim last_speed{};
        for (size_t i = appear + 1; i < steps.size(); ++i) {
            const Aim speed{heading_difference(steps[i].view.yaw, steps[i - 1].view.yaw) / kDt,
                            (steps[i].view.pitch - steps[i - 1].view.pitch) / kDt};
            fastest = std::max(fastest, std::hypot(speed.yaw, speed.pitch));
            sharpest = std::max(
                sharpest,
                std::hypot(speed.yaw - last_speed.yaw, speed.pitch - last_speed.pitch) / kDt);
            last_speed = speed;
        }
        // There, give or take its aim error.
        EXPECT_LT(angle_between(steps.back().view, target.at), 3.0f) << "seed " << seed;
    }
    const float mean = std::accumulate(reactions.begin(), reactions.end(), 0.0f) / reactions.size();
    const float least = *std::min_element(reactions.begin(), reactions.end());
    EXPECT_GE(least, 0.5f * skill.reaction_time - kDt) << "never quicker than half the mean";
    EXPECT_NEAR(mean, skill.reaction_time, 3.0f * skill.reaction_spread / std::sqrt(40.0f) + kDt);
    EXPECT_LE(fastest, skill.turn_rate * 1.001f);
    EXPECT_GE(fastest, skill.turn_rate * 0.95f) << "a quarter turn is long enough to reach it";
    EXPECT_LE(sharpest, skill.turn_acceleration * 1.05f);
}

INSTANTIATE_TEST_SUITE_P(EverySkill, SkillLimits, ::testing::Values("novice", "casual", "expert"));

struct ErrorCase {
    float distance;
    bool scope;  // through the scope (else the scope stays down, however far)
};

TEST(SkillAim, TheErrorGrowsWithDistanceAndShrinksInTheScope) {
    Skill skill = skill_named("casual");
    skill.hurried_shot_chance = 0.0f;  // every shot waits for the aim
    skill.scope_sway = 0.0f;
    for (const ErrorCase c : {ErrorCase{20.0f, false}, ErrorCase{300.0f, false},
                              ErrorCase{100.0f, true}, ErrorCase{300.0f, true}}) {
        Skill s = skill;
        s.scope_distance = c.scope ? 10.0f : 10000.0f;
        SkillBrain brain(s, 99);
        const app::SeenTarget target{3, {10.0f, 2.0f}, c.distance};
        const auto steps = play(brain, 60 * 400, [&](int, Aim, bool) {
            Sight sight;
            sight.can_fire = true;
            sight.targets = {target};
            return sight;
        });
        // Where the crosshair was at each shot, from the target's middle.
        std::vector<float> yaw_errors;
        for (const Step& st : steps)
            if (st.moves.fire) {
                EXPECT_EQ(st.zoomed, c.scope);
                yaw_errors.push_back(heading_difference(st.moves.turn->yaw, target.at.yaw));
            }
        ASSERT_GE(yaw_errors.size(), 300u) << "distance " << c.distance;
        double sum = 0.0;
        for (float e : yaw_errors) sum += static_cast<double>(e) * e;
        const double measured = std::sqrt(sum / static_cast<double>(yaw_errors.size()));
        const double expected = (s.aim_error + s.aim_error_per_100m * c.distance / 100.0f) *
                                (c.scope ? s.scope_error_factor : 1.0f);
        EXPECT_NEAR(measured, expected, 0.15 * expected)
            << "distance " << c.distance << (c.scope ? " in the scope" : " without it");
    }
}

TEST(SkillAim, ASettledShotWaitsForTheScopeAndAHurriedOneDoesNot) {
    for (const float hurried : {0.0f, 1.0f}) {
        Skill skill = skill_named("casual");
        skill.hurried_shot_chance = hurried;
        SkillBrain brain(skill, 5);
        // Straight ahead, far enough for the scope.
        const app::SeenTarget target{4, {0.3f, 4.0f}, 200.0f};
        const auto steps = play(brain, 600, [&](int, Aim, bool) {
            Sight sight;
            sight.can_fire = true;
            sight.targets = {target};
            return sight;
        });
        int zoomed_at = -1, first_shot = -1;
        for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
            if (steps[i].zoomed && zoomed_at < 0) zoomed_at = i;
            if (steps[i].moves.fire && first_shot < 0) first_shot = i;
        }
        ASSERT_GE(zoomed_at, 0);
        ASSERT_GT(first_shot, zoomed_at) << "no shot before the scope is up";
        const float waited = static_cast<float>(first_shot - zoomed_at) * kDt;
        if (hurried == 0.0f) {
            EXPECT_GE(waited, skill.scope_settle_time - kDt);
        } else {
            EXPECT_LT(waited, skill.scope_settle_time);
        }
    }
}

TEST(SkillFile, ABadLimitIsReportedWithItsFileAndLine) {
    const std::string dir = ::testing::TempDir() + "/skills-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/skills");
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case c :
         {Case{"reaction_time: 0.3\nturn_speed: 40\n", ":2: unknown limit 'turn_speed'"},
          Case{"hurried_shot_chance: 1.5\n", ":1: hurried_shot_chance must be from"},
          Case{"walk_speed: fast\n", ":1: walk_speed must be a number"}}) {
        std::ofstream(dir + "/skills/bad.yaml") << c.text;
        try {
            app::load_skill(dir, "bad");
            ADD_FAILURE() << c.text << " was taken";
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("content/skills/bad.yaml") + c.says),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(app::load_skill(dir, "absent"), engine::ContentError);
    EXPECT_THROW(app::load_skill(dir, "../bad"), engine::ContentError);
    std::filesystem::remove_all(dir);
}

}  // namespace
