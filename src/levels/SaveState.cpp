/*
 * Lays first-run values over a record, leaving its progress lists alone.
 */
#include "levels/SaveState.h"

void SaveState::LoadPreCreatedSaveState() {
    isTutorialShown = false;
    isFirstPlay = true;
    isHapticOn = true;
    isSoundsOn = true;
    lastRandomLevelID = -1;
    levelCounter = 1;
}
