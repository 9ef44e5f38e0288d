#pragma once
// One page of four level buttons with its own saved count of open levels (kept within 1..4) and
// its own four scenes. MissionTwoSelection .. MissionFifthSelection are this page with their
// own names (key, start log line, scenes) and nothing else.
#include <array>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

/// What tells one level page from another.
struct LevelPageNames {
    const char* key;         // saved count of open levels
    const char* log_prefix;  // start log line, followed by the stored value of log_key
    const char* log_key;
    std::array<const char*, 4> scenes;  // scenes of buttons 1 to 4
};

class LevelPage : public engine::Component {
  public:
    engine::ObjectRef loading;
    engine::AudioClipRef buttonSound;
    int levelOpen = 0;
    std::vector<engine::ObjectRef> levelsContent;

    /// Back to the scene with build index 2.
    void OnBtnBack();
    /// Loads the scene of button 1.
    void OnBtnLevel1();
    /// Loads the scene of button 2.
    void OnBtnLevel2();
    /// Loads the scene of button 3.
    void OnBtnLevel3();
    /// Loads the scene of button 4.
    void OnBtnLevel4();
    /// Shows the loading panel.
    void OnLoading();

    /// The key, log line and scenes of this page.
    const LevelPageNames& names() const { return names_; }

  protected:
    explicit LevelPage(const LevelPageNames& names) : names_(names) {}

    /// Registers the page's fields and operations for a page class T.
    template <class T>
    static void describe_page(engine::TypeBuilder<T>& t) {
        t.field("loading", &LevelPage::loading);
        t.field("buttonSound", &LevelPage::buttonSound);
        t.field("levelOpen", &LevelPage::levelOpen);
        t.field("levelsContent", &LevelPage::levelsContent);
        t.op("OnBtnBack", &LevelPage::OnBtnBack);
        t.op("OnBtnLevel1", &LevelPage::OnBtnLevel1);
        t.op("OnBtnLevel2", &LevelPage::OnBtnLevel2);
        t.op("OnBtnLevel3", &LevelPage::OnBtnLevel3);
        t.op("OnBtnLevel4", &LevelPage::OnBtnLevel4);
        t.op("OnLoading", &LevelPage::OnLoading);
    }

    void on_start() override;
    void on_update() override;

  private:
    void play_button_sound();
    void open_level(int button);

    const LevelPageNames& names_;
};
