#pragma once
// Switches on the current level's pieces in a scene that holds every level's content: mission
// statement, intro object and enemy group. Its per-level lists follow the objective handler's
// level order, so index i means the same level in both. It must be created before the
// objective handler, which reads Player and MCamera when it is created.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class KTOne_ObjectiveHandler;
namespace engine {
class Text;
}  // namespace engine

class RX19_Mission_Handler : public engine::Component {
    ENGINE_COMPONENT(RX19_Mission_Handler)
  public:
    static inline engine::Ref<RX19_Mission_Handler> instance;

    engine::Ref<KTOne_ObjectiveHandler> MH;
    std::vector<engine::ObjectRef> EnemyinLevels;
    std::vector<engine::ObjectRef> IntroLevels;
    engine::ObjectRef Player;
    engine::ObjectRef MCamera;
    std::vector<std::string> Levels;
    engine::Ref<engine::Text> missionstatement;

    static void describe(engine::TypeBuilder<RX19_Mission_Handler>& t);
    /// Clears the shared instance (tests only).
    static void reset() { instance = nullptr; }

    /// Shows the current level's mission statement (when there is one for the index).
    void selectlevelstart();
    /// Starts the current level's intro (the previous one off), prepares its first objective.
    void selectlevelIntro();
    /// Activates the current level's enemy group.
    void selectlevel();

  protected:
    void on_create() override;
    void on_start() override;
    void on_destroy() override;
};
