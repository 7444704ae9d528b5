#include <string>

#include "game/TeamPaint.h"

#include <map>
#include <memory>
#include <tuple>

#include "platform/Rendering.h"
#include "platform/content/ProceduralMesh.h"

namespace {
// Recoloured copies of a material, shared by every renderer that asks for the same look, so the
// renderer batches them as it batches any shared material. A copy is always made from the
// authored material (kept alive while a copy of it lives), so repainting or copying a painted
// object never stacks copies.
std::shared_ptr<Material> Recoloured(std::shared_ptr<Material> original, Color color) {
    struct Made {
        std::weak_ptr<Material> made;
        std::shared_ptr<Material> authored;
    };
    using Key = std::tuple<const Material*, float, float, float, float>;
    static std::map<const Material*, Made> made;  // by the copy's address
    static std::map<Key, std::weak_ptr<Material>> looks;
    std::erase_if(made, [](const auto& entry) { return entry.second.made.expired(); });
    std::erase_if(looks, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = made.find(original.get()); it != made.end())
        original = it->second.authored;
    std::weak_ptr<Material>& look = looks[Key{original.get(), color.r, color.g, color.b, color.a}];
    if (auto existing = look.lock())
        return existing;
    auto copy = std::make_shared<Material>(original ? *original : Material{});
    copy->color = color;
    copy->transparent = color.a < 1.0f;
    look = copy;
    made[copy.get()] = {copy, original};
    return copy;
}
}  // namespace

Color TeamPaint::ColorOf(TeamColor team) {
    switch (team) {
        case TeamColor::Blue:
            return TeamColors::Blue;
        case TeamColor::Red:
            return TeamColors::Red;
        case TeamColor::Green:
            return TeamColors::Green;
        case TeamColor::Grey:
        case TeamColor::None:
            break;
    }
    return TeamColors::Grey;
}

void TeamPaint::OnCreated() {
    Paint();
}

void TeamPaint::Paint() {
    const Color team = ColorOf(teamColor);
    for (const Part& part : parts) {
        SceneObject* target = part.target.get();
        if (target == nullptr)
            continue;
        const Color color(MathF::Clamp01(team.r * part.shade), MathF::Clamp01(team.g * part.shade),
                          MathF::Clamp01(team.b * part.shade), part.alpha);
        MeshRenderer* renderer = target->GetComponent<MeshRenderer>();
        if (ProceduralMesh* mesh = target->GetComponent<ProceduralMesh>()) {
            mesh->color = color;
            mesh->transparent = part.alpha < 1.0f;
            // Already built: give it the material of its new colour; otherwise it builds one.
            if (renderer != nullptr && renderer->sharedMaterial() != nullptr)
                renderer->SetSharedMaterial(mesh->BuildMaterial());
        } else if (renderer != nullptr) {
            renderer->SetSharedMaterial(Recoloured(renderer->sharedMaterial(), color));
        }
    }
}

void TeamPaint::CheckContent(FieldContext& context) const {
    FieldContext::Scope scope(context, "parts");
    for (size_t i = 0; i < parts.size(); ++i) {
        const SceneObject* target = parts[i].target.get();
        if (target == nullptr || target->GetComponent<ProceduralMesh>() != nullptr ||
            target->GetComponent<MeshRenderer>() != nullptr) {
            continue;
        }
        FieldContext::Scope index(context, fields_detail::IndexSegment(i));
        FieldContext::Scope field(context, "target");
        context.Error("\"" + target->name() +
                      "\" has neither a ProceduralMesh nor a MeshRenderer to paint");
    }
}
