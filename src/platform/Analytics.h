#pragma once
// The analytics service. The game only initializes it (when the level manager and the game state
// controller first run); no events are sent, so nothing about the player leaves the device.

namespace Analytics {
// Safe to call more than once; each call logs "Analytics initialized".
void Initialize();
}  // namespace Analytics
