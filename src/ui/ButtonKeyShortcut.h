#pragma once
// Lets keys press the Button of its object, as a tap would: the panels' main buttons answer
// Enter and Space. Only a shown, interactable button answers, so a hidden restart button does
// not restart.

#include <vector>

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneGraph.h"

class ButtonKeyShortcut : public Component {
    TL_COMPONENT(ButtonKeyShortcut)

    // --- designer settings
    std::vector<KeyCode> keys{KeyCode::Return, KeyCode::Space};

    TL_FIELDS(ButtonKeyShortcut, t) { t.Field("keys", &ButtonKeyShortcut::keys); }
    void CheckContent(FieldContext& context) const;

protected:
    void OnFrameStep() override;
};
