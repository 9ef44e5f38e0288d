#pragma once
// A button that opens and closes a scrollable privacy text.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class privacypolicy : public engine::Component {
    ENGINE_COMPONENT(privacypolicy)
  public:
    engine::ObjectRef scrollview;
    engine::ObjectRef crossbt;
    engine::ObjectRef privacyButton;

    static void describe(engine::TypeBuilder<privacypolicy>& t);

    /// Shows the privacy text and its close button, hides the privacy button.
    void OnPrivacyButtonClicked();
    /// Hides the privacy text and its close button, shows the privacy button.
    void OnExitButtonClicked();
};
