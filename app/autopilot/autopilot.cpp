#include "app/autopilot/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "app/autopilot/game_reading.hpp"
#include "app/autopilot/hands.hpp"
#include "app/autopilot/scene_index.hpp"
#include "app/autopilot/skill.hpp"
#include "app/autopilot/skilled_player.hpp"
#include "app/common/game_session.hpp"
#include "app/common/level_seed.hpp"
#include "app/replay/level_recorder.hpp"
#include "engine/console/console.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/Bullet_Anim.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/gameplay/player_input.hpp"
#include "game/menus/RX19_Mission_Selection.hpp"
#include "game/objectives/CheckPoint.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/game_random.hpp"
#include "kit/character_motor.hpp"
#include "kit/gun.hpp"
#include "kit/player_controller.hpp"
#include "kit/third_person_camera.hpp"

namespace app {
namespace {

using engine::Object;
using engine::Vec3;

// How long (real seconds of the headless clock) each screen may take before the autopilot
// gives up on it; the start-up screen waits up to 41 s for the configuration.
constexpr double kScreenBudget = 60.0;
// Real seconds a level may run beyond its own time limit (intro, slow motion, dialogs).
constexpr double kLevelMargin = 60.0;
constexpr double kLevelBudgetMax = 1200.0;

// --- the on-screen buttons ------------------------------------------------------------------

bool binds(const engine::Button& b, std::string_view component, std::string_view op,
           const std::string* arg) {
    for (const auto& binding : b.on_click)
        if (binding.component == component && binding.op == op && (!arg || binding.arg == *arg))
            return true;
    return false;
}

/// The first button bound to component.op (with arg, when given) that a player could press now.
engine::Button* pressable(std::string_view component, std::string_view op,
                          const std::string* arg = nullptr) {
    for (auto* b : SceneIndex::buttons())
        if (b->object().active_in_hierarchy() && b->enabled() && b->interactable &&
            binds(*b, component, op, arg))
            return b;
    return nullptr;
}

/// Any button bound to component.op(arg), pressable or not.
engine::Button* any_button(std::string_view component, std::string_view op,
                           const std::string* arg = nullptr) {
    for (auto* b : SceneIndex::buttons())
        if (binds(*b, component, op, arg)) return b;
    return nullptr;
}

// --- the player -------------------------------------------------------------------------------

class Pilot {
  public:
    Pilot(std::function<bool()> step, Hands& hands) : step_(std::move(step)), hands_(hands) {}

    /// Plays with a person's limits (else with the machine's aim, which knows where
    /// everything is); each level's draws come from level_seed(seed, ...).
    void set_skill(const Skill& skill, std::uint64_t seed) {
        skilled_ = std::make_unique<SkilledPlayer>(skill, hands_);
        seed_ = seed;
    }

    bool step() {
        hands_.before_frame();
        return step_();
    }

    /// Clicks the first button bound to component.op (with arg) that a player could press now.
    bool press(std::string_view component, std::string_view op, const std::string* arg = nullptr) {
        engine::Button* b = pressable(component, op, arg);
        return b && hands_.click(*b);
    }
    bool press(std::string_view component, std::string_view op, const std::string& arg) {
        return press(component, op, &arg);
    }

    /// Runs frames until done() holds (true) or the budget of real seconds is spent (false).
    bool run_until(const std::function<bool()>& done, double budget) {
        const double end = engine::runtime().real_time() + budget;
        while (!done()) {
            if (engine::runtime().real_time() > end || !step()) return false;
        }
        return true;
    }

    /// Presses the button once it can be pressed.
    bool press_when_ready(std::string_view component, std::string_view op,
                          const std::string* arg = nullptr, double budget = kScreenBudget) {
        return run_until([&] { return press(component, op, arg); }, budget);
    }

    /// The mission page (index as text) whose level container holds level's button, or "".
    std::string mission_of(int level) const {
        const std::string index = std::to_string(level);
        const engine::Button* button = any_button("RX19_Mission_Selection", "SelectLevel", &index);
        const RX19_Mission_Selection* selection = SceneIndex::selection();
        if (!button || !selection) return "";
        const auto& containers = selection->LevelsContainer;
        for (size_t i = 0; i < containers.size(); ++i)
            if (const Object* c = containers[i].get(); c && is_within(&button->object(), *c))
                return std::to_string(i);
        return "";
    }

