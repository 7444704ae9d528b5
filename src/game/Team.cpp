/*
 * Finds the parts of a team and checks that they fit together. Both jobs collect candidates
 * through Parts: FindParts keeps the first of each kind for play, while CheckContent looks at all
 * of them and reports what is missing, doubled or of the wrong colour. Play enters through Of,
 * which fills the cached parts on first use; content checks enter through InDocument, which leaves
 * the cache alone.
 */
#include "game/Team.h"

#include <string>
#include <vector>

#include "cart/Cart.h"
#include "cart/CartAttachedPeopleController.h"
#include "cart/CartMovement.h"
#include "cart/CartRailSetter.h"
#include "cart/SplineCoupleHandler.h"
#include "crew/RailGatherer.h"
#include "platform/PathFollower.h"
#include "platform/SplinePath.h"

namespace {

// What lies below a team's root and its members, inactive objects included: what the team is
// made of.
struct Parts {
    std::vector<Cart*> carts;
    std::vector<SplineCoupleHandler*> tracks;
    std::vector<RailGatherer*> miners;
    std::vector<RailGatherer*> footBoys;

    // A part below both the team's root and a member, or below two nested members, is collected
    // twice. Play does not notice, as it takes the front entry, but CheckContent then counts two
    // where the team has one.
    explicit Parts(const Team& team) {
        Add(team.sceneObject());
        for (const Ref<SceneObject>& member : team.members) {
            if (const SceneObject* object = member.get())
                Add(*object);
        }
    }

private:
    void Add(const SceneObject& root) {
        for (Cart* cart : root.GetComponentsInChildren<Cart>(true))
            carts.push_back(cart);
        for (SplineCoupleHandler* track : root.GetComponentsInChildren<SplineCoupleHandler>(true))
            tracks.push_back(track);
        // Miner and foot boy are the same component, told apart only by isFootBoy, so a wrong flag
        // shows up as one kind missing and the other doubled.
        for (RailGatherer* character : root.GetComponentsInChildren<RailGatherer>(true))
            (character->isFootBoy ? footBoys : miners).push_back(character);
    }
};

// "" when there is exactly one; otherwise what is wrong, naming the ones there are.
template <class T>
std::string OneOf(const std::vector<T*>& found, const char* one, const char* many) {
    // Two carts named A and B give: the team has 2 carts ("A", "B"): a team has one.
    if (found.size() == 1)
        return {};
    if (found.empty())
        return std::string("the team has no ") + one;
    std::string names;
    for (const T* part : found)
        names += (names.empty() ? "\"" : ", \"") + part->sceneObject().name() + "\"";
    return "the team has " + std::to_string(found.size()) + " " + many + " (" + names +
           "): a team has one";
}

}  // namespace

Team* Team::Of(const Component& part) {
    Team* team = part.GetComponentInParent<Team>(true);
    if (team == nullptr) {
        // A scene built by hand names the team's parts as members; a yard's parts never get
        // here. Once per part, when it first asks.
        for (Team* candidate : FindObjectsOfType<Team>(true)) {
            if (candidate->HoldsAsMember(part.sceneObject())) {
                team = candidate;
                break;
            }
        }
    }
    // The search waits for the first part that asks, and later calls reuse its result. The
    // accessors do not search themselves, so on a team not reached through here they return null.
    if (team != nullptr && !team->_found)
        team->FindParts();
    return team;
}

const Team* Team::InDocument(const Component& part, const FieldContext& context) {
    if (const Team* team = part.GetComponentInParent<Team>(true))
        return team;
    // Only the checked document's own roots are walked, where Of searches the running scene; a
    // match in some other loaded scene would say nothing about this content.
    for (const SceneObject* root : context.documentRoots()) {
        for (const Team* candidate : root->GetComponentsInChildren<Team>(true)) {
            if (candidate->HoldsAsMember(part.sceneObject()))
                return candidate;
        }
    }
    return nullptr;
}

bool Team::HoldsAsMember(const SceneObject& object) const {
    for (const Ref<SceneObject>& member : members) {
        const SceneObject* root = member.get();
        if (root != nullptr && object.IsChildOf(*root))
            return true;
    }
    return false;
}

void Team::FindParts() {
    // Set before the search and whatever it finds, so a team lacking parts is not searched again
    // on each call.
    _found = true;
    const Parts parts(*this);
    if (!parts.carts.empty()) {
        Cart* cart = parts.carts.front();
        _cart = cart;
        // These three are looked up on the cart's own object, not below it, and stay null when it
        // lacks them.
        _cartMovement = cart->GetComponent<CartMovement>();
        _railSetter = cart->GetComponent<CartRailSetter>();
        _crew = cart->GetComponent<CartAttachedPeopleController>();
    }
    if (!parts.tracks.empty())
        _track = parts.tracks.front();
    if (!parts.miners.empty())
        _miner = parts.miners.front();
    if (!parts.footBoys.empty())
        _footBoy = parts.footBoys.front();
}

