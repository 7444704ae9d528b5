/*
 * Plays a relative move of one unit up over 0.5 s through a component and checks the resulting
 * tween and position. A helper adds the component with its fields set, and frames of 0.25 s then
 * carry the move half way each. The cases cover pausing and restarting, starting by hand,
 * destroying the component, and copying its object.
 */
#include <gtest/gtest.h>

#include "platform/TweenFixture.h"
#include "platform/tween/TweenAnimation.h"

namespace {
using TweenAnimationTest = TweenFixture;

TweenAnimation& Pulse(SceneObject& o, bool autoPlay) {
    TweenAnimation& a = o.AddComponent<TweenAnimation>();
    a.kind = TweenAnimation::Kind::MoveLocal;
    a.endValue = {0, 1, 0};
    a.relative = true;
    a.duration = 0.5f;
    a.ease = Ease::Linear;
    a.autoPlay = autoPlay;
    return a;
}

TEST_F(TweenAnimationTest, PlaysWhenFirstRunPausesAndRestartsFromItsBeginning) {
    box->SetLocalPosition({0, 2, 0});
    TweenAnimation& a = Pulse(*box, true);
    Frames(2);  // first run (progress 0), then 0.25 s
    ExpectNear(box->localPosition(), {0, 2.5f, 0});
    a.Pause();
    Frames(3);
    ExpectNear(box->localPosition(), {0, 2.5f, 0});
    a.Play();
    Frames(1);
    EXPECT_EQ(box->localPosition(), Vec3(0, 3, 0));
    EXPECT_TRUE(a.tween().IsComplete());
    a.Restart();  // relative tweens replay the same motion, not one more step
    EXPECT_EQ(box->localPosition(), Vec3(0, 2, 0));
    Frames(2);
    EXPECT_EQ(box->localPosition(), Vec3(0, 3, 0));
}

TEST_F(TweenAnimationTest, WaitsForPlayWithoutAutoPlayAndStopsWithItsComponent) {
    TweenAnimation& a = Pulse(*box, false);
    Frames(3);
    EXPECT_EQ(box->localPosition(), Vec3::zero());
    a.Play();
    Frames(1);
    // The handle is kept by value because the component is gone after Destroy; the one frame
    // played leaves the box at y 0.5.
    const Tween t = a.tween();
    EXPECT_TRUE(t.IsActive());
    Destroy(&a);
    Frames(3);
    EXPECT_FALSE(t.IsActive());
    ExpectNear(box->localPosition(), {0, 0.5f, 0});
}

TEST_F(TweenAnimationTest, ACopyGetsATweenOfItsOwn) {
    TweenAnimation& a = Pulse(*box, true);
    Frames(1);
    SceneObject& copy = Instantiate(*box);
    TweenAnimation* b = copy.GetComponent<TweenAnimation>();
    ASSERT_NE(b, nullptr);
    // The copy's tween becomes active only once the copy has had a frame.
    EXPECT_FALSE(b->tween().IsActive());
    Frames(1);
    EXPECT_TRUE(b->tween().IsActive());
    EXPECT_FALSE(a.tween() == b->tween());
}
}  // namespace
