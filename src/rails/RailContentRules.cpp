/*
 * Checks rail content in a scene or prefab document and reports, as errors on the field concerned,
 * setups that would not work in play. Most checks follow one chain of references: a colour leads
 * to a catalogue record, the record to a pool type, and the type to a pool that must provide it.
 * The Scope objects name the place an error belongs to and apply while they live, so an error is
 * raised inside the scope of the field it blames. The checks only read the content and do not
 * depend on each other's order.
 */
#include "rails/RailContentRules.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cart/SplineCoupleHandler.h"
#include "feedback/DisableAfterSeconds.h"
#include "feedback/PopUp3DText.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "rails/PoolManager.h"
#include "rails/Rail.h"
#include "rails/RailMaterialsManager.h"
#include "rails/RailPrefabsManager.h"
#include "rails/RailSpawner.h"
#include "rails/RailSpawnerSpawner.h"
#include "rails/TeamColorRecords.h"

namespace {
// Text from pieces: strings and numbers.
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string text;
    auto add = [&text](const auto& part) {
        // Numbers go through std::to_string, and anything else must convert to string_view:
        // Cat("phase ", 3) gives "phase 3". A char is arithmetic too, so '/' would come out as 47;
        // pass "/" instead.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(part)>>)
            text += std::to_string(part);
        else
            text += std::string_view(part);
    };
    (add(parts), ...);
    return text;
}

// The colours that need a prefab record. Grey is left out because it is what a scattered rail
// turns into, and such a rail still returns to the pool of its initial colour.
constexpr TeamColor kTeams[] = {TeamColor::Blue, TeamColor::Red, TeamColor::Green};

// Every component of type T in the document being checked, inactive objects included.
template <class T>
std::vector<const T*> InDocument(const FieldContext& context) {
    std::vector<const T*> out;
    for (const SceneObject* root : context.documentRoots()) {
        for (const T* c : root->GetComponentsInChildren<T>(true))
            out.push_back(c);
    }
    return out;
}

// Tells only that a pool has the type; whether that pool has a template is for CheckPools to
// report.
bool Provides(const PoolManager& pools, Pools::Types type) {
    for (const PoolManager::ObjectPool& p : pools.pools) {
        if (p.poolType == type)
            return true;
    }
    return false;
}

// Whether a pool manager of the document provides `type`; "" if so, else why not. Empty as well
// when the document is a prefab without a pool manager: the scene brings one.
std::string PoolProblem(const FieldContext& context, Pools::Types type) {
    const auto managers = InDocument<PoolManager>(context);
    if (managers.empty()) {
        return context.isSceneDocument() ? "the scene has no PoolManager" : std::string();
    }
    // With several managers in the document, one that provides the type is enough.
    for (const PoolManager* m : managers) {
        if (Provides(*m, type))
            return {};
    }
    return Cat("no pool of the PoolManager provides ", RailContentRules::PoolName(type));
}

// The pool type a pooled effect goes back to must be its own pool's.
template <class Effect>
void CheckReturnPool(const SceneObject& templateRoot, const PoolManager& pools,
                     Pools::Types ownPool, std::string_view what, FieldContext& context) {
    for (const Effect* effect : templateRoot.GetComponentsInChildren<Effect>(true)) {
        // A type that no pool provides is reported first, since nothing could take the copy back.
        // The second case has a pool, but the wrong one: a GatherParticleBlue template whose
        // effect names GatherParticleRed would move Blue copies into the Red pool, one per loan.
        if (!Provides(pools, effect->poolType)) {
            context.Error(Cat("its template's ", what, " returns it to pool ",
                              RailContentRules::PoolName(effect->poolType),
                              ", which no pool provides"));
        } else if (effect->poolType != ownPool) {
            context.Error(Cat("its template's ", what, " returns it to pool ",
                              RailContentRules::PoolName(effect->poolType),
                              ", but it comes from pool ", RailContentRules::PoolName(ownPool)));
        }
    }
}
}  // namespace

std::string_view RailContentRules::ColorName(TeamColor color) {
    for (const auto& [value, name] : EnumNames<TeamColor>::kValues) {
        if (value == color)
            return name;
    }
    // Reached for a value outside the enum's name table, so a message about bad scene data still
    // reads as a sentence.
    return "an unknown colour";
}

std::string_view RailContentRules::PoolName(Pools::Types type) {
    const std::string_view name = Pools::GetTypeStr(type);
    return name.empty() ? std::string_view("(no pool type)") : name;
}

