#pragma once
// What the autopilot acts on, found by one scan of the scene and kept until objects or
// components come or go (a scene load, a copy, a destroy): the player's controller, the scope,
// the level clock, the mission selection and every button, each in creation order. Scanning
// the whole scene for each of them several times a frame was most of the autopilot's time.
#include <cstdint>
#include <vector>

namespace engine {
class Button;
}  // namespace engine
namespace kit {
class PlayerController;
}  // namespace kit
class RX19_Gun_ZoomIn;
class RX19_Mission_Selection;
class TimeController;

namespace app {

class SceneIndex {
  public:
    /// The first of each in the loaded scene (active or not), or nullptr.
    static kit::PlayerController* player();
    static RX19_Gun_ZoomIn* scope();
    static TimeController* clock();
    static RX19_Mission_Selection* selection();
    /// Every button of the scene, active or not.
    static const std::vector<engine::Button*>& buttons();

  private:
    static SceneIndex& current();
    std::uint64_t version_ = ~std::uint64_t{0};
    kit::PlayerController* player_ = nullptr;
    RX19_Gun_ZoomIn* scope_ = nullptr;
    TimeController* clock_ = nullptr;
    RX19_Mission_Selection* selection_ = nullptr;
    std::vector<engine::Button*> buttons_;
};

}  // namespace app
