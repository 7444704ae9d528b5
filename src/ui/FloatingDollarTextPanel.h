#pragma once
// A panel kind for floating money texts; no behaviour of its own beyond Panel's.

#include "ui/Panel.h"

class FloatingDollarTextPanel : public Panel {
    TL_COMPONENT(FloatingDollarTextPanel)
    TL_FIELDS(FloatingDollarTextPanel, t) { AddPanelFields(t); }
};
