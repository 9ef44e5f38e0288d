#include "game/objectives/KTOne_ObjectiveHandler.hpp"

// Sections: creation and start, objective start, the frame and the fade, completion and kills,
// the objective switch, player and enemies, scripted events and messages, registration.

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/game_registry.hpp"
#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "kit/third_person_camera.hpp"

namespace {

/// The component T on o or below it; a missing one fails the callback like any missing reference.
template <class T>
T& need(engine::Object& o) {
    T* c = o.get_component<T>();
    if (!c) c = o.get_component_in_children<T>();
    if (!c) engine::throw_missing_component(T::kTypeName);
    return *c;
}

/// The AI controller of an enemy copy, or nullptr for a prop copy without one.
kit::AIController* ai_of(engine::Object& copy) {
    if (auto* ai = copy.get_component<kit::AIController>()) return ai;
    return copy.get_component_in_children<kit::AIController>();
}

engine::Object& tagged(const char* tag) {
    engine::Object* o = engine::find_with_tag(tag);
    if (!o) throw engine::MissingReference(std::string("no active object tagged ") + tag);
    return *o;
}

struct DifficultyRow {
    const char* mode;
    float sight, notice, friend_hurt, min_stand;
    const char* prefix;
};

// Compared in this order; a difficulty string that matches none spawns nothing.
constexpr DifficultyRow kDifficulty[] = {
    {"Easy", 15, 10, 10, 5, "Game In Easy Mode"},
    {"Hard", 30, 25, 10, 15, "Game In Hard Mode"},
    {"Medium", 25, 10, 10, 10, "Game In Medium Mode"},
};

// The objective switch ignores the difficulty: later objectives always get these.
constexpr float kSwitchSight = 25, kSwitchNotice = 10, kSwitchFriendHurt = 10, kSwitchMinStand = 4;
constexpr float kSwitchMaxStandLevel4 = 10, kSwitchMaxStand = 20;

/// Runs one scripted event; one that names something the scene lacks is skipped so that the
/// rest of its row still runs.
template <class F>
void scripted_event(F&& fn) {
    try {
        fn();
    } catch (const engine::MissingReference&) {
    } catch (const std::out_of_range&) {
    }
}

}  // namespace

// --- creation and start ----------------------------------------------------------------------

void KTOne_ObjectiveHandler::on_create() {
    // 1. The mission handler is created first (scene order) and hands over the player.
    if (auto* mh = RX19_Mission_Handler::instance.get(); mh && mh->Player) Player = mh->Player;
    // 2. The shared instance.
    instance = this;
    // 3.-4. From here on a level index means the play order.
    AllObjectivesTemp = AllObjectives;
    for (size_t i = 0; i < AllObjectives.size(); ++i)
        AllObjectives[i] = AllObjectivesTemp.at(static_cast<size_t>(LevelsOrder.at(i)));
    // 5. The level being played.
    currentLevel = GlobalScripts::CurrLevelIndex;
}

void KTOne_ObjectiveHandler::on_start() {
    start_routine(show_total_enemies());
    engine::debug_log("Mode In Game" + Game_Mode::CurrentMode);
}

engine::Routine KTOne_ObjectiveHandler::show_total_enemies() {
    co_await engine::wait_seconds(0.1f);
    Total_EnemyText->set_text(std::to_string(Enemies));
}

void KTOne_ObjectiveHandler::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

// --- objective start ---------------------------------------------------------------------------

const std::vector<Objective>& KTOne_ObjectiveHandler::current_objectives() {
    return AllObjectives.at(static_cast<size_t>(currentLevel)).All;
}

Objective& KTOne_ObjectiveHandler::objective_at(int index) {
    return AllObjectives.at(static_cast<size_t>(currentLevel)).All.at(static_cast<size_t>(index));
}

void KTOne_ObjectiveHandler::apply_use_lists(const Objective& o) {
    for (const auto& e : o.AsociatedObjectsToEnable)
        if (e) e->set_active(true);
    for (const auto& d : o.AsociatedObjectsToDisable)
        if (d) d->set_active(false);
}

void KTOne_ObjectiveHandler::PreObjective() {
    Progress = 0;
    const Objective& first = objective_at(0);
    if (first.Use) apply_use_lists(first);
}

