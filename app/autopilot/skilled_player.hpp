#pragma once
// The human-limited autopilot at play: what a person at the controls would perceive in a frame
// (the targets on the screen, large enough to notice, in plain sight; where the briefing, the
// intro and the minimap say the others are; the checkpoint to reach), handed to its SkillBrain,
// whose moves go to the hands. It never aims at what it has not noticed.
#include <cstdint>
#include <memory>
#include <set>

#include "app/autopilot/skill.hpp"
#include "app/autopilot/skill_brain.hpp"
#include "engine/core/handle.hpp"

namespace app {

class Hands;

class SkilledPlayer {
  public:
    SkilledPlayer(Skill skill, Hands& hands);

    /// A new level: the brain starts afresh from seed.
    void begin_level(std::uint32_t seed);
    /// One frame of play. The kill targets noticed go into noticed (their deaths are counted
    /// as kills).
    void think(std::set<engine::Id>& noticed);

  private:
    Skill skill_;
    Hands& hands_;
    std::unique_ptr<SkillBrain> brain_;
};

}  // namespace app
