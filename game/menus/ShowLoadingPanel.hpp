#pragma once
// The start-up loading panel of the first scene: once the shipped ad configuration has been
// read it offers the publisher's new game or shows the native-ad loading panel, copies two
// switches into the store, and leaves for the next scene when offline or after 41 s.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class ShowLoadingPanel : public engine::Component {
    ENGINE_COMPONENT(ShowLoadingPanel)
  public:
    engine::ObjectRef DownloadNewGameDialog;
    engine::ObjectRef Loading_Panel_NativeAd;
    engine::ObjectRef Spinner;
    // The panel choice is made at most once per process run.
    static inline bool adsAlreadyShown = false;
    float time = 0.0f;  // scaled seconds since the component started

    static void describe(engine::TypeBuilder<ShowLoadingPanel>& t);
    /// Back to the start-of-process static (tests only).
    static void reset() { adsAlreadyShown = false; }

    /// Download button of the new-game dialog: native-ad panel, then the new game's store link.
    void OpenNewGameStoreLink();
    /// Cancel button of the new-game dialog: native-ad panel, and the store link when forced.
    void CanceledNewGameStoreLink();

  protected:
    void on_update() override;
    void on_gui() override;

  private:
    void show_native_ad_panel();
    static void open_new_game_link();
};
