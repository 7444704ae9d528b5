// The engine's own component types that content files may name.
#include "platform/Fields.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/content/ProceduralMesh.h"

ComponentRegistry& ComponentRegistry::Default() {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        r->Add<ProceduralMesh>();
        r->Add<MeshFilter>();
        r->Add<MeshRenderer>();
        return r;
    }();
    return *registry;
}
