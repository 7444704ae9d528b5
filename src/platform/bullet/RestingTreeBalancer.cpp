// The fixed tree's rebalance (see RestingTreeBalancer.h).
#include "platform/bullet/RestingTreeBalancer.h"

void RestingTreeBalancer::Rebalance(btDbvtBroadphase& broadphase, long long step) {
    if (_added == 0 || step - _addedAt < kSettleSteps)
        return;
    btDbvt& fixed = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    // Worth it once the unbalanced part is a fair share of the tree; a spawner adding one
    // collider at a time rebalances every so often, not every time.
    if (_added * 8 < fixed.m_leaves)
        return;
    fixed.optimizeTopDown(kBottomUpLeaves);
    _added = 0;
}

int RestingTreeBalancer::Depth(const btDbvtBroadphase& broadphase) {
    const btDbvt& fixed = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    return fixed.m_root != nullptr ? btDbvt::maxdepth(fixed.m_root) : 0;
}