void KTOne_ObjectiveHandler::InitObjeiveMech() {
    // The level starts once per scene load: a second intro end must not spawn everything again.
    if (Started) return;
    // 1. The level is running from its first objective.
    Progress = 0;
    Started = true;
    currentLevel = GlobalScripts::CurrLevelIndex;
    // 2. A kill objective's enemy count.
    Objective& O = objective_at(0);
    if (O.type == ObjectiveTypes::Kill) Enemies = static_cast<int>(O.AsociatedObjects.size());
    // The total shown 0.1 s after the start came before the intro's end set the objectives up:
    // it would read the scene's value for the rest of the level.
    if (Total_EnemyText) Total_EnemyText->set_text(std::to_string(Enemies));
    // 3.-4. Each entry by the difficulty's row: a tuned copy, or the scene's object shown.
    const std::string& mode = Game_Mode::CurrentMode;
    for (AssociatedObject& A : O.AsociatedObjects) {
        const DifficultyRow* row = nullptr;
        for (const auto& r : kDifficulty)
            if (mode == r.mode) {
                row = &r;
                break;
            }
        if (!row) continue;
        if (A.Template) {
            engine::Object& copy =
                engine::instantiate(A.Template, A.AObject->position(), A.AObject->rotation());
            A.Instanced = &copy;
            if (auto* ai = ai_of(copy)) {  // its maximum stand distance stays the template's
                ai->sight_distance = row->sight;
                ai->notice_distance = row->notice;
                ai->friend_hurt_distance = row->friend_hurt;
                ai->min_stand_distance = row->min_stand;
            }
            engine::debug_log(std::string(row->prefix) + mode);
        } else if (A.AObject) {
            A.AObject->set_active(true);
        }
    }
    // 5. The player moves to the objective's place when it says so.
    if (O.SwitchPlayer) SwitchPlayerPosition(O.PositionRef);
    // 6. The objective's own lists apply.
    if (O.Use) apply_use_lists(O);
}

// --- the frame and the fade ------------------------------------------------------------------

void KTOne_ObjectiveHandler::on_update() {
    // 1. The kill count.
    TargetText->set_text(std::to_string(enemies_killedd));
    // 2. The alpha is not clamped: the next fade goes on from wherever this one stopped.
    if (!(Started && fading)) return;
    engine::Vec4 c = toFade->color;
    if (fadeIn) {
        engine::debug_log("in: " + engine::format_number(c.a));
        if (c.a < 1.0f) {
            c.a += engine::delta_time();
            toFade->color = c;
        } else {
            fadeIn = false;
            fadeOut = true;
            OutOfViewProcess();
        }
    } else if (fadeOut) {
        engine::debug_log("out: " + engine::format_number(c.a));
        if (c.a > 0.0f) {
            c.a -= engine::delta_time();
            toFade->color = c;
        } else {
            fadeOut = false;
            fading = false;
            fadeIn = false;
            toFade->object().set_active(false);
        }
    }
}

void KTOne_ObjectiveHandler::start_fade() {
    toFade->object().set_active(true);
    fading = true;
    fadeIn = true;
    fadeOut = false;
    SwitchPending = true;
}

// --- completion and kills --------------------------------------------------------------------

void KTOne_ObjectiveHandler::report_success() {
    // Set before the call: a checkpoint or kill inside the success delay must not complete the
    // level a second time.
    LevelCompleted = true;
    if (static_cast<size_t>(currentLevel) + 1 < AllObjectives.size())
        RX19_Game_Controller::instance->OnSuccessAfter();
    else
        RX19_Game_Controller::instance->OnSuccessAfter(true);
}

void KTOne_ObjectiveHandler::Progressed() {
    if (LevelCompleted) return;
    // 1. The next objective, and the level's scripted events.
    ++Progress;
    level_caseScenerio();
    // 2. More to do: the fade to the next one.
    if (Progress < static_cast<int>(current_objectives().size())) {
        start_fade();
        return;
    }
    // 3. The level is complete: the last objective's objects go.
    Objective& last = objective_at(Progress - 1);
    for (AssociatedObject& A : last.AsociatedObjects) {
        if (A.Instanced) {
            if (A.DisableOnNext) engine::destroy(*A.Instanced);
        } else if (A.DisableOnNext && A.AObject) {
            A.AObject->set_active(false);
        }
    }
    // 4. The success.
    report_success();
    // 5. A rescue's carry ends.
    if (last.type == ObjectiveTypes::Rescue) {
        engine::Object& player = *Player;
        need<engine::Animator>(player).set_bool("Carry", false);
        need<kit::CharacterMotor>(player).select_weapon(w);
    }
}