    /// The levels the menu's level selection offers (one button each).
    int level_count() const {
        std::set<std::string> args;
        for (auto* b : SceneIndex::buttons())
            for (const auto& binding : b->on_click)
                if (binding.component == "RX19_Mission_Selection" && binding.op == "SelectLevel")
                    args.insert(binding.arg);
        return static_cast<int>(args.size());
    }

    bool in_scene(std::string_view name) const { return engine::runtime().scene_name() == name; }

    /// From the start of the game to the menu: the loading screen, consent, the intro screen.
    bool reach_menu() {
        // The start-up screen leads on by itself; the consent question is asked once.
        if (!run_until(
                [&] { return engine::runtime().scene_build_index() != scenes::StartupIndex; },
                kScreenBudget))
            return false;
        if (!run_until(
                [&] {
                    if (in_scene(scenes::init) || in_scene(scenes::Main_Menu)) return true;
                    static const std::string yes = "true";
                    if (press("permissionDialogue", "consent", &yes)) return false;
                    press("permissionDialogue", "loadLevel");
                    return false;
                },
                kScreenBudget))
            return false;
        if (!run_until(
                [&] {
                    if (in_scene(scenes::Main_Menu)) return true;
                    press("GCMainMenu", "Play");
                    return false;
                },
                kScreenBudget))
            return false;
        return run_until([&] { return pressable("RX19_Main_Menu", "OnSetting") != nullptr; },
                         kScreenBudget);
    }

    /// In the menu: the difficulty through the settings panel.
    bool choose_difficulty(const std::string& mode) {
        if (!press_when_ready("RX19_Main_Menu", "OnSetting")) return false;
        if (!press_when_ready("RX19_Main_Menu", "Mode", &mode)) return false;
        return press_when_ready("RX19_Main_Menu", "OffSetting");
    }

    /// In the menu: starts level (continue when it is the next one, else the level selection).
    /// False when its button is locked (locked set), the menu has no such level, or the
    /// gameplay scene does not come.
    bool start_level(int level, bool& locked) {
        locked = false;
        if (!run_until([&] { return pressable("RX19_Main_Menu", "OnSetting") != nullptr; },
                       kScreenBudget))
            return false;
        const std::string index = std::to_string(level);
        // A button may take a few tries in the window (a full-screen ad is closed first).
        if (GlobalScripts::CurrLevelIndex == level &&
            pressable("RX19_Main_Menu", "OnClickContinue")) {
            if (!press_when_ready("RX19_Main_Menu", "OnClickContinue")) return false;
        } else {
            if (!press_when_ready("RX19_Main_Menu", "OnPlayButtonClicked")) return false;
            step();
            // The level's mission page: the one whose container holds its button.
            if (const std::string mission = mission_of(level); !mission.empty()) {
                press_when_ready("RX19_Mission_Selection", "SelectMission", &mission, 5.0);
                step();
            }
            if (!press_when_ready("RX19_Mission_Selection", "SelectLevel", &index, 2.0)) {
                locked = any_button("RX19_Mission_Selection", "SelectLevel", &index) != nullptr;
                press_when_ready("RX19_Mission_Selection", "OnBackToMissions", nullptr, 2.0);
                step();
                press_when_ready("RX19_Main_Menu", "OnBackToMain", nullptr, 2.0);
                step();
                return false;
            }
        }
        return run_until([&] { return in_scene(scenes::Game_Play); }, kScreenBudget);
    }