void RailContentRules::CheckRail(const Rail& rail, FieldContext& context) {
    const SceneObject& o = rail.sceneObject();
    if (o.GetComponent<Rigidbody>() == nullptr)
        context.Error("a rail needs a Rigidbody on its object");
    if (o.GetComponent<ConstantForce>() == nullptr)
        context.Error("a rail needs a ConstantForce on its object");
    // Looks at every box on the object, because trigger boxes may sit beside the solid one; a
    // single solid box satisfies the rule.
    bool solidBox = false;
    for (const BoxCollider* box : o.GetComponents<BoxCollider>())
        solidBox = solidBox || !box->isTrigger();
    if (!solidBox)
        context.Error("a rail needs a solid BoxCollider (isTrigger false) on its object");
    // Only the first sphere is examined, because Rail::OnCreated fetches its trigger the same way.
    const SphereCollider* trigger = o.GetComponent<SphereCollider>();
    if (trigger == nullptr || !trigger->isTrigger())
        context.Error(
            "a rail needs a SphereCollider trigger (isTrigger true) on its object, "
            "through which characters gather it");
    if (o.GetComponentInChildren<MeshRenderer>(true) == nullptr)
        context.Error("a rail needs a MeshRenderer for its body, on its object or below it");
}

void RailContentRules::CheckPools(const PoolManager& pools, FieldContext& context) {
    const auto catalogues = InDocument<RailPrefabsManager>(context);
    FieldContext::Scope list(context, "pools");
    for (size_t i = 0; i < pools.pools.size(); ++i) {
        const PoolManager::ObjectPool& p = pools.pools[i];
        // Puts the pool's index into the error's place, so a fault in the third pool points at
        // index 2 of the list.
        FieldContext::Scope element(context, fields_detail::IndexSegment(i));
        const SceneObject* prefab = p.prefab.get();
        if (prefab == nullptr) {
            FieldContext::Scope field(context, "prefab");
            context.Error(Cat("the pool ", PoolName(p.poolType), " has no template to copy"));
            continue;
        }
        FieldContext::Scope field(context, "prefab");
        CheckReturnPool<DisableAfterSeconds>(*prefab, pools, p.poolType, "DisableAfterSeconds",
                                             context);
        CheckReturnPool<PopUp3DText>(*prefab, pools, p.poolType, "PopUp3DText", context);
        const Rail* rail = prefab->GetComponent<Rail>();
        // Effect pools are done at this point. Rail templates go on only if the document has a
        // catalogue to compare them with.
        if (rail == nullptr || catalogues.empty())
            continue;
        const auto& records = catalogues.front()->railPrefabInfos();
        // A rail goes home by colour, not by the pool that lent it: ResetAndDeSpawn asks the
        // catalogue for the pool of its initial colour. A Red template in the RailBlue pool would
        // be lent as RailBlue and come back to RailRed, so RailBlue would lose a copy with each
        // loan.
        const int r = FirstRecordOf(records, rail->teamColor);
        if (r < 0) {
            context.Error(Cat("its rail template is ", ColorName(rail->teamColor),
                              ", which the RailPrefabsManager has no record for"));
        } else if (records[static_cast<size_t>(r)].railPoolType != p.poolType) {
            context.Error(Cat("its rail template is ", ColorName(rail->teamColor),
                              ", whose rails go back to pool ",
                              PoolName(records[static_cast<size_t>(r)].railPoolType),
                              ", but it comes from pool ", PoolName(p.poolType)));
        }
    }
}

void RailContentRules::CheckMaterials(const RailMaterialsManager& catalogue,
                                      FieldContext& context) {
    const auto& records = catalogue.railMaterialInfos();
    FieldContext::Scope list(context, "railMaterialInfos");
    // Grey is asked for here, unlike in kTeams, because RailScatter gives the rail Grey body
    // materials.
    constexpr TeamColor kAsked[] = {TeamColor::Blue, TeamColor::Red, TeamColor::Green,
                                    TeamColor::Grey};
    for (TeamColor color : kAsked) {
        const int i = FirstRecordOf(records, color);
        if (i < 0) {
            context.Error(Cat("no record for ", ColorName(color),
                              color == TeamColor::Grey ? " (a scattered rail turns Grey)" : ""));
            continue;
        }
        const auto& record = records[static_cast<size_t>(i)];
        FieldContext::Scope element(context, fields_detail::IndexSegment(static_cast<size_t>(i)));
        // An empty list fails, and so does one null among good entries: with two materials and the
        // second null, the flag drops to false on the second pass and stays there.
        bool usable = !record.materials.empty();
        for (const auto& m : record.materials)
            usable = usable && m != nullptr;
        if (!usable) {
            FieldContext::Scope field(context, "materials");
            context.Error(Cat("the ", ColorName(color),
                              " record needs at least one material, and no null ones"));
        }
        // Grey needs no trail material, since RailScatter recolours with changeLayer false, which
        // leaves the trails as they are.
        if (color != TeamColor::Grey && record.trailMaterial == nullptr) {
            FieldContext::Scope field(context, "trailMaterial");
            context.Error(Cat("the ", ColorName(color), " record needs a trail material"));
        }
    }
}

