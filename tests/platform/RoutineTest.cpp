// Routines and clocks: waits in game and real time, time scale, stopping.
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestKit.h"
#include "platform/Random.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Its routines mark their progress with lines in the shared log, so a test can tell which waits
// have ended and in what order.
class Waiter : public Component {
    TL_COMPONENT(Waiter)
    std::vector<std::string>* log = nullptr;
    bool flag = false;
    int resumedAtFrame = -1;

    Routine GameSeconds(float s) {
        co_await WaitSeconds(s);
        resumedAtFrame = Time::frameCount();
        log->push_back("game");
    }
    Routine RealSeconds(float s) {
        co_await WaitRealSeconds(s);
        resumedAtFrame = Time::frameCount();
        log->push_back("real");
    }
    Routine Until() {
        // The lambda captures this, not a copy of flag, so a change the test makes later is seen
        // the next time the condition is tested.
        co_await WaitUntil{[this] { return flag; }};
        log->push_back("until");
    }
    Routine Phases() {
        log->push_back("start");
        co_await NextFrame();
        log->push_back("next frame");
        co_await WaitForEndOfFrame();
        log->push_back("end of frame");
    }
    Routine Child() {
        log->push_back("child begins");
        co_await NextFrame();
        log->push_back("child ends");
    }
    Routine Parent() {
        co_await Child();
        log->push_back("parent resumes");
    }
    // Has no end of its own. It ticks before it waits, so the count is one for the start plus one
    // for each frame it lives through.
    Routine Forever() {
        for (;;) {
            log->push_back("tick");
            co_await NextFrame();
        }
    }
    Routine Throws() {
        // Waiting first moves the throw out of StartRoutine, which runs the body at once, and into
        // a later Step.
        co_await NextFrame();
        throw std::runtime_error("routine failed");
    }

protected:
    void OnLateFrameStep() override {
        if (log)
            log->push_back("late");
    }
};

struct RoutineFixture : public ::testing::Test {
    Engine engine;
    std::vector<std::string> log;
    Waiter* waiter = nullptr;

    void SetUp() override {
        engine.SetBuildList({{"Level", [this] {
                                  waiter = &SceneObject::Create("W").AddComponent<Waiter>();
                                  waiter->log = &log;
                              }}});
        engine.LoadScene(0);
        // The step and the clear keep the setup frame, with its "late" line, out of the tests, so
        // a test may compare the whole log.
        engine.Step(kFrame);
        log.clear();
    }
    // Late steps are logged too; keep only the routine's lines.
    std::vector<std::string> RoutineLines() const {
        std::vector<std::string> out;
        for (const auto& l : log) {
            if (l != "late")
                out.push_back(l);
        }
        return out;
    }
};

TEST_F(RoutineFixture, GameSecondsStretchUnderHalfTimeScale) {
    Time::SetTimeScale(0.5f);
    const int start = Time::frameCount();
    waiter->StartRoutine(waiter->GameSeconds(1.0f));
    // 119 frames are 119 / 60 * 0.5 = 0.99 game seconds, just short of the wait; two more make
    // 1.008.
    engine.RunFrames(119);
    EXPECT_TRUE(RoutineLines().empty());
    engine.RunFrames(2);
    EXPECT_EQ(RoutineLines(), std::vector<std::string>{"game"});
    // One game second at half speed is two real seconds: 120 frames at 60 fps.
    EXPECT_NEAR(waiter->resumedAtFrame - start, 120, 1);
}

TEST_F(RoutineFixture, RealSecondsIgnoreTimeScaleEvenAtZero) {
    Time::SetTimeScale(0.0f);
    const int start = Time::frameCount();
    waiter->StartRoutine(waiter->RealSeconds(1.0f));
    waiter->StartRoutine(waiter->GameSeconds(0.5f));
    // 70 frames are 1.17 real seconds, enough for the real wait; the game wait has gathered no
    // time at all and stays pending.
    engine.RunFrames(70);
    EXPECT_EQ(RoutineLines(), std::vector<std::string>{"real"});
    EXPECT_NEAR(waiter->resumedAtFrame - start, 60, 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), kFrame, 1e-6);
}

TEST_F(RoutineFixture, WaitUntilIsTestedOncePerFrame) {
    waiter->StartRoutine(waiter->Until());
    engine.RunFrames(5);
    EXPECT_TRUE(RoutineLines().empty());
    waiter->flag = true;
    engine.Step(kFrame);
    EXPECT_EQ(RoutineLines(), std::vector<std::string>{"until"});
}