    /// Plays the level now loading in the gameplay scene, until its success or failure dialog
    /// (or the frame budget is spent); then leaves through the dialog toward the menu.
    AutoplayResult play_level(int level) {
        AutoplayResult r;
        r.level = level;
        shots_ = 0;
        gun_ = nullptr;
        killed_.clear();
        tracked_.clear();
        blocked_time_ = 0.0f;
        unaimed_time_ = 0.0f;
        if (skilled_)
            skilled_->begin_level(level_seed(seed_, level, attempts_[level]++, kPilotSalt));
        // The intro flies over; then the Play button starts the level.
        // Play counts once the intro has handed over (the level's objectives exist, the game
        // holds still): pressed any earlier it would be spent on nothing.
        if (!run_until(
                [&] {
                    auto* h = KTOne_ObjectiveHandler::instance.get();
                    return h && h->Started && engine::runtime().time_scale() == 0.0f &&
                           press("RX19_Game_Controller", "StartGame");
                },
                kScreenBudget)) {
            r.result = "timeout";
            return r;
        }
        count_shots();  // the gun's count before the level's first shot
        const TimeController* clock = SceneIndex::clock();
        // The clock runs in game time, which a completed kill objective slows to 0.3.
        const double budget = std::min(
            kLevelBudgetMax, (clock ? clock->timeToCompleteLevel : 300.0) / 0.3 + kLevelMargin);
        bool won = false, lost = false;
        run_until(
            [&] {
                if (pressable("RX19_Game_Controller", "OnTapNext") ||
                    pressable("RX19_Game_Controller", "OnTapRestartAfterSuccess") ||
                    pressable("RX19_Game_Controller", "OnLater")) {
                    won = true;
                    return true;
                }
                if (pressable("RX19_Game_Controller", "RestartOnFail") ||
                    pressable("RX19_Game_Controller", "OnTapRestart")) {
                    lost = true;
                    return true;
                }
                if (debug_ && ++frame_ % 60 == 0) trace();
                press("RX19_Game_Controller", "Inst_Readed");
                press("RX19_Game_Controller", "closeCAdds");
                if (skilled_)
                    skilled_->think(tracked_);
                else
                    think();
                count_kills();
                count_shots();
                return false;
            },
            budget);
        release();
        count_kills();
        count_shots();
        r.result = won ? "won" : lost ? "lost" : "timeout";
        if (lost) r.cause = failure_cause();
        if (const TimeController* c = SceneIndex::clock())
            r.time_left = std::max(0.0f, c->timeToCompleteLevel);
        r.shots = shots_;
        r.kills = static_cast<int>(killed_.size());
        for (auto* flight : engine::runtime().find_components<Bullet_Anim>()) {
            r.bullet_cam += flight->flights_landed();
            if (debug_)
                std::fprintf(stderr, "level %d: last bullet flight %d frames\n", level,
                             flight->last_flight_frames());
        }
        // What the enemies took off the player, for tuning their damage against its health.
        if (kit::PlayerController* pc = debug_ ? player() : nullptr)
            if (auto* h = pc->get_component<RUVKane_CharacterHealth>())
                std::fprintf(stderr, "level %d: %s%s%s, player health %.1f of %.1f\n", level,
                             r.result.c_str(), r.cause.empty() ? "" : " by ", r.cause.c_str(),
                             h->Health, h->MaxHealth);
        leave_level(won);
        return r;
    }

  private:
    /// Why the level was lost: the clock ran out, the player died, or a target got away.
    std::string failure_cause() {
        const RX19_Panels_Handler* d = RX19_Panels_Handler::instance.get();
        if (d && d->TimeUpPanel && d->TimeUpPanel->active_in_hierarchy()) return "time up";
        kit::PlayerController* pc = player();
        if (!pc || is_dead(pc->object()) || DamageManager::plHP <= 0) return "killed";
        return "escaped";
    }

    void trace() {
        auto* h = KTOne_ObjectiveHandler::instance.get();
        if (h && h->currentLevel >= 0 && h->Progress >= 0 &&
            h->Progress < static_cast<int>(h->AllObjectives[h->currentLevel].All.size()))
            for (auto& a : h->AllObjectives[h->currentLevel].All[h->Progress].AsociatedObjects)
                if (Object* t = a.Instanced ? a.Instanced.get() : a.AObject.get())
                    std::fprintf(stderr, "  %s at %.1f,%.1f,%.1f active=%d\n", t->name().c_str(),
                                 t->position().x, t->position().y, t->position().z,
                                 t->active_in_hierarchy());
        auto* pc = player();
        const engine::Terrain* ground =
            pc ? engine::Terrain::under(pc->object().position()) : nullptr;
        std::fprintf(
            stderr,
            "t=%.1f ts=%.2f started=%d prog=%d enemies=%d fading=%d pos=%.1f,%.1f,%.1f ground=%.1f "
            "shots=%d\n",
            engine::runtime().real_time(), engine::runtime().time_scale(), h ? h->Started : -1,
            h ? h->Progress : -1, h ? h->Enemies : -1, h ? h->fading : -1,
            pc ? pc->object().position().x : 0.0f, pc ? pc->object().position().y : 0.0f,
            pc ? pc->object().position().z : 0.0f,
            ground ? ground->height_at(pc->object().position()) : 0.0f, shots_);
        if (auto* cam = pc ? pc->aim_camera() : nullptr)
            std::fprintf(stderr, "  view yaw=%.1f pitch=%.1f held=%d\n", cam->yaw, cam->pitch,
                         engine::Input::pointer_locked() ? 1 : 0);
    }