void RailContentRules::CheckPrefabs(const RailPrefabsManager& catalogue, FieldContext& context) {
    const auto& records = catalogue.railPrefabInfos();
    FieldContext::Scope list(context, "railPrefabInfos");
    for (TeamColor color : kTeams) {
        const int i = FirstRecordOf(records, color);
        if (i < 0) {
            context.Error(Cat("no record for ", ColorName(color)));
            continue;
        }
        const auto& record = records[static_cast<size_t>(i)];
        FieldContext::Scope element(context, fields_detail::IndexSegment(static_cast<size_t>(i)));
        // Both pool types of a record go through the same check, each paired with the field name
        // under which its error is reported.
        for (const auto& [type, field] :
             {std::pair{record.railPoolType, "railPoolType"},
              std::pair{record.gatherParticleType, "gatherParticleType"}}) {
            const std::string problem = PoolProblem(context, type);
            if (!problem.empty()) {
                FieldContext::Scope scope(context, field);
                context.Error(
                    Cat(ColorName(color), " rails use pool ", PoolName(type), ", but ", problem));
            }
        }
    }
}

void RailContentRules::CheckSpawnerColor(TeamColor color, FieldContext& context) {
    // A prefab is not checked, because the catalogue and the pools may come from the scene it is
    // placed in.
    if (!context.isSceneDocument())
        return;
    FieldContext::Scope field(context, "railColorToSpawn");
    const auto catalogues = InDocument<RailPrefabsManager>(context);
    // Catalogue, record and pool are checked in that order, each step needing the one before. The
    // check stops at the first gap, so one cause gives one error.
    if (catalogues.empty()) {
        context.Error("a rail spot asks a RailPrefabsManager for its pool, but the scene has none");
        return;
    }
    const auto& records = catalogues.front()->railPrefabInfos();
    const int i = FirstRecordOf(records, color);
    if (i < 0) {
        context.Error(Cat("the RailPrefabsManager has no record for ", ColorName(color)));
        return;
    }
    const Pools::Types type = records[static_cast<size_t>(i)].railPoolType;
    const std::string problem = PoolProblem(context, type);
    if (!problem.empty()) {
        context.Error(
            Cat(ColorName(color), " rails come from pool ", PoolName(type), ", but ", problem));
    }
}

void RailContentRules::CheckSpawnerPhase(const SceneObject& spot, TeamColor color, int phase,
                                         FieldContext& context) {
    // Inactive spots, and inactive tracks below, take no part, so content that is switched off
    // raises no error.
    if (!context.isSceneDocument() || !spot.activeInHierarchy())
        return;
    size_t phases = 0;
    // Kept apart from the phase count, because a colour with no active track passes, while a track
    // with zero phases must fail for every spot.
    bool track = false;
    for (const SplineCoupleHandler* t : InDocument<SplineCoupleHandler>(context)) {
        if (t->teamColor != color || !t->sceneObject().activeInHierarchy())
            continue;
        track = true;
        // If a colour has several tracks, the one with most phases counts: with 2 and 4 phases,
        // phase 4 passes and phase 5 is an error.
        phases = std::max(phases, t->phaseSplines.size());
    }
    // Phases count from 1. Zero needs the first test, because 0 is never greater than the number
    // of phases.
    if (track && (phase < 1 || static_cast<size_t>(phase) > phases)) {
        context.Error(Cat("phase ", phase, " is not a phase of the ", ColorName(color),
                          " track, which has ", phases, ": the spot's rails would never be laid"));
    }
}

void RailContentRules::CheckGrid(const RailSpawnerSpawner& grid, FieldContext& context) {
    const SceneObject* spot = grid.railSpawnerPrefab.get();
    if (spot == nullptr)
        return;  // a missing reference is reported by the reader
    FieldContext::Scope field(context, "railSpawnerPrefab");
    const RailSpawner* spawner = spot->GetComponent<RailSpawner>();
    if (spawner == nullptr) {
        context.Error(Cat("the spot template '", spot->name(), "' has no RailSpawner"));
        return;
    }
    CheckSpawnerColor(spawner->railColorToSpawn(), context);
    // Opened after the colour check, which adds its own field name, so that colour errors do not
    // carry phaseNo. CheckSpawnerPhase adds no field itself and relies on its caller for it.
    FieldContext::Scope phase(context, "phaseNo");
    // The grid's object is passed instead of the template, so whether the spots count as active is
    // judged by the grid that stands in the scene.
    CheckSpawnerPhase(grid.sceneObject(), spawner->railColorToSpawn(), spawner->phaseNo, context);
}
