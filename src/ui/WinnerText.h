#pragma once
// Names the team that won on an end panel: when a cart reaches the finish, `label` reads
// `format` with "{team}" replaced by the winner's name ("Red"). A level lost without a winner
// (a fall off the ground) keeps the label's own text. Put it on an object that is active during
// the race: an end panel is inactive, and hears nothing, until it shows.
//
// Events: GameFinishedATeamWon (heard).

#include <string>

#include "game/TeamColor.h"
#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "platform/ui/Text.h"

class WinnerText : public Component {
    TL_COMPONENT(WinnerText)
public:
    Ref<Text> label;
    std::string format = "{team} got there first";

    TL_FIELDS(WinnerText, t) {
        t.Field("label", &WinnerText::label).Required();
        t.Field("format", &WinnerText::format);
    }

    // The label's text for this winner.
    std::string TextFor(TeamColor winner) const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void TeamWon(TeamColor winner);
};