    kit::PlayerController* player() { return SceneIndex::player(); }

    void release() {
        hands_.move(0.0f, 0.0f);
        zoom(false);
    }

    /// Into or out of the scope (what the scope shows says where it is).
    void zoom(bool want) {
        const RX19_Gun_ZoomIn* scope = SceneIndex::scope();
        if (scope && scope->IsZoomed != want && !gameplay_dialog_up()) hands_.toggle_zoom();
    }

    /// Shots of the player's gun since the level began, counted as the gun counts them.
    void count_shots() {
        kit::PlayerController* pc = player();
        auto* motor = pc ? pc->get_component<kit::CharacterMotor>() : nullptr;
        kit::Gun* gun = motor ? motor->current_gun() : nullptr;
        if (gun != gun_) {
            gun_ = gun;
            gun_shots_ = gun ? gun->shots_fired() : 0;
        }
        if (gun && gun->shots_fired() > gun_shots_) {
            shots_ += gun->shots_fired() - gun_shots_;
            gun_shots_ = gun->shots_fired();
        }
    }

    /// True when the view's ray (what the crosshair is on) meets the target first.
    bool on_target(Object& whole) {
        kit::PlayerController* pc = player();
        auto* cam = pc ? pc->aim_camera() : nullptr;
        if (!cam) return false;
        engine::Object& view = cam->object();
        auto hit = first_hit(view.position(), view.position() + view.forward() * 1000.0f);
        return hit && is_within(hit->object.get(), whole);
    }

    /// Leaves the dialog at the end of a level: success → next (to the menu), else the menu.
    void leave_level(bool won) {
        run_until(
            [&] {
                if (in_scene(scenes::Main_Menu)) return true;
                if (won) {
                    if (press("RX19_Game_Controller", "OnLater")) return false;
                    if (press("RX19_Game_Controller", "OnTapNext")) return false;
                }
                press("RX19_Game_Controller", "OnTapMain");
                return false;
            },
            kScreenBudget);
    }

    void count_kills() {
        for (auto it = tracked_.begin(); it != tracked_.end();) {
            Object* o = engine::ObjectRef(*it).get();
            if (o && is_dead(*o)) {
                killed_.insert(o->id());
                it = tracked_.erase(it);
            } else {
                ++it;
            }
        }
    }

    /// Walks toward a point: the heading turned aside from whatever stands in the way.
    void walk_to(Vec3 goal, Object* goal_object) {
        kit::PlayerController* pc = player();
        if (!pc) return;
        zoom(false);
        const float heading = clear_heading(pc->object().position(), goal, goal_object);
        hands_.turn_to(heading, 0.0f);
        hands_.move(0.0f, 1.0f);
    }

    /// Aims at the target's part and fires when the view is clear; walks closer when not.
    void engage(Object& part, Object& whole) {
        kit::PlayerController* pc = player();
        auto* cam = pc ? pc->aim_camera() : nullptr;
        if (!cam) return;
        const Vec3 aim = centre_of(part);
        const float dist = glm::length(aim - pc->object().position());
        zoom(dist > 30.0f);
        hands_.move(0.0f, 0.0f);
        hands_.aim_at(aim);
        auto hit = first_hit(cam->object().position(), aim);
        const bool clear = hit && is_within(hit->object.get(), whole);
        if (!clear || dist > 300.0f) {
            blocked_time_ += engine::runtime().delta_time();
            if (blocked_time_ > 0.5f) walk_to(aim, &whole);
            return;
        }
        blocked_time_ = 0.0f;
        // Fire once the crosshair is on it (the window's hands turn the aim over frames).
        auto* motor = pc->get_component<kit::CharacterMotor>();
        kit::Gun* gun = motor ? motor->current_gun() : nullptr;
        if (!gun || !gun->can_fire() || engine::runtime().time_scale() < 0.2f) return;
        if (on_target(whole)) {
            unaimed_time_ = 0.0f;
            hands_.fire();
            return;
        }
        // The way to it looked open, yet the crosshair never settles on it (the shot grazes the
        // top of cover): step in, as when it is hidden.
        unaimed_time_ += engine::runtime().delta_time();
        if (unaimed_time_ > 2.0f) walk_to(aim, &whole);
    }

