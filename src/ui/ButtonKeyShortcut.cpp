/*
 * Checks its keys each frame and clicks the Button beside it when one goes down.
 */
#include "ui/ButtonKeyShortcut.h"

#include "platform/ui/Button.h"

void ButtonKeyShortcut::CheckContent(FieldContext& context) const {
    if (sceneObject().GetComponent<Button>() == nullptr)
        context.Error("needs a Button on its object to press");
}

void ButtonKeyShortcut::OnFrameStep() {
    for (const KeyCode key : keys) {
        if (!Input::GetKeyDown(key))
            continue;
        Button* button = GetComponent<Button>();
        if (button != nullptr && button->isActiveAndEnabled() && button->interactable)
            button->Click();
        // The first pressed key ends the search, so two keys going down together give one click.
        return;
    }
}
