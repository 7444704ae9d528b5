#pragma once
// The developer view of the object pools: how many copies each pool has made and how many are
// lent out, so a leak of pooled rails shows (a lent-out count that only grows, a pool that grows).
class SdlWindow;

// Under the --stats line of the window, one line per pool of the running level.
void AddPoolStatsOverlay(SdlWindow& window);
// After a headless run: the pools of the level it ended in, if it has any.
void PrintPoolStats();