// The whole log is compared here, not RoutineLines, because the "late" line is the mark between
// the two phases.
TEST_F(RoutineFixture, NextFrameAndEndOfFrameResumeInTheirPhases) {
    waiter->StartRoutine(waiter->Phases());
    EXPECT_EQ(log, std::vector<std::string>{"start"}) << "runs at once until its first wait";
    engine.Step(kFrame);
    // Resumed in the routine phase (before late steps), then after them at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "next frame", "late", "end of frame"}));
}

TEST_F(RoutineFixture, AwaitingARoutineRunsItToItsEndFirst) {
    waiter->StartRoutine(waiter->Parent());
    // One frame ends Child's wait; the second leaves room for Parent to go on in the same frame or
    // the next.
    engine.RunFrames(2);
    EXPECT_EQ(RoutineLines(),
              (std::vector<std::string>{"child begins", "child ends", "parent resumes"}));
}

TEST_F(RoutineFixture, RoutinesStopByHandleAndWhenTheComponentIsDisabledOrDestroyed) {
    RoutineHandle h = waiter->StartRoutine(waiter->Forever());
    engine.RunFrames(2);
    waiter->StopRoutine(h);
    EXPECT_FALSE(h);
    engine.RunFrames(2);
    // One tick at the start and two from the frames before the stop; the two frames after it add
    // none.
    EXPECT_EQ(RoutineLines().size(), 3u);

    log.clear();
    waiter->StartRoutine(waiter->Forever());
    waiter->SetEnabled(false);
    waiter->SetEnabled(true);
    engine.RunFrames(3);
    EXPECT_EQ(RoutineLines().size(), 1u) << "disabling stops it; enabling does not restart it";

    log.clear();
    waiter->StartRoutine(waiter->Forever());
    Destroy(&waiter->sceneObject());
    engine.RunFrames(3);
    // This counts the whole log, so the single tick from the start also shows that the destroyed
    // component had no late step.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineFixture, StartingOnAnInactiveComponentLogsAndDoesNothing) {
    waiter->SetEnabled(false);
    LogCapture capture;
    // Forever would tick during StartRoutine, so the empty log below shows that its body did not
    // begin.
    RoutineHandle h = waiter->StartRoutine(waiter->Forever());
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(capture.CountContaining("Routine not started"), 1);
}

TEST_F(RoutineFixture, AnErrorInARoutineReachesTheLoop) {
    waiter->StartRoutine(waiter->Throws());
    // The exception leaves through Step to the caller, and the failed routine is dropped rather
    // than kept for the next frame.
    EXPECT_THROW(engine.Step(kFrame), std::runtime_error);
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST(Clocks, FrameTimeIsCappedAndPhysicsStepsFollowGameTime) {
    // Declared before the engine so that it is destroyed after it, since the recorder may still
    // write to it during shutdown.
    Journal j;
    Engine engine;
    engine.SetBuildList({{"Level", [&] { AddRecorder(SceneObject::Create("A"), j, "a"); }}});
    engine.LoadScene(0);
    engine.Step(0.1);  // five fixed steps of 0.02
    EXPECT_EQ(j.Count("a.physics"), 5);
    j.lines.clear();
    engine.Step(5.0);  // a stall: the frame counts as maximumDeltaTime only
    EXPECT_NEAR(Time::deltaTime(), Time::maximumDeltaTime(), 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.1, 1e-4);
    // 0.3333 / 0.02 is 16.67, so 16 whole steps fit and the rest is too short for another.
    EXPECT_EQ(j.Count("a.physics"), 16);  // 0.3333 s of game time
    Time::SetTimeScale(0.0f);
    j.lines.clear();
    engine.RunFrames(10);
    EXPECT_EQ(j.Count("a.physics"), 0);
    EXPECT_EQ(j.Count("a.frame"), 10);
}

TEST(Clocks, SameInputsGiveTheSameRun) {
    struct Drifter : public Component {
        TL_COMPONENT(Drifter)
    protected:
        void OnFrameStep() override {
            sceneObject().Translate(Random::insideUnitSphere() * Time::deltaTime());
        }
    };
    // Each run has an engine of its own that is gone when the lambda returns, so positions are
    // copied out as values and the second run starts afresh from the same seed.
    auto run = [] {
        Engine engine(EngineConfig{.randomSeed = 42});
        engine.SetBuildList({{"Level", [] {
                                  for (int i = 0; i < 5; ++i)
                                      SceneObject::Create("D").AddComponent<Drifter>();
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(600);
        std::vector<Vec3> out;
        for (SceneObject* o : engine.objects())
            out.push_back(o->position());
        return out;
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a, b);
    // Guards the comparison above: if no drifter had moved, or all had moved alike, the two runs
    // would be equal too.
    EXPECT_NE(a[0], a[1]);
}

}  // namespace
