#pragma once
// Base of everything a canvas draws (images, text labels). A graphic that is a raycast target
// takes pointers that land on its rectangle (see platform/ui/EventSystem.h).

#include "platform/SceneGraph.h"

class RectTransform;

class Graphic : public Component {
public:
    // --- designer settings
    Color color = Color::white();
    bool raycastTarget = true;

    // Its object's layout rectangle; one is added when the graphic is created without it.
    RectTransform* rectTransform() const;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    void OnCreated() override;
};
