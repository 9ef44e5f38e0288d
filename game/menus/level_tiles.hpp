#pragma once
// What the level selection's tiles tell the player beside their locks: a mark on each level the
// store knows was won (every level before the stored "Unlocked"), a short notice and a dull
// sound when a locked tile is pressed (its lock takes the press: the screen stays), and the
// heading naming the mission whose levels are open. It sits beside RX19_Mission_Selection and
// reads its lists.
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class LevelTiles : public engine::Component {
    ENGINE_COMPONENT(LevelTiles)
  public:
    std::vector<engine::ObjectRef> WonMarks;  // one per level, in the selection's order
    engine::ObjectRef Notice;                 // a text shown for a while after a locked press
    engine::ObjectRef Heading;                // the screen's heading text
    engine::AudioClipRef lockedSound;         // played on this object's audio source
    float noticeSeconds = 2.5f;               // seconds of real time the notice stays
    std::string missionsHeading = "CHOOSE A MISSION";

    static void describe(engine::TypeBuilder<LevelTiles>& t);

    /// A press on the lock of level index: the notice says what opens it, the sound plays.
    void Locked(int index);
    /// Marks the levels won: those before the stored "Unlocked" (the last level's win is not
    /// kept by the store, whose count stops at the last level).
    void refresh_marks();

  protected:
    void on_enable() override;
    void on_update() override;

  private:
    float notice_left_ = 0.0f;
};
