// The engine's own component types that content files may name.
#include "platform/Fields.h"

ComponentRegistry& ComponentRegistry::Default() {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        return r;
    }();
    return *registry;
}
