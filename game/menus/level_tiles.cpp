/*
 * Derives the marks and the locked notice from the stored level count, and the heading from
 * whichever level group is active. Marks are refreshed on enabling, a press on a lock starts the
 * notice's countdown, and on_update runs that countdown and keeps the heading current.
 */
#include "game/menus/level_tiles.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/menus/RX19_Mission_Selection.hpp"

void LevelTiles::describe(engine::TypeBuilder<LevelTiles>& t) {
    t.field("WonMarks", &LevelTiles::WonMarks);
    t.field("Notice", &LevelTiles::Notice);
    t.field("Heading", &LevelTiles::Heading);
    t.field("lockedSound", &LevelTiles::lockedSound);
    t.field("noticeSeconds", &LevelTiles::noticeSeconds);
    t.field("missionsHeading", &LevelTiles::missionsHeading);
    t.op("Locked", &LevelTiles::Locked);
}
ENGINE_REGISTER_COMPONENT(LevelTiles)

namespace {

/// The stored count of open levels as the selection uses it: within the level list.
int open_levels(int count) {
    // Capping here as well means the result doesn't depend on the selection having corrected the
    // store first. With 5 levels a stored 7 gives 4; with none, the inner max keeps the upper
    // bound at 0, since clamp needs its bounds in order.
    return std::clamp(engine::store().get_int(keys::Unlocked, 0), 0, std::max(count - 1, 0));
}

}  // namespace

void LevelTiles::on_enable() {
    notice_left_ = 0.0f;
    if (Notice) Notice->set_active(false);
    refresh_marks();
}

void LevelTiles::refresh_marks() {
    const int count = static_cast<int>(WonMarks.size());
    // The open count is also the index of the newest open level, which isn't won yet: 2 marks
    // levels 0 and 1 only.
    const int open = open_levels(count);
    for (int i = 0; i < count; ++i)
        if (engine::Object* mark = WonMarks[static_cast<size_t>(i)].get())
            mark->set_active(i < open);
}

void LevelTiles::Locked(int index) {
    const int open = open_levels(static_cast<int>(WonMarks.size()));
    // The next level opens when the last open one is won; one further on waits for more.
    const std::string level = std::to_string(index + 1);
    // Indices start at 0 but labels at 1. With open at 2, index 3 gives "Level 4 is locked: win
    // level 3 to open it.", level 3 being index 2, the last open one; index 4 gets the general
    // text.
    const std::string text =
        index == open + 1
            ? "Level " + level + " is locked: win level " + std::to_string(index) + " to open it."
            : "Level " + level + " is locked: win the levels before it first.";
    if (Notice) {
        Notice->require_component<engine::Text>().text = text;
        Notice->set_active(true);
        // Another press replaces the text and starts the full time again.
        notice_left_ = noticeSeconds;
    }
    if (auto* source = get_component<engine::AudioSource>()) source->play_one_shot(lockedSound);
}

void LevelTiles::on_update() {
    if (notice_left_ > 0.0f) {
        notice_left_ -= engine::unscaled_delta_time();
        // Runs once per notice, as the outer test fails from the next frame on.
        if (notice_left_ <= 0.0f && Notice) Notice->set_active(false);
    }
    // The heading names the mission whose levels are open.
    engine::Text* heading = Heading ? Heading->get_component<engine::Text>() : nullptr;
    const auto* selection = get_component<RX19_Mission_Selection>();
    if (!heading || !selection) return;
    std::string want = missionsHeading;
    // If several containers are active, the last one names the heading; with none, missionsHeading
    // stays.
    for (size_t m = 0; m < selection->LevelsContainer.size(); ++m)
        if (const engine::Object* c = selection->LevelsContainer[m].get(); c && c->active_self())
            want = "MISSION " + std::to_string(m + 1);
    if (heading->text != want) heading->text = want;
}
