// The frame loop's per-hook lists: who steps, in which order, and what a change made during a
// pass does to that pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "EngineTestKit.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr double kFrame = 0.02;  // one physics step per frame

// Disable and Enable switch the component alone, Deactivate switches its whole object, and Destroy
// removes the component but not the object.
enum class Act { Disable, Deactivate, Destroy, Enable, DisableAndEnable };

// In the frame pass of the frame it is armed, does `act` to its target.
class Actor : public Component {
    TL_COMPONENT(Actor)
    Recorder* target = nullptr;
    Act act = Act::Disable;
    bool armed = false;

protected:
    void OnFrameStep() override {
        if (!armed)
            return;
        // Cleared before acting, so the change happens once although the test runs two frames.
        armed = false;
        switch (act) {
            case Act::Disable:
                target->SetEnabled(false);
                break;
            case Act::Deactivate:
                target->sceneObject().SetActive(false);
                break;
            case Act::Destroy:
                Destroy(target);
                break;
            case Act::Enable:
                target->SetEnabled(true);
                break;
            case Act::DisableAndEnable:
                target->SetEnabled(false);
                target->SetEnabled(true);
                break;
        }
    }
};

struct PassChangeCase {
    const char* name;
    Act act;
    bool targetStepsFirst;              // the target is before the actor in step order
    std::vector<std::string> expected;  // the target's hooks in the acting frame and the next
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PassChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangeDuringAPass : public ::testing::TestWithParam<PassChangeCase> {};

// Builds the scene, lets a first frame settle, arms the actor and compares the target's lines over
// two frames. The second frame shows whether the target is still listed.
TEST_P(ChangeDuringAPass, LeavingSkipsAtOnceAndJoiningStepsFromTheNextPass) {
    const PassChangeCase& tc = GetParam();
    Journal j;
    Engine engine;
    Recorder* target = nullptr;
    Actor* actor = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              // Objects step in creation order, so creating the target before or
                              // after the actor is what puts it before or after in the pass.
                              if (tc.targetStepsFirst)
                                  target = &AddRecorder(SceneObject::Create("T"), j, "t");
                              actor = &SceneObject::Create("Actor").AddComponent<Actor>();
                              if (!tc.targetStepsFirst)
                                  target = &AddRecorder(SceneObject::Create("T"), j, "t");
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    // An enable case needs a target that starts off. Doing it before the journal is cleared keeps
    // its disabled line out of the expected hooks.
    if (tc.act == Act::Enable)
        target->SetEnabled(false);
    j.lines.clear();
    actor->target = target;
    actor->act = tc.act;
    actor->armed = true;
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ElementsAreArray(tc.expected));
}

// Physics runs before the frame pass, so t.physics is there even when the target leaves before its
// frame step. A target that leaves also misses the late pass of that frame. One that joins skips
// the rest of the current frame pass, even when placed after the actor, but takes part in the late
// pass: hence t.enabled, t.late, then a full frame of t.physics, t.frame, t.late.
INSTANTIATE_TEST_SUITE_P(
    StepLists, ChangeDuringAPass,
    ::testing::Values(
        PassChangeCase{
            "disabled after its step", Act::Disable, true, {"t.physics", "t.frame", "t.disabled"}},
        PassChangeCase{
            "disabled before its step", Act::Disable, false, {"t.physics", "t.disabled"}},
        PassChangeCase{
            "deactivated before its step", Act::Deactivate, false, {"t.physics", "t.disabled"}},
        PassChangeCase{"destroyed after its step",
                       Act::Destroy,
                       true,
                       {"t.physics", "t.frame", "t.disabled", "t.destroyed"}},
        PassChangeCase{"destroyed before its step",
                       Act::Destroy,
                       false,
                       {"t.physics", "t.disabled", "t.destroyed"}},
        PassChangeCase{"enabled, placed before the actor",
                       Act::Enable,
                       true,
                       {"t.enabled", "t.late", "t.physics", "t.frame", "t.late"}},
        PassChangeCase{"enabled, placed after the actor",
                       Act::Enable,
                       false,
                       {"t.enabled", "t.late", "t.physics", "t.frame", "t.late"}},
        PassChangeCase{
            "disabled and enabled again before its step",
            Act::DisableAndEnable,
            false,
            {"t.physics", "t.disabled", "t.enabled", "t.late", "t.physics", "t.frame", "t.late"}}),
    CaseName());

// An empty body is enough here: overriding the hook is what gets a component listed, not what the
// override does.
class LateOnly : public Component {
    TL_COMPONENT(LateOnly)

protected:
    void OnLateFrameStep() override {}
};
// Overrides a hook that is not a step, so it must not appear in any step list.
class Idle : public Component {
    TL_COMPONENT(Idle)

protected:
    void OnEnabled() override {}
};

TEST(StepLists, OnlyComponentsThatOverrideAStepAreListedForIt) {
    Engine engine;
    SceneObject* late = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              for (int i = 0; i < 50; ++i)
                                  SceneObject::Create("Idle").AddComponent<Idle>();
                              late = &SceneObject::Create("Late");
                              late->AddComponent<LateOnly>();
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_EQ(engine.stepperCount(Component::kPhysicsStepHook), 0u);
    EXPECT_EQ(engine.stepperCount(Component::kFrameStepHook), 0u);
    EXPECT_EQ(engine.stepperCount(Component::kLateFrameStepHook), 1u);
    // Leaving is counted at once, without a step in between; the count after rejoining is read
    // only once a step has run.
    late->SetActive(false);
    EXPECT_EQ(engine.stepperCount(Component::kLateFrameStepHook), 0u);
    late->SetActive(true);
    engine.Step(kFrame);
    EXPECT_EQ(engine.stepperCount(Component::kLateFrameStepHook), 1u);
    Destroy(late);
    EXPECT_EQ(engine.stepperCount(Component::kLateFrameStepHook), 0u);
    engine.Step(kFrame);
    EXPECT_EQ(engine.stepperCount(Component::kLateFrameStepHook), 0u);
}

TEST(StepLists, StepOrderIsObjectCreationOrderThenComponentOrderWhateverTheHistory) {
    Journal j;
    Engine engine;
    SceneObject* a = nullptr;
    Recorder* b = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              a = &SceneObject::Create("A");
                              AddRecorder(*a, j, "a1", true);
                              b = &AddRecorder(SceneObject::Create("B"), j, "b", true);
                              AddRecorder(SceneObject::Create("C"), j, "c", true);
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    // A component added later to an earlier object steps with that object; one enabled again
    // keeps its place.
    AddRecorder(*a, j, "a2", true);
    // Stays disabled for a whole frame, so b really leaves the pass and has to find its old place
    // when it joins again.
    b->SetEnabled(false);
    engine.Step(kFrame);
    b->SetEnabled(true);
    j.lines.clear();
    engine.Step(kFrame);
    // Keeps only the lines of the frame hook, so lines from enabling or from other passes do not
    // enter the comparison.
    std::vector<std::string> frames;
    for (const auto& l : j.lines) {
        if (l.find(".frame") != std::string::npos)
            frames.push_back(l);
    }
    // a2 was added after b and c existed but comes second, since the object's place counts before
    // the component's age.
    EXPECT_THAT(frames, ElementsAre("a1.frame", "a2.frame", "b.frame", "c.frame"));
}

}  // namespace
