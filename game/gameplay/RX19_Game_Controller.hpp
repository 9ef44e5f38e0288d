#pragma once
// The spine of the gameplay scene: starts the chosen level, keeps the kill counter, owns the
// level state and runs the level's ends (success with its rate prompt, failure, pause, restart,
// main menu, next). It sits on the object tagged "UI", with the level timer beside it.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "game/gameplay/GameStates.hpp"

namespace engine {
class Canvas;
class Text;
}  // namespace engine

class RX19_Game_Controller : public engine::Component {
    ENGINE_COMPONENT(RX19_Game_Controller)
  public:
    static inline engine::Ref<RX19_Game_Controller> instance;

    GameStates State = GameStates::None;
    engine::ObjectRef PlayButton;
    engine::ObjectRef Instruction_Panel;
    engine::ObjectRef CAdd;
    engine::ObjectRef Missionhandler;
    engine::ObjectRef GameControls;
    engine::ObjectRef player;
    engine::Ref<engine::Canvas> MobileControls;
    engine::Ref<engine::Text> enemy_Killed;
    int CurrentLevel = 0;
    int total_enemyinlevel = 0;
    engine::ObjectRef Tutorial;
    std::vector<engine::TemplateRef> Levels;
    engine::TemplateRef Envv;
    engine::ObjectRef envpos;
    engine::ObjectRef ContinueBtn;

    static void describe(engine::TypeBuilder<RX19_Game_Controller>& t);
    /// Clears the shared instance (tests only).
    static void reset() { instance = nullptr; }

    /// The intro's end step: Play shown (hidden again on level 0, whose intro shows it) and the
    /// level state running. Until it has run, Play does nothing.
    void StartPlay();
    /// The Play control: level content, environment, time limit, timer on; once per scene load.
    void StartGame();
    /// Instruction panel, time scale, controls, enemy group, state, kill total, health, heading.
    void StartTheGamePlay();
    /// The instruction panel was confirmed.
    void Inst_Readed();
    /// Shows the tutorial overlay.
    void TutorialPlay();
    /// Closes the in-game panel CAdd and gives the controls back.
    void closeCAdds();

    /// OnFail after time seconds of game time.
    void OnFailAfter(float time);
    /// The failure dialog; the level state becomes Paused.
    void OnFail();

    /// The last objective is done: the success step (or the rate prompt) 1.5 s later.
    void OnSuccessAfter();
    /// As above; with NoNext (the last level) the continue button goes and no rate prompt shows.
    void OnSuccessAfter(bool NoNext);
    /// Raises "Unlocked" for the highest open level and opens the success dialog.
    void OnSuccess();
    /// Opens the rate prompt.
    void OnSuccessRate();
    /// Rate now: stores "Rated", opens the store page and the success dialog without its ad.
    void OnRated();
    /// Rate later: the success dialog, and "RateSeen" raised.
    void OnLater();

    /// Pause: controls hidden, time stopped, pause dialog. While the level waits for Play, the
    /// Play control goes with the controls.
    void OnTapPause();
    /// Resume: time running, pause dialog closed; a pause taken while the level waited for Play
    /// goes back to that wait (Play shown, no controls, time as it stood).
    void OnTapResume();
    /// Reloads the gameplay scene.
    void OnTapRestart();
    /// Restart from the failure dialog; early in level 0 the level continues in place.
    void RestartOnFail();
    /// Restart from the success dialog: the level just played again.
    void OnTapRestartAfterSuccess();
    /// Leaves to "Main_Menu".
    void OnTapMain();
    /// Next level (through "Main_Menu", which continues from the saved level).
    void OnTapNext();
    /// The same as OnTapNext.
    void OnTapNextOld();

    /// True once Play has started the level in this scene load (StartGame has run).
    bool game_started() const { return game_started_; }
    /// True while the intro has flown over and the level waits for its Play control.
    bool waiting_for_play() const;

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

  private:
    engine::Routine instruction_sequence();
    void apply_health_table(int index);
    void revive_player_in_place();
    void raise_unlocked();
    int kill_total() const;

    bool intro_ended_ = false;    // StartPlay has run: the objectives of the level exist
    bool game_started_ = false;   // StartGame has run (once per scene load)
    bool level_started_ = false;  // StartTheGamePlay has run
    bool no_next_ = false;        // the last level's success: its index was stepped back once
    int start_constraints_ = -1;  // the player's rigid body constraints before any death
    // A pause taken while the level waited for Play, and what the wait had then.
    bool paused_at_play_ = false;
    float play_wait_time_scale_ = 0.0f;
    GameStates play_wait_state_ = GameStates::None;
};