TeamColor Team::teamColor() const {
    // Before FindParts has run there is no cart here and the colour is None. CheckContent
    // therefore takes the colour from the cart it collected itself.
    const Cart* cart = _cart.get();
    return cart != nullptr ? cart->teamColor : TeamColor::None;
}

void Team::CheckContent(FieldContext& context) const {
    const Parts parts(*this);
    for (size_t i = 0; i < members.size(); ++i) {
        const SceneObject* member = members[i].get();
        const Team* above = member != nullptr ? member->GetComponentInParent<Team>(true) : nullptr;
        // Passing this test also proves that member is not null, which the error below relies on.
        if (above == nullptr)
            continue;
        FieldContext::Scope field(context, "members");
        FieldContext::Scope item(context, fields_detail::IndexSegment(i));
        context.Error("\"" + member->name() + "\" stands below the Team of \"" +
                      above->sceneObject().name() + "\" already: a part belongs to one team");
    }
    for (const std::string& problem :
         {OneOf(parts.carts, "cart", "carts"),
          OneOf(parts.tracks, "track (a SplineCoupleHandler)", "tracks"),
          OneOf(parts.miners, "miner (a RailGatherer without isFootBoy)", "miners"),
          OneOf(parts.footBoys, "foot boy (a RailGatherer with isFootBoy)", "foot boys")}) {
        if (!problem.empty())
            context.Error(problem);
    }
    // The checks below compare everything with the one cart; with none or several there is no
    // colour to hold the others to, and the count has been reported already.
    if (parts.carts.size() != 1)
        return;
    const Cart& cart = *parts.carts.front();
    const TeamColor color = cart.teamColor;
    const std::string colorName(TeamColorName(color));

    // The cart drives along the team's own track.
    const PathFollower* follower = cart.GetComponent<PathFollower>();
    const SplinePath* path = follower != nullptr ? follower->spline.get() : nullptr;
    // Skipped unless there is exactly one track, so a missing or doubled track is not reported a
    // second time as a wrong path. The path passes when its nearest SplineCoupleHandler, at or
    // above it, is that track.
    if (parts.tracks.size() == 1 &&
        (path == nullptr ||
         path->sceneObject().GetComponentInParent<SplineCoupleHandler>(true) != parts.tracks.front()))
        context.Error("the cart \"" + cart.sceneObject().name() +
                      "\" must start on a path of the team's track \"" +
                      parts.tracks.front()->sceneObject().name() + "\"");
    if (cart.GetComponent<CartMovement>() == nullptr ||
        cart.GetComponent<CartRailSetter>() == nullptr ||
        cart.GetComponent<CartAttachedPeopleController>() == nullptr)
        context.Error("the team's cart \"" + cart.sceneObject().name() +
                      "\" needs its CartMovement (or CartMovementAI), CartRailSetter and "
                      "CartAttachedPeopleController");

    // Every part plays for the cart's colour.
    for (const SplineCoupleHandler* track : parts.tracks) {
        if (track->teamColor != color)
            context.Error("the track \"" + track->sceneObject().name() + "\" is " +
                          std::string(TeamColorName(track->teamColor)) + ", the team's cart " +
                          colorName);
    }
    for (const auto* list : {&parts.miners, &parts.footBoys}) {
        for (const RailGatherer* character : *list) {
            if (character->teamColor != color)
                context.Error("the character \"" + character->sceneObject().name() + "\" is " +
                              std::string(TeamColorName(character->teamColor)) +
                              ", the team's cart " + colorName);
        }
    }

    // One team a colour in a level: the second of a colour is the one refused.
    if (!context.isSceneDocument())
        return;
    for (const SceneObject* root : context.documentRoots()) {
        for (const Team* other : root->GetComponentsInChildren<Team>(true)) {
            // The walk stops at this team, so only teams earlier in the document can clash with
            // it. With two Red teams, A before B, the check of A ends at once without an error and
            // the check of B names A, which gives one error for the pair instead of two.
            if (other == this)
                return;
            const std::vector<Cart*> otherCarts = other->sceneObject().GetComponentsInChildren<Cart>(true);
            if (otherCarts.size() == 1 && otherCarts.front()->teamColor == color)
                context.Error("\"" + other->sceneObject().name() + "\" is the " + colorName +
                              " team already: a level has one team a colour");
        }
    }
}