void KTOne_ObjectiveHandler::EnemyKilled() {
    if (LevelCompleted) return;
    // A kill before the objective's enemies exist (mechanics not started, or the switch to the
    // next objective still pending) belongs to no objective.
    if (!Started || SwitchPending) return;
    // 1. Only a kill objective counts kills.
    if (objective_at(Progress).type != ObjectiveTypes::Kill) return;
    // 2. One more kill, one enemy less.
    ++enemies_killedd;
    --Enemies;
    if (Enemies > 0) return;
    // 3. Nothing here sets the time scale back or turns the effect off again.
    engine::debug_log("Objevtive Complete Kill");
    engine::set_time_scale(0.3f);
    need<engine::VignetteEffect>(tagged(tags::MainCamera)).set_enabled(true);
    // 4. The next objective, and the level's scripted events.
    ++Progress;
    level_caseScenerio();
    // 5.-6. The level's success, or the fade to the next objective.
    if (Progress >= static_cast<int>(current_objectives().size())) {
        engine::debug_log("Level Complete Kill");
        report_success();
    } else {
        start_fade();
    }
}

// --- the objective switch --------------------------------------------------------------------

void KTOne_ObjectiveHandler::OutOfViewProcess() {
    SwitchPending = false;
    Objective& P = objective_at(Progress);
    Objective& Q = objective_at(Progress - 1);
    // 1. The objects of the objective just done go.
    for (AssociatedObject& A : Q.AsociatedObjects) {
        if (A.Template) {
            if (A.DisableOnNext && A.Instanced) engine::destroy(*A.Instanced);
        } else if (A.DisableOnNext && A.AObject) {
            A.AObject->set_active(false);
        }
    }
    // 2. The new objective's objects come in.
    for (AssociatedObject& A : P.AsociatedObjects) {
        if (A.Template) {
            engine::Object& copy =
                engine::instantiate(A.Template, A.AObject->position(), A.AObject->rotation());
            A.Instanced = &copy;
            if (auto* ai = ai_of(copy)) {
                ai->sight_distance = kSwitchSight;
                ai->notice_distance = kSwitchNotice;
                ai->friend_hurt_distance = kSwitchFriendHurt;
                ai->min_stand_distance = kSwitchMinStand;
                ai->max_stand_distance =
                    currentLevel == 4 ? kSwitchMaxStandLevel4 : kSwitchMaxStand;
            }
        } else if (A.AObject) {
            A.AObject->set_active(true);
        }
    }
    // 3. The level's own retuning.
    retune_level_enemies();
    // 4. A kill objective's enemy count.
    if (P.type == ObjectiveTypes::Kill) Enemies = static_cast<int>(P.AsociatedObjects.size());
    // 5. The carry stance by the objective just done.
    if (Q.type == ObjectiveTypes::Rescue) {
        engine::Object& player = *Player;
        need<kit::CharacterMotor>(player).select_weapon(w);
        need<engine::Animator>(player).set_bool("Carry", false);
    } else if (Q.type == ObjectiveTypes::Secure) {
        engine::Object& player = *Player;
        auto& motor = need<kit::CharacterMotor>(player);
        w = motor.current_weapon();
        motor.select_weapon(0);
        need<engine::Animator>(player).set_bool("Carry", true);
    }
    // 6. The player moves to the objective's place when it says so.
    if (P.SwitchPlayer) SwitchPlayerPosition(P.PositionRef);
    // 7. The objective's own lists apply.
    if (P.Use) apply_use_lists(P);
}

// --- player and enemies ----------------------------------------------------------------------

void KTOne_ObjectiveHandler::SwitchPlayerPosition(engine::ObjectRef Position) {
    if (Player) Player->set_position(Position->position());
}

void KTOne_ObjectiveHandler::Player_RotY() {
    auto& mh = need<RX19_Mission_Handler>(object());
    auto& cam = need<kit::ThirdPersonCamera>(*mh.MCamera);
    const engine::Vec3 heading = objective_at(Progress).PositionRef->local_euler_angles();
    cam.set_yaw(heading.y);
    // The place's tilt is the view's too, so that the level starts looking at the ground its
    // first targets stand on (up a slope or down from a stand), not into the hillside before it.
    // The angles come back in [0, 360): a tilt up reads as 350 and so on.
    cam.set_pitch(heading.x > 180.0f ? heading.x - 360.0f : heading.x);
}

