/*
 * Marks the chosen button of a row by recolouring its panel and text and wrapping its words. The
 * first update records how each button looks, and every update then rebuilds colours and words
 * from that record. Marks therefore never pile up, and a button that loses the choice gets its own
 * look back.
 */
#include "game/menus/ChoiceMarks.hpp"

#include "engine/render/quality.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/Game_Mode.hpp"

void ChoiceMarks::describe(engine::TypeBuilder<ChoiceMarks>& t) {
    t.field("buttons", &ChoiceMarks::buttons);
    t.field("values", &ChoiceMarks::values);
    t.field("of", &ChoiceMarks::of);
    t.field("chosenColor", &ChoiceMarks::chosenColor);
    t.field("chosenTextColor", &ChoiceMarks::chosenTextColor);
    t.field("markBefore", &ChoiceMarks::markBefore);
    t.field("markAfter", &ChoiceMarks::markAfter);
}
ENGINE_REGISTER_COMPONENT(ChoiceMarks)

std::string ChoiceMarks::chosen() const {
    // Any value of `of` other than "graphics" means the difficulty.
    if (of != "graphics") return Game_Mode::CurrentMode;
    // The store is read again only after a save.
    if (preset_version_ != engine::graphics_settings_version() || preset_.empty()) {
        // An empty preset is read again on each call, even without a save.
        preset_version_ = engine::graphics_settings_version();
        preset_ = engine::load_graphics_settings().preset;
    }
    return preset_;
}

void ChoiceMarks::on_update() {
    if (looks_.empty())
        for (const engine::ObjectRef& b : buttons) {
            // An empty reference still gets a look, so looks_ and buttons keep the same indexes.
            Look look{};
            if (b)
                if (auto* image = b->get_component<engine::Image>()) look.panel = image->color;
            if (b)
                if (auto* text = b->get_component<engine::Text>()) {
                    look.text = text->color;
                    look.words = text->text;
                }
            looks_.push_back(look);
        }
    const std::string now = chosen();
    for (size_t i = 0; i < buttons.size() && i < looks_.size(); ++i) {
        engine::Object* b = buttons[i].get();
        if (!b) continue;
        // A button beyond the end of values is never marked: with three buttons and two values,
        // the third keeps its own look.
        const bool marked = i < values.size() && values[i] == now;
        if (auto* image = b->get_component<engine::Image>())
            image->color = marked ? chosenColor : looks_[i].panel;
        if (auto* text = b->get_component<engine::Text>()) {
            text->color = marked ? chosenTextColor : looks_[i].text;
            text->text = marked ? markBefore + looks_[i].words + markAfter : looks_[i].words;
        }
    }
}
