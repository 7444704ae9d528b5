/*
 * Runs sequences of tweens, intervals and callbacks frame by frame and compares positions,
 * callback order and state with the timeline. A sequence is filled first and then driven by the
 * frames; once it has started it takes no more items, and a tween inside it cannot be killed on
 * its own. The cases go from one ease over the whole timeline through loops to killing,
 * completing, losing the target and refused changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/TweenFixture.h"

namespace {
using TweenSequenceTest = TweenFixture;

TEST_F(TweenSequenceTest, OneEaseOverTheWholeSequenceWarpsItsTimeline) {
    // Two linear halves (x 0→1, then 1→2) under one in-quad ease: at 0.5 s the timeline is at
    // 0.25 s (middle of the first half), at 0.75 s at 0.5625 s (an eighth into the second).
    int completed = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::MoveLocal(*box, {1, 0, 0}, 0.5f))
        .Append(Tween::MoveLocal(*box, {2, 0, 0}, 0.5f))
        .SetEase(Ease::InQuad)
        .OnComplete([&] { ++completed; });
    Frames(2);
    EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(box->localPosition().x, 1.125f, 1e-5f);
    Frames(1);
    EXPECT_EQ(box->localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, ItemsRunAtTheirPlacesOnTheTimeline) {
    std::vector<std::string> events;
    const auto note = [&](const char* what) {
        events.push_back(std::string(what) + "@" + std::to_string(Time::frameCount()));
    };
    SceneObject& other = SceneObject::Create("Other");
    Sequence s = Sequence::Create();
    // Places on the timeline: move from 0 to 0.5 s, scale joined at 0 and ending at 0.25 s, call
    // at 0.5 s, then the interval up to 1 s. The inserted delay ends at 0.25 + 0.5 = 0.75 s,
    // inside that, so the duration stays 1 s.
    s.Append(Tween::MoveLocal(*box, {1, 0, 0}, 0.5f).OnComplete([&] { note("move"); }))
        .Join(Tween::Scale(other, 3.0f, 0.25f).OnComplete([&] { note("scale"); }))
        .AppendCallback([&] { note("call"); })
        .AppendInterval(0.5f)
        .Insert(0.25f, Tween::DelayedCall(0.5f, [&] { note("delayed"); }))
        .InsertCallback(0.0f, [&] { note("first"); })
        .OnComplete([&] { note("done"); });
    const int start = Time::frameCount();
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    Frames(4);
    const auto at = [&](const char* what, int frames) {
        return std::string(what) + "@" + std::to_string(start + frames);
    };
    // Items due in the same frame run in the order they were added.
    EXPECT_EQ(events, (std::vector<std::string>{at("scale", 1), at("first", 1), at("move", 2),
                                                at("call", 2), at("delayed", 3), at("done", 4)}));
    EXPECT_EQ(other.localScale(), Vec3(3, 3, 3));
}

TEST_F(TweenSequenceTest, LaterItemsTakeTheirStartValueWhenReached) {
    // Out and back, forever, each loop from the start (a back-and-forth mover).
    Sequence s = Sequence::Create();
    s.Append(Tween::MoveLocal(*box, {2, 0, 0}, 0.5f))
        .Append(Tween::MoveLocal(*box, {0, 0, 0}, 0.5f))
        .SetLoops(-1);
    // 0.75 s is half way through the second move. The box is at x 1 only because that move started
    // from 2; a start value read when the tween was created, 0, would give 0.
    Frames(3);
    ExpectNear(box->localPosition(), {1, 0, 0});
    Frames(4 * 10);
    ExpectNear(box->localPosition(), {1, 0, 0});
    EXPECT_TRUE(s.IsActive());
}

TEST_F(TweenSequenceTest, AnItemAheadOfThePlayheadLeavesTheValueToTheItemUnderIt) {
    // A pulse (up, then down, on the same scale) looped from the start and sampled every 0.05 s:
    // in every cycle the first half rises and the second falls, also right after each restart.
    Sequence s = Sequence::Create();
    s.Append(Tween::Scale(*box, 2.0f, 0.25f).SetEase(Ease::Linear))
        .Append(Tween::Scale(*box, 1.0f, 0.25f).SetEase(Ease::Linear))
        .SetLoops(-1);
    for (int step = 1; step <= 40; ++step) {
        engine->RunFrames(1, 0.05);
        const float t = std::fmod(step * 0.05f + 1e-4f, 0.5f);
        // Step 3 is at 0.15 s and rising, which gives 1.6; step 7 is at 0.35 s and falling, also
        // 1.6. The offset added to the time moves the expected value by about 0.0004, within the
        // tolerance of 0.001.
        const float expected = t <= 0.25f ? 1.0f + t / 0.25f : 2.0f - (t - 0.25f) / 0.25f;
        ASSERT_NEAR(box->localScale().x, expected, 1e-3f) << "at " << step * 0.05f << " s";
    }
}

TEST_F(TweenSequenceTest, RestartLoopsReplayCallbacksAndYoyoLoopsPlayBackwards) {
    struct Case {
        LoopType type;
        int calls;
        float x;
    };
    // The callback at time 0 runs at the start of each restart loop, so twice; the backward yoyo
    // loop does not run it, so once.
    for (const Case& c : {Case{LoopType::Restart, 2, 1.0f}, Case{LoopType::Yoyo, 1, 0.0f}}) {
        box->SetLocalPosition(Vec3::zero());
        int calls = 0;
        Sequence s = Sequence::Create();
        s.AppendCallback([&] { ++calls; })
            .Append(Tween::MoveLocal(*box, {1, 0, 0}, 0.5f))
            .SetLoops(2, c.type);
        // After 0.75 s both kinds are at 0.5, one on the way up again and the other on the way
        // back; only the fourth frame tells them apart, with x 1 or 0.
        Frames(3);
        EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-5f);
        Frames(1);
        EXPECT_EQ(calls, c.calls);
        EXPECT_NEAR(box->localPosition().x, c.x, 1e-5f);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenSequenceTest, KillingASequenceStopsItsTweensAndCompletingRunsEverythingLeft) {
    std::vector<std::string> events;
    Sequence s = Sequence::Create();
    Tween inner = Tween::MoveLocal(*box, {1, 0, 0}, 1.0f);
    s.Append(inner).AppendCallback([&] { events.push_back("call"); }).OnComplete([&] {
        events.push_back("done");
    });
    EXPECT_TRUE(inner.IsNested());
    Frames(1);
    {
        LogCapture log;
        inner.Kill();  // a nested tween answers to its sequence
        EXPECT_TRUE(
            log.Contains("Tween kill ignored: the tween is inside a sequence (kill the sequence)"));
    }
    // A kill with true completes first: the box jumps from a quarter of the way to x 1, and the
    // callback and then the completion run.
    s.Kill(true);
    EXPECT_EQ(box->localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"call", "done"}));
    EXPECT_FALSE(inner.IsActive());

    Sequence t = Sequence::Create();
    t.Append(Tween::MoveLocal(*box, {0, 0, 0}, 1.0f)).OnComplete([&] { events.push_back("no"); });
    Frames(2);
    // A plain kill leaves the box where two frames brought it, from 1 to 0.5, and runs no
    // completion, so the event count stays 2.
    t.Kill();
    Frames(4);
    ExpectNear(box->localPosition(), {0.5f, 0, 0});
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenSequenceTest, ASequenceTakesTheTargetOfItsFirstObjectTween) {
    int landed = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::JumpLocal(*box, {1, 0, 0}, 1.0f, 1, 0.5f))
        .Join(Tween::RotateLocal(*box, {0, 0, 0}, 0.5f))
        .SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1))
        .OnComplete([&] { ++landed; });
    Frames(1);
    // No target was set on the sequence itself, so it can end with the box only through the target
    // taken from its tweens.
    Destroy(box);
    Frames(4);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(landed, 0);
}

TEST_F(TweenSequenceTest, AStartedSequenceOrTweenCannotBeChanged) {
    Sequence s = Sequence::Create();
    s.AppendInterval(2.0f);
    Tween late = Tween::MoveLocal(*box, {1, 0, 0}, 1.0f);
    Frames(1);
    LogCapture log;
    s.Append(Tween::DelayedCall(1.0f, [] {}));
    EXPECT_TRUE(log.Contains("Sequence change ignored: the sequence has already started"));
    Sequence fresh = Sequence::Create();
    fresh.Append(late);
    EXPECT_TRUE(
        log.Contains("Sequence change ignored: only a tween that has not run can join a sequence"));
    EXPECT_FALSE(late.IsNested());
    // fresh has not started, so this refusal is due to the item being a sequence.
    fresh.Append(Sequence::Create());
    EXPECT_TRUE(log.Contains("Sequence change ignored: a sequence cannot hold another sequence"));
}
}  // namespace
