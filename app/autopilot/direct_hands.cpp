// The autopilot's hands headless: buttons pressed, the player's inputs set at once.
#include "app/autopilot/hands.hpp"
#include "app/autopilot/scene_index.hpp"

#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/player_input.hpp"
#include "kit/player_controller.hpp"

namespace app {
namespace {

kit::PlayerController* player() {
    return SceneIndex::player();
}

class DirectHands final : public Hands {
  public:
    bool click(engine::Button& button) override { return button.click(); }
    void aim_at(engine::Vec3 point) override {
        if (auto* pc = player()) pc->aim_at(point);
    }
    void turn_to(float yaw, float pitch) override {
        if (auto* pc = player()) pc->set_aim(yaw, pitch);
    }
    void fire() override {
        if (auto* pc = player()) pc->fire_once();
    }
    void toggle_zoom() override {
        // The console's zoom: the scope toggle, with the player's zoom following it.
        if (RX19_Gun_ZoomIn* scope = SceneIndex::scope()) toggle_scope(*scope);
    }
    void move(float x, float z) override {
        if (auto* pc = player()) pc->set_movement(x, z);
    }
};

}  // namespace

std::unique_ptr<Hands> direct_hands() {
    return std::make_unique<DirectHands>();
}

}  // namespace app