void KTOne_ObjectiveHandler::Pauseenemies() {
    Objective& current = objective_at(Progress);
    if (current.type != ObjectiveTypes::Kill) return;
    for (AssociatedObject& A : current.AsociatedObjects)
        if (A.DisableOnNext && A.AObject) A.AObject->set_active(false);
}

void KTOne_ObjectiveHandler::Resumeenemies() {
    Objective& current = objective_at(Progress);
    if (current.type != ObjectiveTypes::Kill) return;
    for (AssociatedObject& A : current.AsociatedObjects)
        if (A.DisableOnNext && A.AObject) A.AObject->set_active(true);
}

// --- scripted events and messages --------------------------------------------------------------

void KTOne_ObjectiveHandler::complete_after(float seconds) {
    scheduled_completions_.push_back(Progress);
    invoke("ScheduledProgressed", seconds);
}

void KTOne_ObjectiveHandler::ScheduledProgressed() {
    // Every completion is scheduled with the same delay, so they come due in the order queued.
    if (scheduled_completions_.empty()) return;
    const int scheduled_for = scheduled_completions_.front();
    scheduled_completions_.pop_front();
    if (!LevelCompleted && Progress == scheduled_for) Progressed();
}

void KTOne_ObjectiveHandler::level_caseScenerio() {
    // Deactivates the scene object of entry `entry` of objective `objective` of this level, even
    // when that entry spawned a copy.
    auto deactivate = [this](int objective, int entry) {
        scripted_event([&] {
            objective_at(objective)
                .AsociatedObjects.at(static_cast<size_t>(entry))
                .AObject->set_active(false);
        });
    };
    auto message = [this](const char* text) { scripted_event([&] { checklastobjective(text); }); };

    switch (currentLevel) {
        case 1:
            if (Progress == 3) message(" Now Shoot Barral to Destroy Tank ");
            if (Progress == 4) message(" Go to the Final Check Point. ");
            break;
        case 2:
            if (Progress == 3) {
                message("Congratulations All prisoners are free Now");
                complete_after(3.0f);
            }
            break;
        case 10:
            engine::debug_log("Current " + std::to_string(Progress));
            if (Progress == 1) message("Nice Work Now Get to the Next Station ");
            if (Progress == 2) message(" \nYou Completed the mission");
            if (Progress == 3) message(" \nCongurlate You Saved Station");
            break;
        case 11:
        case 12:
            if (Progress == 2) {
                deactivate(0, 1);
                complete_after(3.0f);
            }
            break;
        case 13:
            if (Progress == 2) {
                deactivate(0, 2);
                deactivate(0, 3);
            }
            break;
        case 14:
            if (Progress == 2) deactivate(0, 1);
            break;
        default:
            break;
    }
}

void KTOne_ObjectiveHandler::retune_level_enemies() {
    if (currentLevel != 4) return;
    auto retune = [this](int objective, int entry, auto&& set) {
        scripted_event([&] {
            AssociatedObject& A =
                objective_at(objective).AsociatedObjects.at(static_cast<size_t>(entry));
            if (!A.Instanced) return;
            if (auto* ai = ai_of(*A.Instanced)) set(*ai);
        });
    };
    auto max_stand = [](float v) {
        return [v](kit::AIController& ai) { ai.max_stand_distance = v; };
    };
    auto friend_hurt = [](float v) {
        return [v](kit::AIController& ai) { ai.friend_hurt_distance = v; };
    };
    if (Progress == 1) {
        retune(1, 7, max_stand(30));
        retune(1, 8, max_stand(30));
        retune(1, 9, max_stand(30));
        retune(0, 2, friend_hurt(25));
        retune(0, 4, friend_hurt(20));
        retune(0, 5, friend_hurt(20));
        retune(0, 3, friend_hurt(15));
        retune(0, 12, friend_hurt(15));
        retune(0, 8, friend_hurt(20));
    } else if (Progress == 3) {
        retune(1, 15, max_stand(30));
        retune(1, 16, max_stand(30));
    }
}

