#pragma once
// One team of the race: its cart with what rides on it (the cart movement, the rail setter, the
// crew controller), its track and its two characters, the miner and the foot boy. It sits on the
// root of the team's yard and its parts are the components below it (and below its `members`,
// in a scene built by hand), found once, when the first of them asks (at level start). Gameplay
// reaches its own team's parts through it instead of searching the scene: a gatherer's cart,
// the cart's track, the computer crew's phase.
//
// The parts keep their own teamColor fields (content sets them); the team's colour is its cart's,
// and the content check refuses a team whose parts disagree, lack a part or hold one twice.
// A part that leaves the yard's hierarchy (a character jumping off its cart becomes a root
// object) keeps the team it found.

#include <vector>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Cart;
class CartAttachedPeopleController;
class CartMovement;
class CartRailSetter;
class RailGatherer;
class SplineCoupleHandler;

class Team : public Component {
    TL_COMPONENT(Team)
    // --- designer-set
    // Objects whose subtrees belong to the team besides the Team's own: a scene built by hand
    // names its track, cart and characters here instead of putting them below one root (a yard
    // prefab leaves it empty).
    std::vector<Ref<SceneObject>> members;

    TL_FIELDS(Team, t) { t.Field("members", &Team::members); }

    // The team of `part`: the Team on its object or the nearest ancestor, else the Team that
    // names an object at or above it as a member; its parts found (the accessors below read
    // them, so reach a team through here). Null for a component outside every team (a display
    // cart, a stand-in character).
    static Team* Of(const Component& part);
    // The same for content checks, among the teams of the document being checked (nothing is
    // found or cached).
    static const Team* InDocument(const Component& part, const FieldContext& context);

    // --- the team
    // Its cart's colour (None without a cart).
    TeamColor teamColor() const;
    bool isPlayerTeam() const { return IsPlayerTeam(teamColor()); }

    // --- its parts; null where the yard lacks one
    Cart* cart() const { return _cart.get(); }
    CartMovement* cartMovement() const { return _cartMovement.get(); }
    CartRailSetter* railSetter() const { return _railSetter.get(); }
    CartAttachedPeopleController* crew() const { return _crew.get(); }
    SplineCoupleHandler* track() const { return _track.get(); }
    RailGatherer* miner() const { return _miner.get(); }
    RailGatherer* footBoy() const { return _footBoy.get(); }

    // One cart (a racing one: movement, rail setter, crew beside it), running on the team's one
    // track; one miner and one foot boy; every part of the cart's colour; no other team of that
    // colour in the scene.
    void CheckContent(FieldContext& context) const;

private:
    void FindParts();
    // Whether `object` is one of the members or lies below one.
    bool HoldsAsMember(const SceneObject& object) const;

    bool _found = false;
    Ref<Cart> _cart;
    Ref<CartMovement> _cartMovement;
    Ref<CartRailSetter> _railSetter;
    Ref<CartAttachedPeopleController> _crew;
    Ref<SplineCoupleHandler> _track;
    Ref<RailGatherer> _miner;
    Ref<RailGatherer> _footBoy;
};
