#pragma once
// The keyboard's and the pad's walk of a screen: from the first control (where the focus starts)
// the arrow keys reach every control a pointer could click, as the game's navigation moves.
// (Tab goes through the same controls in reading order by construction.)
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/focus.hpp"
#include "engine/ui/layout.hpp"
#include "game/gameplay/player_input.hpp"

namespace layout_check {

/// The controls of the screen laid out at size that the arrow keys cannot reach, one line
/// each.
inline std::vector<std::string> keyboard_walk_faults(engine::Vec2 size) {
    const engine::UiLayout layout = engine::UiLayout::compute(size);
    // While the level is in play only what lies over it is navigated, as in the game.
    const std::vector<engine::Button*> buttons =
        engine::focusable_buttons(layout, play_counts() ? 1 : 0);
    if (buttons.empty()) return {};
    std::set<engine::Button*> reached{buttons.front()};
    std::deque<engine::Button*> open{buttons.front()};
    while (!open.empty()) {
        engine::Button* b = open.front();
        open.pop_front();
        for (auto d : {engine::FocusDirection::Up, engine::FocusDirection::Down,
                       engine::FocusDirection::Left, engine::FocusDirection::Right})
            if (engine::Button* next = engine::focus_neighbour(layout, buttons, *b, d))
                if (reached.insert(next).second) open.push_back(next);
    }
    std::vector<std::string> faults;
    for (engine::Button* b : buttons)
        if (!reached.count(b))
            faults.push_back(b->object().path() + " cannot be reached with the arrow keys from " +
                             buttons.front()->object().path());
    return faults;
}

}  // namespace layout_check
