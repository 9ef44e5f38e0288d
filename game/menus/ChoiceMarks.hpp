#pragma once
// The chosen one of a row of choice buttons, marked: its panel lit in the chosen colour and its
// words between marks ("» MEDIUM «"), the others as the scene made them. What is chosen is read
// every frame from where the game keeps it: the difficulty (Game_Mode.CurrentMode) or the
// graphics preset in the store.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class ChoiceMarks : public engine::Component {
    ENGINE_COMPONENT(ChoiceMarks)
  public:
    std::vector<engine::ObjectRef> buttons;  // one per value, each with an Image and a Text
    std::vector<std::string> values;         // what choosing each one sets
    std::string of = "difficulty";           // "difficulty" or "graphics"
    engine::Vec4 chosenColor{0.78f, 0.62f, 0.2f, 1.0f};
    engine::Vec4 chosenTextColor{0.08f, 0.07f, 0.04f, 1.0f};
    std::string markBefore = "» ";
    std::string markAfter = " «";

    /// The value chosen now.
    std::string chosen() const;

    static void describe(engine::TypeBuilder<ChoiceMarks>& t);

  protected:
    void on_update() override;

  private:
    struct Look {
        engine::Vec4 panel, text;
        std::string words;
    };
    std::vector<Look> looks_;  // each button as the scene made it, taken on the first frame
    mutable int preset_version_ = -1;
    mutable std::string preset_;
};
