// Starting and finishing tweens in a steady frame must not touch the heap; the test binary counts
// every allocation (tests/support/AllocationCounter.cpp).
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "platform/TweenFixture.h"

namespace {
using TweenAllocationTest = TweenFixture;

long Allocations() {
    return static_cast<long>(AllocationCounter::Snapshot().allocations);
}

struct Counter : Component {
    TL_COMPONENT(Counter)
    int landed = 0;
};

// One wave of what the game starts in a busy frame: jumps with completion callbacks, scale and
// rotation tweens, real-time delayed calls, accessor tweens and sequences with an authored ease.
void StartWave(SceneObject& box, Counter& counter, const AnimationCurve& curve, float& speed) {
    for (int i = 0; i < 40; ++i) {
        const Vec3 target(static_cast<float>(i), 1.0f, 2.0f);
        Tween::JumpLocal(box, target, 5.0f, 1, 0.5f).SetEase(curve).OnComplete([&counter, target] {
            counter.landed += target.x >= 0.0f ? 1 : 0;
        });
        Tween::Scale(box, Vec3::one(), 0.5f);
        Tween::RotateLocal(box, Vec3::zero(), 0.5f);
        Tween::DelayedCall(
            0.25f, [&counter] { ++counter.landed; }, true)
            .SetTarget(counter);
        Tween::To([&speed] { return speed; }, [&speed](float v) { speed = v; }, 3.0f, 0.5f);
    }
    for (int i = 0; i < 20; ++i) {
        Sequence::Create()
            .Append(Tween::JumpLocal(box, Vec3::zero(), 1.0f, 1, 0.25f))
            .Join(Tween::RotateLocal(box, Vec3::zero(), 0.25f))
            .AppendCallback([&counter] { ++counter.landed; })
            .SetEase(curve)
            .OnComplete([&counter] { ++counter.landed; });
    }
}

TEST_F(TweenAllocationTest, StartingAndFinishingTweensInASteadyFrameAllocatesNothing) {
    Tween::SetCapacity(500, 312);
    Counter& counter = box->AddComponent<Counter>();
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    float speed = 0.0f;
    // Warm up: the engine's own first frames and the sequences' item lists.
    for (int wave = 0; wave < 2; ++wave) {
        StartWave(*box, counter, curve, speed);
        Frames(3);
    }
    long before = Allocations();
    {
        int* volatile probe = new int(1);  // volatile: the compiler may not elide it
        delete probe;
    }
    ASSERT_GT(Allocations(), before) << "the counting operator new is not in use";
    before = Allocations();
    for (int wave = 0; wave < 10; ++wave) {
        StartWave(*box, counter, curve, speed);
        Frames(3);
    }
    EXPECT_EQ(Allocations() - before, 0);
    EXPECT_EQ(counter.landed, 12 * (40 + 40 + 20 + 20));
    EXPECT_EQ(service().activeTweenCount(), 0);
}
}  // namespace