    /// One frame of play: what the current objective asks, done with the player's inputs.
    void think() {
        kit::PlayerController* pc = player();
        KTOne_ObjectiveHandler* h = KTOne_ObjectiveHandler::instance.get();
        if (!pc || !h || !h->Started || h->LevelCompleted || h->fading || h->SwitchPending ||
            engine::runtime().time_scale() < 0.2f) {
            if (pc) hands_.move(0.0f, 0.0f);
            return;
        }
        if (h->currentLevel < 0 || h->currentLevel >= static_cast<int>(h->AllObjectives.size()))
            return;
        auto& objectives = h->AllObjectives[static_cast<size_t>(h->currentLevel)].All;
        if (h->Progress < 0 || h->Progress >= static_cast<int>(objectives.size())) return;
        Objective& o = objectives[static_cast<size_t>(h->Progress)];

        // The objective's things, nearest first.
        const Vec3 me = pc->object().position();
        std::vector<Object*> things;
        for (auto& a : o.AsociatedObjects) {
            Object* t = a.Instanced ? a.Instanced.get() : a.AObject.get();
            if (t && t->active_in_hierarchy()) things.push_back(t);
        }
        std::stable_sort(things.begin(), things.end(), [&](Object* a, Object* b) {
            return flat_distance(me, centre_of(*a)) < flat_distance(me, centre_of(*b));
        });

        // Something to shoot: a live enemy, or the part of a vehicle that blows it up.
        for (Object* t : things) {
            Object* part = shootable_part(*t);
            if (!part) continue;
            if (o.type == ObjectiveTypes::Kill || !checkpoint_of(*t)) {
                // Kills are the objective's enemies; a blown-up vehicle is not one.
                if (o.type == ObjectiveTypes::Kill) tracked_.insert(part->id());
                engage(*part, *t);
                return;
            }
        }
        // A checkpoint to reach (carrying, when the game handed the carry stance).
        for (Object* t : things)
            if (Object* cp = checkpoint_of(*t)) {
                walk_to(centre_of(*cp), cp);
                return;
            }
        // Nothing the player can act on: the level's own events move it on.
        hands_.move(0.0f, 0.0f);
    }

    std::function<bool()> step_;
    Hands& hands_;
    std::unique_ptr<SkilledPlayer> skilled_;
    std::uint64_t seed_ = 0;
    std::map<int, int> attempts_;  // times each level has been started
    bool debug_ = std::getenv("RIDGELINE_AUTOPLAY_TRACE") != nullptr;
    long frame_ = 0;
    int shots_ = 0;
    kit::Gun* gun_ = nullptr;  // the gun whose shots are being counted, and its count then
    int gun_shots_ = 0;
    float blocked_time_ = 0.0f;
    float unaimed_time_ = 0.0f;  // the gun ready and the target open, but not under the crosshair
    std::set<engine::Id> tracked_;
    std::set<engine::Id> killed_;
};

std::string format_row(const std::string& a, const std::string& b, const std::string& c,
                       const std::string& d, const std::string& e, const std::string& f) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "autoplay: %-6s %-8s %-10s %-6s %-6s %s", a.c_str(), b.c_str(),
                  c.c_str(), d.c_str(), e.c_str(), f.c_str());
    return buf;
}

}  // namespace

