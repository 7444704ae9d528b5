/*
 * Finds a graphic's layout rectangle on its object, adding one at creation when missing.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::OnCreated() {
    if (rectTransform() == nullptr)
        sceneObject().AddComponent<RectTransform>();
}