void KTOne_ObjectiveHandler::checklastobjective(std::string text) {
    // Each message schedules its own show and hide; a later one does not cancel an earlier one's.
    lastcheckpointtext->set_text(text);
    invoke("on_highlightedtext", 3.0f);
    invoke("off_highlightedtext", 8.0f);
}

void KTOne_ObjectiveHandler::settextontext(std::string settext) {
    lastcheckpointtext->set_text(settext);
    invoke("on_highlightedtext", 0.1f);
    invoke("off_highlightedtext", 3.0f);
}

void KTOne_ObjectiveHandler::on_highlightedtext() {
    engine::Object* panel = lastcheckpointtext->object().parent();
    if (!panel) throw engine::MissingReference("the message text has no panel");
    panel->set_active(true);
}

void KTOne_ObjectiveHandler::off_highlightedtext() {
    engine::Object* panel = lastcheckpointtext->object().parent();
    if (!panel) throw engine::MissingReference("the message text has no panel");
    panel->set_active(false);
}

// --- registration ------------------------------------------------------------------------------

void KTOne_ObjectiveHandler::describe(engine::TypeBuilder<KTOne_ObjectiveHandler>& t) {
    t.static_field("instance", &KTOne_ObjectiveHandler::instance);
    t.field("AllObjectives", &KTOne_ObjectiveHandler::AllObjectives);
    t.field("toFade", &KTOne_ObjectiveHandler::toFade);
    t.field("currentLevel", &KTOne_ObjectiveHandler::currentLevel);
    t.field("Started", &KTOne_ObjectiveHandler::Started);
    t.field("Progress", &KTOne_ObjectiveHandler::Progress);
    t.field("enemies_killedd", &KTOne_ObjectiveHandler::enemies_killedd);
    t.field("Enemies", &KTOne_ObjectiveHandler::Enemies);
    t.field("lastcheckpointtext", &KTOne_ObjectiveHandler::lastcheckpointtext);
    t.field("TargetText", &KTOne_ObjectiveHandler::TargetText);
    t.field("Total_EnemyText", &KTOne_ObjectiveHandler::Total_EnemyText);
    t.field("fading", &KTOne_ObjectiveHandler::fading);
    t.field("fadeIn", &KTOne_ObjectiveHandler::fadeIn);
    t.field("fadeOut", &KTOne_ObjectiveHandler::fadeOut);
    t.field("LevelsOrder", &KTOne_ObjectiveHandler::LevelsOrder);
    t.field("AllObjectivesTemp", &KTOne_ObjectiveHandler::AllObjectivesTemp);
    t.field("missionobj", &KTOne_ObjectiveHandler::missionobj);
    t.field("Player", &KTOne_ObjectiveHandler::Player);
    t.field("w", &KTOne_ObjectiveHandler::w);
    t.field("LevelCompleted", &KTOne_ObjectiveHandler::LevelCompleted);
    t.field("SwitchPending", &KTOne_ObjectiveHandler::SwitchPending);

    t.op("PreObjective", &KTOne_ObjectiveHandler::PreObjective);
    t.op("InitObjeiveMech", &KTOne_ObjectiveHandler::InitObjeiveMech);
    t.op("Player_RotY", &KTOne_ObjectiveHandler::Player_RotY);
    t.op("Progressed", &KTOne_ObjectiveHandler::Progressed);
    t.op("EnemyKilled", &KTOne_ObjectiveHandler::EnemyKilled);
    t.op("Pauseenemies", &KTOne_ObjectiveHandler::Pauseenemies);
    t.op("Resumeenemies", &KTOne_ObjectiveHandler::Resumeenemies);
    t.op("OutOfViewProcess", &KTOne_ObjectiveHandler::OutOfViewProcess);
    t.op("level_caseScenerio", &KTOne_ObjectiveHandler::level_caseScenerio);
    t.op("checklastobjective", &KTOne_ObjectiveHandler::checklastobjective);
    t.op("settextontext", &KTOne_ObjectiveHandler::settextontext).optional_arg();
    t.op("on_highlightedtext", &KTOne_ObjectiveHandler::on_highlightedtext);
    t.op("off_highlightedtext", &KTOne_ObjectiveHandler::off_highlightedtext);
    t.op("ScheduledProgressed", &KTOne_ObjectiveHandler::ScheduledProgressed);
}
ENGINE_REGISTER_COMPONENT(KTOne_ObjectiveHandler)