std::vector<std::string> autoplay_table(const std::vector<AutoplayResult>& results,
                                        const std::string& difficulty) {
    std::vector<std::string> lines;
    lines.push_back(format_row("level", "result", "time_left", "shots", "kills", "bulletcam"));
    int won = 0;
    for (const auto& r : results) {
        char t[32];
        std::snprintf(t, sizeof t, "%.1f", static_cast<double>(r.time_left));
        lines.push_back(format_row(std::to_string(r.level), r.result, t, std::to_string(r.shots),
                                   std::to_string(r.kills), std::to_string(r.bullet_cam)));
        if (r.result == "won") ++won;
    }
    lines.push_back("autoplay: summary " + std::to_string(won) + "/" +
                    std::to_string(results.size()) + " won on " + difficulty);
    return lines;
}

int run_autoplay(const AppOptions& o, std::ostream& out) {
    GameSession session(out);
    if (auto status = session.start(o)) return *status;
    engine::Console console(out, o.dt);
    console.set_quit_check([]() -> std::optional<int> {
        if (engine::Platform::quit_requested()) return engine::Platform::exit_code();
        return std::nullopt;
    });
    // Every level played is recorded as a replay, the hands' commands with it.
    LevelRecorder recorder(session.data_dir(), o.seed.value_or(GameRandom::kDefaultSeed), out);
    auto direct = direct_hands();
    auto hands = recorder.recording(*direct);
    return run_autoplay(
        o, out, [&console] { return console.step_frame(); }, *hands);
}

int run_autoplay(const AppOptions& o, std::ostream& out, const std::function<bool()>& step,
                 Hands& hands) {
    if (engine::runtime().build_list().empty()) {
        out << "error: content/build.yaml: the build list is empty\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    Pilot pilot(step, hands);
    if (o.skill != "perfect") {
        try {
            pilot.set_skill(load_skill(engine::runtime().content_dir(), o.skill),
                            o.seed.value_or(GameRandom::kDefaultSeed));
        } catch (const engine::ContentError& e) {
            out << "error: " << e.what() << "\n" << std::flush;
            return engine::kConsoleBadInput;
        }
    }
    engine::runtime().load_scene_now(engine::runtime().build_list().front().name);
    std::vector<AutoplayResult> results;
    bool ok = pilot.reach_menu() && pilot.choose_difficulty(o.difficulty);
    if (!ok) out << "autoplay: the menu was not reached\n";
    const int last = o.autoplay_last >= 0 ? o.autoplay_last : pilot.level_count() - 1;
    for (int level = o.autoplay_first; ok && level <= last; ++level) {
        bool locked = false;
        bool started = pilot.start_level(level, locked);
        if (!started && locked) {
            // A level further on than the saved progress: the player earns it first by
            // winning the levels before it (not part of the table).
            int from = std::clamp(engine::store().get_int(keys::Unlocked, 0), 0, level);
            bool earned = true;
            for (int w = from; earned && w < level; ++w) {
                bool w_locked = false;
                earned = pilot.start_level(w, w_locked) && pilot.play_level(w).result == "won";
            }
            if (earned) started = pilot.start_level(level, locked);
        }
        if (!started) {
            const bool offered = pilot.level_count() > level;
            AutoplayResult missing;
            missing.level = level;
            missing.result = locked ? "locked" : offered ? "timeout" : "absent";
            results.push_back(missing);
            continue;
        }
        results.push_back(pilot.play_level(level));
    }
    bool all_won = !results.empty() && ok;
    for (const auto& line : autoplay_table(results, o.difficulty)) out << line << "\n";
    for (const auto& r : results) all_won = all_won && r.result == "won";
    out << std::flush;
    if (!o.results_file.empty() && !write_results_csv(o.results_file, results)) {
        out << "error: cannot write the results to " << o.results_file << "\n" << std::flush;
        return engine::kConsoleBadInput;
    }
    return all_won ? 0 : 1;
}

bool write_results_csv(const std::string& path, const std::vector<AutoplayResult>& results) {
    std::ofstream f(path);
    f << "level,result,cause,time_left,shots,kills\n";
    for (const auto& r : results) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f", static_cast<double>(r.time_left));
        f << r.level << ',' << r.result << ',' << r.cause << ',' << t << ',' << r.shots << ','
          << r.kills << '\n';
    }
    f.flush();
    return static_cast<bool>(f);
}

}  // namespace app
