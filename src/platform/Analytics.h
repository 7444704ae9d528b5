#pragma once
// The analytics service. The game only initializes it, once, when it starts.

namespace Analytics {
void Initialize();
}  // namespace Analytics
