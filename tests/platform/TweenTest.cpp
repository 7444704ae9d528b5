/*
 * Exercises tweens and sequences by starting them, stepping frames and comparing the values and
 * callback counts that result. Four Frames steps make one second, so a linear one-second tween
 * stands at 0.25, 0.5, 0.75 and 1 after successive frames. Values underway are compared with a
 * tolerance, while landed values are mostly compared exactly, since a finished tween must sit on
 * its end and not merely near it. Callbacks capture test locals by reference, so a tween still
 * running must not outlive the scope that made it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/TweenFixture.h"

namespace {
using TweenTest = TweenFixture;

// Starts a one-second move in its frame step of frame 3.
struct Starter : Component {
    TL_COMPONENT(Starter)
    Tween tween;

protected:
    // The frame test keeps a finished tween from being started again in a later frame, and the
    // handle test keeps a running one from being replaced.
    void OnFrameStep() override {
        if (!tween.IsActive() && Time::frameCount() == 3) {
            tween = Tween::MoveLocal(sceneObject(), {1, 0, 0}, 1.0f);
        }
    }
};

// Lives on the object that gets destroyed, so it can serve both as a tween's target and as memory
// that a late callback would touch.
struct Owner : Component {
    TL_COMPONENT(Owner)
    int landed = 0;
};

TEST_F(TweenTest, MoveReachesItsEndExactlyAfterItsDurationAndCallsBackOnce) {
    int completed = 0;
    int updates = 0;
    Tween t = Tween::MoveLocal(*box, {4, 0, 0}, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completed;
    });
    Frames(2);
    ExpectNear(box->localPosition(), {2, 0, 0});
    EXPECT_TRUE(t.IsActive());
    Frames(2);
    // Compared exactly: the last step has to write the end value itself, not an interpolation that
    // comes close.
    EXPECT_EQ(box->localPosition(), Vec3(4, 0, 0));
    EXPECT_EQ(completed, 1);
    // One update per frame, and the landing frame counts as one of the four.
    EXPECT_EQ(updates, 4);
    EXPECT_FALSE(t.IsActive());
    // Frames past the end show that completion is not reported a second time.
    Frames(3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenFirstRunsAfterItsDelay) {
    Tween::MoveLocal(*box, {10, 0, 0}, 1.0f).SetDelay(0.5f);
    box->SetLocalPosition({6, 0, 0});  // moved before the tween starts
    Frames(2);
    ExpectNear(box->localPosition(), {6, 0, 0});
    // The first two frames used up the 0.5 s delay. Half of the move from 6 to 10 gives 8; a start
    // value read at creation, when x was 0, would give 5.
    Frames(2);
    ExpectNear(box->localPosition(), {8, 0, 0});
}

TEST_F(TweenTest, TweenStartedInsideAFrameTakesItsFullDuration) {
    // Created during frame steps, then advanced in the same frame's tween phase: that frame
    // counts as progress 0, like a routine's wait.
    box->AddComponent<Starter>();
    Frames(2);  // frames 2 and 3
    EXPECT_EQ(box->localPosition(), Vec3(0, 0, 0));
    // Frame 3 added no progress, so frames 4 to 6 bring 3 × 0.25 = 0.75. Had the creation frame
    // counted, the box would already be at 1.
    Frames(3);
    ExpectNear(box->localPosition(), {0.75f, 0, 0});
    Frames(1);
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, JumpFollowsOneParabolaPerHopAndLandsOnItsEnd) {
    // With two jumps, a fraction of 0.25 is u = 0.5 within the first hop: 4·2·0.5·0.5 = 2 above
    // the line point (1,0,2). At 0.5 the box touches the line between the hops, so y is 0.
    struct Case {
        int jumps;
        float fraction;
        Vec3 expected;
    };
    // From (0,0,0) to (4,0,8), power 2, over 1 s: the straight line plus 4·p·u·(1-u) per hop.
    const Case cases[] = {
        {1, 0.25f, {1, 1.5f, 2}}, {1, 0.5f, {2, 2, 4}}, {1, 1.0f, {4, 0, 8}},
        {2, 0.25f, {1, 2, 2}},    {2, 0.5f, {2, 0, 4}}, {2, 0.75f, {3, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jumps << " jumps at " << c.fraction);
        // The end is absolute, so the box must go back to the origin for the expected points to
        // hold in the next case.
        box->SetLocalPosition(Vec3::zero());
        int landed = 0;
        Tween::JumpLocal(*box, {4, 0, 8}, 2.0f, c.jumps, 1.0f).OnComplete([&] { ++landed; });
        // Turns the fraction into frames, with the added half rounding to the nearest: 0.75 gives
        // 3.5, cut to 3.
        Frames(static_cast<int>(c.fraction * 4.0f + 0.5f));
        ExpectNear(box->localPosition(), c.expected);
        EXPECT_EQ(landed, c.fraction == 1.0f ? 1 : 0);
        // An unfinished jump would go on moving the box during the next case, and its callback
        // refers to this iteration's landed.
        Tween::KillAll(*box);
    }
}

TEST_F(TweenTest, WorldJumpArcsAlongWorldUpInsideARotatedParent) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 0, 90});  // the parent's up points along world -x
    // With false the box keeps its local position, so it starts at the parent's world position
    // (10,0,0).
    box->SetParent(&parent, false);
    Tween::Jump(*box, {10, 0, 4}, 3.0f, 1, 1.0f);
    // Halfway, z is 2 and the height is 4·3·0.5·0.5 = 3 along world y. An arc along the parent's
    // up would have changed x instead.
    Frames(2);
    ExpectNear(box->position(), {10, 3, 2});
    Frames(2);
    ExpectNear(box->position(), {10, 0, 4});
}

TEST_F(TweenTest, LoopsEndWhereTheirTypeAndCountSay) {
    // An even number of yoyo cycles ends back at the start, an odd number at the far end. Restart
    // begins again from the same start value, so two cycles end at 1.1 and do not add up to 1.2.
    struct Case {
        int loops;
        LoopType type;
        float endScale;
    };
    // Relative +0.1 over 0.25 s per cycle, out-sine, as the empty-cart label pulse.
    const Case cases[] = {
        {4, LoopType::Yoyo, 1.0f},
        {3, LoopType::Yoyo, 1.1f},
        {2, LoopType::Restart, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        box->SetLocalScale(Vec3::one());
        int completed = 0;
        Tween::Scale(*box, {0.1f, 0.1f, 0.1f}, 0.25f)
            .SetRelative()
            .SetLoops(c.loops, c.type)
            .SetEase(Ease::OutSine)
            .OnComplete([&] { ++completed; });
        // One frame is exactly one 0.25 s cycle, so a yoyo is at its turning point here.
        Frames(1);
        if (c.type == LoopType::Yoyo)
            ExpectNear(box->localScale(), {1.1f, 1.1f, 1.1f});
        // The remaining cycles take one frame apiece, which makes c.loops frames in total.
        Frames(c.loops - 1);
        ExpectNear(box->localScale(), {c.endScale, c.endScale, c.endScale});
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoPlaysTheReturnAsTheForwardRunBackwards) {
    Tween::MoveLocal(*box, {1, 0, 0}, 1.0f).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    // InQuad at 0.75 is 0.75² = 0.5625. Easing the return as a run of its own would give 1 - 0.25²
    // = 0.9375.
    Frames(5);  // 0.25 s into the return: the value of 0.75 s going out
    EXPECT_NEAR(box->localPosition().x, 0.5625f, 1e-5f);
}

TEST_F(TweenTest, InfiniteLoopsKeepRunningAndCompleteAtTheEndOfTheCurrentCycle) {
    int completed = 0;
    Tween t =
        Tween::MoveLocal(*box, {1, 0, 0}, 1.0f).SetLoops(-1, LoopType::Restart).OnComplete([&] {
            ++completed;
        });
    // 102 frames are 25 whole cycles and half of the next, which puts x at 0.5.
    Frames(4 * 25 + 2);
    EXPECT_TRUE(t.IsActive());
    EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-4f);
    // An endless tween has no last cycle to jump to, so completing it settles on the end of the
    // one in progress.
    t.Complete();
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCallbacksAndKillWithCompleteEndsAndCallsBack) {
    int completed = 0;
    Tween t = Tween::MoveLocal(*box, {4, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Frames(1);
    t.Kill();
    Frames(4);
    // The box stays where the single frame left it, at 4 × 0.25 = 1; a kill neither rewinds nor
    // finishes the move.
    ExpectNear(box->localPosition(), {1, 0, 0});
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());

    Tween u = Tween::MoveLocal(*box, {8, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Frames(1);
    // Passing true jumps to the end value and runs OnComplete before the tween goes away.
    u.Kill(true);
    EXPECT_EQ(box->localPosition(), Vec3(8, 0, 0));
    EXPECT_EQ(completed, 1);
    u.Kill(true);  // inert now
    u.Complete();
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, AStaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
    // A call with no delay is over after one frame, which leaves its slot free for the next tween
    // while this handle still refers to it.
    Tween old = Tween::DelayedCall(0.0f, [] {});
    Frames(1);
    bool fired = false;
    Tween fresh = Tween::DelayedCall(1.0f, [&] { fired = true; });
    // Neither call may have an effect: if one got through to fresh, fired would still be false
    // after its second has passed.
    old.Kill();
    old.Pause();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    Frames(4);
    EXPECT_TRUE(fired);
}

TEST_F(TweenTest, DelayedCallsRunOnGameTimeOrRealTime) {
    Time::SetTimeScale(0.0f);
    bool real = false;
    bool game = false;
    // The last argument selects real time, so this call comes due after four frames even though
    // game time stands still.
    Tween::DelayedCall(
        1.0f, [&] { real = true; }, true);
    Tween::DelayedCall(1.0f, [&] { game = true; });
    Frames(3);
    EXPECT_FALSE(real);
    Frames(1);
    EXPECT_TRUE(real);
    Frames(20);
    EXPECT_FALSE(game);
    // At half speed a frame adds 0.125 s of game time: seven frames give 0.875 s and the eighth
    // reaches 1 s. The 24 frames at scale zero added nothing.
    Time::SetTimeScale(0.5f);
    Frames(7);
    EXPECT_FALSE(game);
    Frames(1);
    EXPECT_TRUE(game);
}

TEST_F(TweenTest, RotationTurnsTheShortestWay) {
    box->SetLocalEulerAngles({0, 350, 0});
    // From 350 to 10 degrees the short way is 20 degrees through zero, so the halfway point is the
    // identity. Interpolating the angles as plain numbers would pass through 180.
    Tween::RotateLocal(*box, {0, 10, 0}, 1.0f);
    Frames(2);
    EXPECT_LT(Quat::Angle(box->localRotation(), Quat::identity()), 0.01f);
    Frames(2);
    EXPECT_LT(Quat::Angle(box->localRotation(), Quat::Euler(0, 10, 0)), 0.01f);
}

TEST_F(TweenTest, WorldRotationEndsAtTheWorldRotationInsideATurnedParent) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.SetLocalEulerAngles({0, 90, 0});
    box->SetParent(&parent, false);
    // The target must be converted to the parent's space: local -45 under a parent at 90 gives
    // world 45. Used as a local angle, 45 would end at world 135.
    Tween::Rotate(*box, {0, 45, 0}, 0.5f);
    Frames(2);
    EXPECT_LT(Quat::Angle(box->rotation(), Quat::Euler(0, 45, 0)), 0.01f);
}

TEST_F(TweenTest, PunchShakesAroundRestAndEndsThere) {
    struct Case {
        float elasticity;
        bool swingsBack;
    };
    for (const Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.elasticity);
        box->SetLocalScale(Vec3::one());
        // Both seeds lie outside the range that the checks expect, so the first update replaces
        // them.
        float highest = 0.0f;
        float lowest = 10.0f;
        Tween::PunchScale(*box, {1, 1, 1}, 1.0f, 2, c.elasticity).OnUpdate([&] {
            highest = std::max(highest, box->localScale().x);
            lowest = std::min(lowest, box->localScale().x);
        });
        // A hundred steps of 0.01 s cover the whole second finely enough to catch the peaks, which
        // quarter-second frames could miss.
        engine->RunFrames(100, 0.01);
        EXPECT_GT(highest, 1.7f);
        EXPECT_EQ(lowest < 0.9f, c.swingsBack);
        // The allowed dip below rest scales with elasticity: with 0 the scale may not go under 1,
        // with 1 it may go down to about 0.
        EXPECT_GE(lowest, 1.0f - c.elasticity - 1e-4f);
        EXPECT_EQ(box->localScale(), Vec3::one());
    }
}

TEST_F(TweenTest, AccessorTweensDriveGettersAndSetters) {
    Vec2 anchored{10, 20};
    Color label{1, 0.5f, 0, 1};
    std::vector<int> counted;
    Tween::To([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2(10, 320), 1.0f);
    Tween::Fade([&] { return label; }, [&](Color c) { label = c; }, 0.0f, 1.0f);
    // The value rises by 2 per frame and is delivered after the step, so the list begins at 2 and
    // holds no entry for the start value 0.
    Tween::Value(0.0f, 8.0f, 1.0f, [&](float v) { counted.push_back(static_cast<int>(v)); });
    Frames(2);
    label.r = 0.25f;  // set elsewhere while fading: only the alpha is the fade's
    // The fade has to fetch the colour again before it writes alpha; a colour stored at the start
    // would put red back to 1.
    Frames(2);
    EXPECT_EQ(anchored, Vec2(10, 320));
    EXPECT_EQ(label, Color(0.25f, 0.5f, 0, 0));
    EXPECT_EQ(counted, (std::vector<int>{2, 4, 6, 8}));
}

TEST_F(TweenTest, DefaultEaseAppliesToTweensCreatedAfterItIsSet) {
    Tween::SetDefaultEase(Ease::OutQuad);
    EXPECT_EQ(Tween::defaultEase(), Ease::OutQuad);
    float v = 0.0f;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; });
    Frames(2);
    // OutQuad at half time is 1 - 0.5² = 0.75, where a linear tween would give 0.5.
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(TweenTest, EaseCurveShapesTheTween) {
    // Keys over 0..2 are read over their whole range.
    const AnimationCurve curve({{0, 0, 0, 0}, {2, 1, 0, 0}});
    Tween::MoveLocal(*box, {1, 0, 0}, 1.0f).SetEase(curve);
    Frames(1);
    // Progress 0.25 maps to key time 0.5 of 0..2. With flat tangents that is 3·0.25² - 2·0.25³ =
    // 0.15625.
    EXPECT_NEAR(box->localPosition().x, curve.Evaluate(0.5f), 1e-5f);
    EXPECT_NEAR(box->localPosition().x, 0.15625f, 1e-5f);
}

TEST_F(TweenTest, PauseHoldsATweenUntilPlay) {
    Tween t = Tween::MoveLocal(*box, {1, 0, 0}, 1.0f);
    Frames(1);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Frames(4);
    ExpectNear(box->localPosition(), {0.25f, 0, 0});
    t.Play();
    // Time spent paused is not made up: the tween goes on from 0.25, so one more frame gives 0.5.
    Frames(1);
    ExpectNear(box->localPosition(), {0.5f, 0, 0});
}

TEST_F(TweenTest, AKeptTweenCanBeRestartedAfterItEnds) {
    int completed = 0;
    Tween t =
        Tween::MoveLocal(*box, {1, 0, 0}, 0.5f).SetAutoKill(false).OnComplete([&] { ++completed; });
    // Two frames finish the half-second move. The third shows that the kept tween stays active
    // while complete, instead of being released.
    Frames(3);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    // Restarting puts the box back at its start at once, before another frame runs.
    t.Restart();
    EXPECT_EQ(box->localPosition(), Vec3(0, 0, 0));
    Frames(2);
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(completed, 2);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillAllOfATargetReachesOnlyItsTweens) {
    SceneObject& other = SceneObject::Create("Other");
    int completed = 0;
    Tween::MoveLocal(*box, {1, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Tween::Scale(*box, 2.0f, 1.0f);
    // A delayed call moves no object, so it belongs to the box only through SetTarget.
    Tween::DelayedCall(1.0f, [&] { ++completed; }).SetTarget(*box);
    Tween keep = Tween::MoveLocal(other, {1, 0, 0}, 1.0f);
    // The count covers the move, the scale and the delayed call. Just two of them carry a
    // completion callback, hence completed is 2.
    EXPECT_EQ(Tween::CompleteAll(*box), 3);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(box->localScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(Tween::KillAll(*box), 0);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopWithoutCallingBack) {
    Owner& owner = box->AddComponent<Owner>();
    SceneObject& other = SceneObject::Create("Other");
    Tween jump = Tween::JumpLocal(*box, {1, 0, 0}, 1.0f, 1, 1.0f).OnComplete([&owner] {
        ++owner.landed;  // would touch freed memory if it ran
    });
    // This tween moves other but is tied to owner, so destroying the box must end it although the
    // object it moves lives on.
    Tween linked = Tween::Move(other, {1, 0, 0}, 1.0f).SetTarget(owner).OnComplete([&owner] {
        ++owner.landed;
    });
    Frames(1);
    Destroy(box);
    Frames(8);
    EXPECT_FALSE(jump.IsActive());
    EXPECT_FALSE(linked.IsActive());
    // Only the frame before the destruction moved other, so it stays at 0.25.
    ExpectNear(other.localPosition(), {0.25f, 0, 0});
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensWhileTweensUpdate) {
    std::vector<std::string> order;
    Tween second;
    Tween victim = Tween::DelayedCall(0.5f, [&] { order.push_back("victim"); });
    // Comes due a frame before victim, so the kill happens from inside the tween update, as does
    // the start of second.
    Tween::DelayedCall(0.25f, [&] {
        order.push_back("first");
        victim.Kill();
        second =
            Tween::MoveLocal(*box, {1, 0, 0}, 0.5f).OnComplete([&] { order.push_back("second"); });
    });
    Frames(4);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, ACallbackThatCompletesItsOwnTweenEndsItOnce) {
    int completed = 0;
    int updates = 0;
    // Declared before the tween is built because the callbacks use the handle by reference; the
    // assignment is done before a frame can run them.
    Tween t;
    t = Tween::MoveLocal(*box, {1, 0, 0}, 1.0f)
            .OnUpdate([&] {
                ++updates;
                t.Complete();
            })
            .OnComplete([&] {
                ++completed;
                // Already completing, so this must not call OnComplete again.
                t.Kill(true);
            });
    Frames(1);
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 2);  // the frame's update, then the final one
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CapacityExhaustionLogsAndKeepsEveryTweenRunning) {
    const int tweens = service().tweenCapacity();
    const int sequences = service().sequenceCapacity();
    LogCapture log;
    int completed = 0;
    // Counting up to and including the capacity starts one tween too many, which forces a single
    // growth.
    for (int i = 0; i <= tweens; ++i)
        Tween::DelayedCall(0.25f, [&] { ++completed; });
    for (int i = 0; i <= sequences; ++i)
        Sequence::Create().AppendCallback([&] { ++completed; });
    EXPECT_TRUE(log.Contains(fmt::format(
        "Tween capacity of {} tweens reached; raised to {} (set it with Tween::SetCapacity)",
        tweens, 2 * tweens)));
    EXPECT_TRUE(log.Contains(fmt::format(
        "Tween capacity of {} sequences reached; raised to {} (set it with Tween::SetCapacity)",
        sequences, 2 * sequences)));
    // One line for tweens and one for sequences: a pool reports its growth once, not for further
    // items.
    EXPECT_EQ(log.CountContaining("capacity"), 2);
    Frames(1);
    EXPECT_EQ(completed, tweens + sequences + 2);
}

TEST_F(TweenTest, SetCapacityAllocatesSlotsUpFrontAndNeverDropsLiveTweens) {
    Tween live = Tween::DelayedCall(1.0f, [] {});
    Tween::SetCapacity(500, 312);
    EXPECT_EQ(service().tweenCapacity(), 500);
    EXPECT_EQ(service().sequenceCapacity(), 312);
    // A request below the current capacity leaves it at 500.
    Tween::SetCapacity(10, 10);
    EXPECT_EQ(service().tweenCapacity(), 500);
    EXPECT_TRUE(live.IsActive());
}

TEST_F(TweenTest, SettingsAfterTheStartAreRefusedWithALogLine) {
    Tween t = Tween::MoveLocal(*box, {1, 0, 0}, 1.0f);
    Frames(1);
    LogCapture log;
    t.SetLoops(3);
    EXPECT_TRUE(log.Contains("Tween loops ignored: the tween has already started"));
    // With the original single cycle the tween ends at 1 s; had three loops been accepted, it
    // would still be active.
    Frames(3);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, WithoutTheServiceTweensAreInertAndSayWhy) {
    // The fixture's engine goes before the bare one is built, so the tween below finds no tween
    // service.
    engine.reset();
    Engine bare;
    bare.SetBuildList({{"Bare", [] { SceneObject::Create("Box"); }}});
    bare.LoadScene(0);
    bare.RunFrames(1);
    LogCapture log;
    bool fired = false;
    Tween t = Tween::DelayedCall(0.0f, [&] { fired = true; });
    // Two frames are more than a call with no delay needs, so fired staying false means that it
    // was dropped, not postponed.
    bare.RunFrames(2);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(fired);
    EXPECT_TRUE(log.Contains("Tweens are not installed (call InstallTweens); tween ignored"));
}
}  // namespace
