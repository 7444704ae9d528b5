#pragma once
// Developer shortcuts of a level, kept in the game: a key wins the level at once
// (LevelCompletedTest), fails it (the LevelFailed event, as a fall raises it), or makes a team's
// cart finish (GameFinishedATeamWon, as the track raises it: only while nobody has finished).
// A level ends once, so after the first shortcut the others do nothing until the next level.

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneGraph.h"

class GameDeveloperKeys : public Component {
    TL_COMPONENT(GameDeveloperKeys)

    // --- designer settings; None switches a shortcut off
    KeyCode levelCompletedTestKey = KeyCode::W;
    KeyCode levelFailedKey = KeyCode::L;
    KeyCode blueFinishesKey = KeyCode::B;
    KeyCode redFinishesKey = KeyCode::R;
    KeyCode greenFinishesKey = KeyCode::G;

    TL_FIELDS(GameDeveloperKeys, t) {
        t.Field("levelCompletedTestKey", &GameDeveloperKeys::levelCompletedTestKey);
        t.Field("levelFailedKey", &GameDeveloperKeys::levelFailedKey);
        t.Field("blueFinishesKey", &GameDeveloperKeys::blueFinishesKey);
        t.Field("redFinishesKey", &GameDeveloperKeys::redFinishesKey);
        t.Field("greenFinishesKey", &GameDeveloperKeys::greenFinishesKey);
    }

protected:
    void OnFrameStep() override;

private:
    bool _used = false;
};
