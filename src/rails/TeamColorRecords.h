#pragma once
// Catalogue records keyed by team colour: the first record of a colour is the one that counts,
// so a later duplicate is never reached.

#include <vector>

#include "game/TeamColor.h"

// Index of the first record whose `teamColor` is `color`, or -1.
template <class Record>
int FirstRecordOf(const std::vector<Record>& records, TeamColor color) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].teamColor == color)
            return static_cast<int>(i);
    }
    return -1;
}
