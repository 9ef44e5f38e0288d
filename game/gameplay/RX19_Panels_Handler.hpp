#pragma once
// The gameplay scene's dialogs: success, failure, pause, time-up and the rate prompt. Opening one
// hides the controls, stops the game and shows its ads; the success dialog advances the level
// index and saves it. It sits on the object tagged "MainCamera".
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {
class Canvas;
class Text;
}  // namespace engine

/// Why a level failed, as the failure dialog tells the player.
enum class FailureCause { Unknown, Killed, Escaped };

class RX19_Panels_Handler : public engine::Component {
    ENGINE_COMPONENT(RX19_Panels_Handler)
  public:
    static inline engine::Ref<RX19_Panels_Handler> instance;
    static inline bool rateUsFlag = false;

    engine::ObjectRef successPanel;
    engine::ObjectRef failedPanel;
    engine::ObjectRef pausedPanel;
    engine::ObjectRef TimeUpPanel;
    engine::ObjectRef RateUsPanel;
    engine::ObjectRef GameControls;
    engine::ObjectRef outerr;
    engine::ObjectRef PauseBtn;
    engine::Ref<engine::Canvas> mobileControls;
    engine::AudioClipRef lvlComplete;
    engine::AudioClipRef lvlFail;
    engine::AudioClipRef buttonSound;
    bool diaCalled = false;
    /// The failure dialog's line saying why (may be unset), and what it says for each cause.
    engine::Ref<engine::Text> failedReason;
    std::string reasonKilled = "You were killed.";
    std::string reasonEscaped = "A target got away.";

    static void describe(engine::TypeBuilder<RX19_Panels_Handler>& t);
    /// Clears the shared instance and the flag (tests only).
    static void reset() {
        instance = nullptr;
        rateUsFlag = false;
    }

    /// Success dialog: level index advanced and saved, ads (unless after rate-now), time stopped.
    void Dia_Success();
    /// Failure dialog, opened once until the level continues in place.
    void Dia_Failed();
    /// The failure dialog, saying why the level failed when this is the request that opens it.
    void FailedBecause(FailureCause cause);
    /// Pause dialog.
    void Dia_Paused();
    /// Time-up dialog (no sound, no delayed buttons).
    void Dia_TimesUp();
    /// Pause dialog closed; the caller sets the time scale.
    void Dia_Resume();
    /// The failed level continues in place: failure dialog closed, controls back, time running.
    void Dia_Restart_Custom();
    /// Rate prompt; the game holds while it is up.
    void Dia_Rate();
    /// Controls and pause button shown.
    void ShowUI();
    /// Controls and pause button hidden.
    void ClearUI();
    /// The dialogs' ad step.
    void ShowAdd();
    /// Restart button sound and time; the controller reloads the scene.
    void Btn_Restart();
    /// Loads "Main_Menu".
    void Btn_Main();
    /// Success dialog closed, controls back.
    void Btn_Next();
    /// Pause dialog's resume: controls back, time running, the main camera's audio from its start.
    void Btn_Resume();

  protected:
    void on_create() override;
    void on_start() override;
    void on_destroy() override;

  private:
    void delayed_buttons();
    void play_one_shot(const engine::AudioClipRef& clip);
    void stop_main_camera_audio();
};
