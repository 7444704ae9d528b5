#pragma once
// A marker on track objects, kept so that scenes naming it still load; it does nothing.

#include "platform/SceneGraph.h"

class SplineController : public Component {
    TL_COMPONENT(SplineController)
};
