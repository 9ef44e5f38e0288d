#pragma once
// The menu scene "Main_Menu": restores the level index, continue / new game / reset, the level
// selection, difficulty, settings, exit and privacy panels, the store and publisher links, and
// the load of "Game_Play" (at once, or after a loading panel).
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/type_registry.hpp"

class RX19_Main_Menu : public engine::Component {
    ENGINE_COMPONENT(RX19_Main_Menu)
  public:
    static inline engine::Ref<RX19_Main_Menu> instance;

    engine::ObjectRef loading;
    engine::ObjectRef ExitPanel;
    engine::ObjectRef MainMenuPanel;
    engine::ObjectRef LevelSelection;
    engine::ObjectRef Setting_Panel;
    engine::ObjectRef handimg;
    engine::ObjectRef lodingminiad;
    engine::ObjectRef PrivacySubPanel;
    engine::ObjectRef Playbtn;
    engine::ObjectRef RateBtn;
    engine::ObjectRef Morebtn;
    engine::ObjectRef ExitBtn;
    engine::ObjectRef PrivacyBtn;

    static void describe(engine::TypeBuilder<RX19_Main_Menu>& t);
    /// Clears the shared instance (tests only).
    static void reset() { instance = nullptr; }

    /// Starts the level chosen in the level selection (GlobalScripts::CurrLevelIndex).
    void OnOK();
    /// Opens the level selection.
    void OnPlayButtonClicked();
    /// Back from the level selection to the main panel.
    void OnBackToMain();
    void ChangePlayer();
    void OnOkay();
    void OnSetting();
    void OffSetting();
    /// Sets the difficulty ("Easy", "Medium" or "Hard").
    void Mode(std::string Mode);
    void PlayClickS();
    void MissionS();
    void GameModeS();
    void PlayerModeS();
    /// Opens the game's page in the store.
    void OnRateButtonClicked();
    /// Opens the publisher's page.
    void OnMoreButtonClicked();
    /// Opens the privacy policy.
    void OnClickPrivacy();
    /// Closes the privacy panel and shows the main buttons again.
    void OnClickCross();
    /// Opens the exit confirmation.
    void OnExit();
    /// Closes the exit confirmation.
    void OnClickNo();
    /// Quits the game.
    void OnClickYes();
    /// Plays the saved level after 10 s on the loading panel.
    void OnClickContinue();
    /// Plays level 0 after 10 s on the loading panel.
    void OnClickNewGame();
    /// Continue point back to level 0 ("Unlocked" untouched).
    void OnReset();
    /// Loads "Game_Play".
    void LoadTheScene();
    /// Loads "Game_Play".
    void startScene();
    /// Waits 10 s of game time, then loads "Game_Play".
    engine::Routine GamePlay_Scene();

  protected:
    void on_create() override;
    void on_start() override;
    void on_destroy() override;
};
