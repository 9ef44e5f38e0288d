/*
 * Reads the running game's state for replays and puts parts of it back. result_shown tells from
 * the panels whether the level is won or lost; ResultWatch calls it each frame end and has
 * measure_outcome take the figures when a result appears. game_statics and set_game_statics carry
 * the game's static variables out and in under the same names. button_path and find_button are a
 * matching pair that name a button by its place in the scene tree, so a change to one needs the
 * same change in the other.
 */
#include "app/replay/level_state.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/Bullet_Anim.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/gun.hpp"

namespace app {
namespace {

bool shown(const engine::ObjectRef& o) {
    const engine::Object* p = o.get();
    return p && p->active_in_hierarchy();
}

/// A name with its blanks and '%' written as %XX, so that it stays one word.
std::string word(const std::string& name) {
    std::string out;
    for (char c : name) {
        // The '%' is escaped too, so that two different names cannot give the same word: "A B"
        // becomes "A%20B", while a name that really is "A%20B" becomes "A%2520B".
        if (c == ' ' || c == '%' || c == '\t') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out;
}

/// The scene's own roots: those kept from an earlier scene (the start-up's) are not the
/// level's, and a replay that starts at the level has none.
std::vector<engine::Object*> scene_roots() {
    std::vector<engine::Object*> roots = engine::runtime().roots();
    std::erase_if(roots, [](const engine::Object* o) { return o->survives_load(); });
    return roots;
}

/// The index of o among its parent's children (or the scene's roots).
int index_of(const engine::Object& o) {
    // The result is -1 when the object is not found, which happens for a root that survives scene
    // loads. find_button refuses such an index.
    if (const engine::Object* p = o.parent()) {
        const auto& children = p->children();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == &o) return static_cast<int>(i);
        return -1;
    }
    const auto roots = scene_roots();
    const auto it = std::find(roots.begin(), roots.end(), &o);
    return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

}  // namespace

std::string result_shown() {
    const RX19_Panels_Handler* d = RX19_Panels_Handler::instance.get();
    if (!d) return "";
    // The winning panels are looked at first, so a win counts even if a losing panel is up as
    // well.
    if (shown(d->successPanel) || shown(d->RateUsPanel)) return "won";
    if (shown(d->failedPanel) || shown(d->TimeUpPanel)) return "lost";
    return "";
}

ReplayOutcome measure_outcome(const std::string& result) {
    ReplayOutcome o;
    o.result = result;
    for (TimeController* c : engine::runtime().find_components<TimeController>()) {
        // Only the first controller found counts. The clock may have run slightly below zero when
        // the time is up, and -0.02 is reported as 0.
        o.time_left = std::max(0.0f, c->timeToCompleteLevel);
        break;
    }
    // Every gun the player carried (a level may hand over another one).
    for (kit::Gun* gun : engine::runtime().find_components<kit::Gun>())
        if (gun->is_player_gun()) o.shots += gun->shots_fired();
    if (const KTOne_ObjectiveHandler* h = KTOne_ObjectiveHandler::instance.get())
        o.kills = h->enemies_killedd;
    for (const Bullet_Anim* flight : engine::runtime().find_components<Bullet_Anim>())
        o.bullet_cam += flight->flights_landed();
    o.store = engine::store().entries();
    return o;
}

void ResultWatch::frame_end() {
    std::string now = result_shown();
    // The figures are taken once, in the frame where the result appears or changes, and not again
    // while it stays up. They are kept when the panel closes.
    if (!now.empty() && now != shown_) last_ = measure_outcome(now);
    shown_ = std::move(now);
}

ReplayOutcome ResultWatch::outcome() {
    // Looks once more, for a panel that came up after the last frame end.
    frame_end();
    ReplayOutcome o = last_ ? *last_ : measure_outcome("unfinished");
    // The store is read anew, since it may have changed after the panel appeared; the other
    // figures stay as they were at that moment.
    o.store = engine::store().entries();
    return o;
}

StoreEntries game_statics() {
    return {{"DamageManager.plHP", DamageManager::plHP},
            {"RX19_Panels_Handler.rateUsFlag", RX19_Panels_Handler::rateUsFlag ? 1 : 0},
            {"TimeController.isGamePaused", TimeController::isGamePaused ? 1 : 0},
            {"TimeController.isTimeOver", TimeController::isTimeOver ? 1 : 0}};
}

bool set_game_statics(const StoreEntries& statics) {
    // Entries are applied one by one, so those before a bad one stay set when this returns false.
    // A static that the list does not name keeps its value.
    for (const auto& [name, value] : statics) {
        const int* v = std::get_if<int>(&value);
        if (!v) return false;
        if (name == "DamageManager.plHP")
            DamageManager::plHP = *v;
        else if (name == "RX19_Panels_Handler.rateUsFlag")
            RX19_Panels_Handler::rateUsFlag = *v != 0;
        else if (name == "TimeController.isGamePaused")
            TimeController::isGamePaused = *v != 0;
        else if (name == "TimeController.isTimeOver")
            TimeController::isTimeOver = *v != 0;
        else
            return false;
    }
    return true;
}

std::string button_path(const engine::Button& button) {
    std::vector<int> indexes;
    // The indexes are gathered from the button up to its root and written in reverse, giving for
    // example "2.0.5 Play%20Again": root 2, its child 0, and that one's child 5.
    for (const engine::Object* o = &button.object(); o; o = o->parent())
        indexes.push_back(index_of(*o));
    std::string path;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        path += (path.empty() ? "" : ".") + std::to_string(*it);
    return path + " " + word(button.object().name());
}

engine::Button* find_button(const std::string& path) {
    std::istringstream in(path);
    std::string where, name;
    // Reading two words is enough because word() leaves no blanks or tabs in the name.
    if (!(in >> where >> name)) return nullptr;
    std::vector<int> indexes;
    std::istringstream parts(where);
    for (std::string part; std::getline(parts, part, '.');) {
        try {
            // stoi throws on text that is no number or does not fit an int. A negative index gets
            // through here and is refused by the range checks below.
            indexes.push_back(std::stoi(part));
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    if (indexes.empty()) return nullptr;
    const auto roots = scene_roots();
    if (indexes[0] < 0 || indexes[0] >= static_cast<int>(roots.size())) return nullptr;
    engine::Object* o = roots[static_cast<size_t>(indexes[0])];
    for (size_t i = 1; i < indexes.size() && o; ++i) {
        const auto& children = o->children();
        if (indexes[i] < 0 || indexes[i] >= static_cast<int>(children.size())) return nullptr;
        o = children[static_cast<size_t>(indexes[i])].get();
    }
    // The indexes may lead to another object if the tree differs from the recorded one; comparing
    // the name catches that instead of clicking the wrong button.
    if (!o || word(o->name()) != name) return nullptr;
    return o->get_component<engine::Button>();
}

}  // namespace app
