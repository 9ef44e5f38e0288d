#pragma once
// The objective handler of the gameplay scene: spawns each objective's enemies and props,
// counts kills, fades to the next objective, hands the player the carry stance between a
// secure and a rescue objective, runs the per-level scripted events and messages, and tells
// the gameplay controller when the level is complete. It lives on the mission handler's object.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "game/objectives/objective_model.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

class KTOne_ObjectiveHandler : public engine::Component {
    ENGINE_COMPONENT(KTOne_ObjectiveHandler)
  public:
    static inline engine::Ref<KTOne_ObjectiveHandler> instance;

    std::vector<Level> AllObjectives;
    engine::Ref<engine::Image> toFade;
    int currentLevel = 0;
    bool Started = false;
    int Progress = 0;
    int enemies_killedd = 0;
    int Enemies = 0;
    engine::Ref<engine::Text> lastcheckpointtext;
    engine::Ref<engine::Text> TargetText;
    engine::Ref<engine::Text> Total_EnemyText;
    bool fading = false;
    bool fadeIn = false;
    bool fadeOut = false;
    std::vector<int> LevelsOrder;
    std::vector<Level> AllObjectivesTemp;
    std::vector<engine::ObjectRef> missionobj;
    engine::ObjectRef Player;
    int w = 0;

    /// Set with the success call; once set, Progressed and EnemyKilled do nothing.
    bool LevelCompleted = false;
    /// Set when an objective is completed and cleared when the switch to the next one has run;
    /// kills in between belong to no objective.
    bool SwitchPending = false;

    static void describe(engine::TypeBuilder<KTOne_ObjectiveHandler>& t);
    /// Clears the shared instance (tests only).
    static void reset() { instance = nullptr; }

    /// Progress back to 0 and the first objective's enable and disable lists applied.
    void PreObjective();
    /// Starts the objective mechanics of the level (first objective spawned); a repeat call
    /// does nothing.
    void InitObjeiveMech();
    /// Turns the third-person camera to the current objective's PositionRef: its yaw is the
    /// heading and its pitch (local Euler x, positive down) the tilt of the view.
    void Player_RotY();
    /// Completes the current objective, whatever its kind.
    void Progressed();
    /// Counts a kill toward the current Kill objective.
    void EnemyKilled();
    /// Puts the player at Position's world position (rotation unchanged).
    void SwitchPlayerPosition(engine::ObjectRef Position);
    /// Hides the current Kill objective's removable enemies.
    void Pauseenemies();
    /// Shows them again.
    void Resumeenemies();
    /// The objective switch, run at full cover of the fade.
    void OutOfViewProcess();

    /// The per-level scripted events for currentLevel and the Progress just reached.
    void level_caseScenerio();
    /// Sets the message text now, shows its panel 3 s later and hides it 8 s after the call.
    void checklastobjective(std::string text);
    /// Sets the message text (empty when none is given), shows the panel 0.1 s later and
    /// hides it 3 s after the call.
    void settextontext(std::string settext);
    /// Shows the message panel (the parent object of lastcheckpointtext).
    void on_highlightedtext();
    /// Hides the message panel.
    void off_highlightedtext();
    /// The delayed completion of a scripted event: completes the objective it was scheduled
    /// for, and nothing when the player has moved on.
    void ScheduledProgressed();

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

  private:
    engine::Routine show_total_enemies();
    void apply_use_lists(const Objective& o);
    void start_fade();
    void report_success();
    void complete_after(float seconds);
    void retune_level_enemies();
    Objective& objective_at(int index);
    const std::vector<Objective>& current_objectives();

    std::deque<int> scheduled_completions_;  // Progress values awaiting their delayed completion
};
