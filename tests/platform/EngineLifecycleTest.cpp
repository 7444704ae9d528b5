// The component lifecycle and the frame order that game code relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "EngineTestKit.h"

using ::testing::ElementsAre;

namespace {

// One physics step per frame keeps the expected journals short.
constexpr double kFrame = 0.02;

// A load runs created and enabled component by component, then the first runs of the whole scene.
// After that each kind of step covers all objects before the next kind starts, so b.physics comes
// before a.frame.
TEST(EngineLifecycle, SceneLoadCreatesEverythingBeforeAnyFirstRunThenStepsInFrameOrder) {
    // Declared before the engine, and so destroyed after it: shutting the engine down still runs
    // disabled and destroyed hooks, which write here.
    Journal j;
    Engine engine;
    engine.SetBuildList({{"Level", [&] {
                              SceneObject& a = SceneObject::Create("A");
                              AddRecorder(a, j, "a");
                              SceneObject& b = SceneObject::Create("B");
                              AddRecorder(b, j, "b");
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ElementsAre("a.created", "a.enabled", "b.created", "b.enabled",
                                     "a.firstRun", "b.firstRun", "a.physics", "b.physics",
                                     "a.frame", "b.frame", "a.late", "b.late"));
}

TEST(EngineLifecycle, ObjectsAddedDuringAFrameStartOnTheNextFrame) {
    Journal j;
    struct Spawner : public Component {
        TL_COMPONENT(Spawner)
        Journal* journal = nullptr;
        // Limits the test to one spawn; without it each frame would add another "Late".
        bool spawned = false;

    protected:
        void OnFrameStep() override {
            if (spawned)
                return;
            spawned = true;
            // This happens in the middle of a frame and outside a scene build, so created and
            // enabled run right away. The first run waits, and so do the late steps of this same
            // frame.
            AddRecorder(SceneObject::Create("Late"), *journal, "late");
        }
    };
    Engine engine;
    // The journal is set only after AddComponent returns. That is early enough, as the spawner
    // first uses it in a frame step.
    engine.SetBuildList(
        {{"Level", [&] { SceneObject::Create("S").AddComponent<Spawner>().journal = &j; }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    // Created and enabled at once, but no step before its first run.
    EXPECT_THAT(j.lines, ElementsAre("late.created", "late.enabled"));
    // Cleared so that the second frame is judged alone.
    j.lines.clear();
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ElementsAre("late.firstRun", "late.physics", "late.frame", "late.late"));
}

TEST(EngineLifecycle, DestroyIsAbsentAtOnceAndRunsItsHooksAtTheEndOfTheFrame) {
    Journal j;
    // Kept outside the scene to be read after the step: it turns false although nothing assigns to
    // it.
    Ref<SceneObject> victim;
    struct Killer : public Component {
        TL_COMPONENT(Killer)
        Ref<SceneObject> target;
        Journal* journal = nullptr;

    protected:
        void OnFrameStep() override {
            // Once the target is destroyed the reference tests false, so later frames stop here
            // and the journal gets a single line.
            if (!target)
                return;
            Destroy(target.get());
            journal->Add(target ? "still there" : "gone at once");
        }
    };
    Engine engine;
    engine.SetBuildList({{"Level", [&] {
                              SceneObject& k = SceneObject::Create("Killer");
                              SceneObject& v = SceneObject::Create("Victim");
                              // The child is not passed to Destroy; it goes with its parent and
                              // still gets its own disabled and destroyed hooks.
                              SceneObject& child = SceneObject::Create("Child", &v);
                              // The false leaves step lines out of the journal, so only created,
                              // enabled, firstRun, disabled and destroyed are written.
                              AddRecorder(v, j, "v", false);
                              AddRecorder(child, j, "c", false);
                              victim = &v;
                              auto& killer = k.AddComponent<Killer>();
                              killer.target = &v;
                              killer.journal = &j;
                              // The observer runs after the killer: a destroyed object gets no
                              // more steps, the frame's other work goes on.
                              AddRecorder(SceneObject::Create("Observer"), j, "o");
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_FALSE(victim);
    // firstRun is in the list because the first runs of a frame come before its frame steps, and
    // the killer acts in a frame step.
    EXPECT_THAT(j.With("v."),
                ElementsAre("v.created", "v.enabled", "v.firstRun", "v.disabled", "v.destroyed"));
    EXPECT_THAT(j.With("c."),
                ElementsAre("c.created", "c.enabled", "c.firstRun", "c.disabled", "c.destroyed"));
    // Disabling precedes destroying across the whole batch, after the late steps of the frame.
    const auto& l = j.lines;
    // Position of a line in the journal. A missing line gives the journal's size, which counts as
    // later than every real line.
    const auto pos = [&](const std::string& s) {
        return std::find(l.begin(), l.end(), s) - l.begin();
    };
    EXPECT_LT(pos("gone at once"), pos("o.frame"));
    EXPECT_LT(pos("o.late"), pos("v.disabled"));
    EXPECT_LT(pos("c.disabled"), pos("v.destroyed"));
    // Four objects were made; the victim takes its child with it, which leaves Killer and
    // Observer.
    EXPECT_EQ(engine.objects().size(), 2u);
}

TEST(EngineLifecycle, DestroyingOneComponentLeavesItsObject) {
    Journal j;
    Engine engine;
    SceneObject* holder = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              // The pointer stays usable to the end of the test, because only the
                              // component is destroyed and not the object.
                              holder = &SceneObject::Create("Holder");
                              AddRecorder(*holder, j, "x", false);
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    Recorder* r = holder->GetComponent<Recorder>();
    // Taken before Destroy, so it shows the moment the component starts to count as gone.
    Ref<Recorder> ref = r;
    // Called between frames: references and lookups treat the component as absent from here on,
    // while its disabled and destroyed hooks are run by the next step.
    Destroy(r);
    EXPECT_FALSE(ref);
    EXPECT_EQ(holder->GetComponent<Recorder>(), nullptr);  // lookups skip it at once
    engine.Step(kFrame);
    EXPECT_THAT(j.lines,
                ElementsAre("x.created", "x.enabled", "x.firstRun", "x.disabled", "x.destroyed"));
    // Checked after that step, when the component has left the object's list as well.
    EXPECT_TRUE(holder->components().empty());
    EXPECT_TRUE(holder->alive());
}

TEST(EngineLifecycle, ActivatingAndDeactivatingAHierarchy) {
    Journal j;
    Engine engine;
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              parent = &SceneObject::Create("Parent");
                              child = &SceneObject::Create("Child", parent);
                              AddRecorder(*child, j, "c", false);
                              // The child's hooks wait for the build function to end. By then the
                              // parent is inactive, so none of them run.
                              parent->SetActive(false);
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_TRUE(j.lines.empty()) << "a component of an inactive object is not created";
    // activeSelf is the object's own flag and is still true; activeInHierarchy is false because
    // the parent is off.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // The search passes over inactive objects unless its argument is true.
    EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(parent->GetComponentInChildren<Recorder>(true), nullptr);

    // Outside a build the hooks run before SetActive returns, so the lines are there without a
    // step.
    parent->SetActive(true);
    EXPECT_THAT(j.lines, ElementsAre("c.created", "c.enabled"));
    engine.Step(kFrame);
    // Off and on between two frames repeats disabled and enabled, but created and firstRun happen
    // once in a component's life.
    parent->SetActive(false);
    parent->SetActive(true);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines,
                ElementsAre("c.created", "c.enabled", "c.firstRun", "c.disabled", "c.enabled"));

    // A disabled component is still created with its object, but neither enabled nor run.
    j.lines.clear();
    SceneObject& other = SceneObject::Create("Other");
    // Switched off before the recorder is added, so no hook can run before SetEnabled(false) has
    // been called.
    other.SetActive(false);
    Recorder& r = AddRecorder(other, j, "d", false);
    r.SetEnabled(false);
    other.SetActive(true);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ElementsAre("d.created"));
    // Enabling makes up for what was held back: enabled and then the first run, with no second
    // created.
    r.SetEnabled(true);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ElementsAre("d.created", "d.enabled", "d.firstRun"));
}

TEST(EngineLifecycle, SceneLoadDisablesAndDestroysTheOldSceneButKeepsMarkedObjects) {
    Journal j;
    Engine engine;
    engine.SetBuildList({
        {"First",
         [&] {
             SceneObject& keeper = SceneObject::Create("Keeper");
             AddRecorder(keeper, j, "keep", false);
             // Marks the object to survive the load of "Second"; the two other objects are left to
             // be removed.
             KeepAcrossLoads(keeper);
             AddRecorder(SceneObject::Create("Old"), j, "old", false);
             AddRecorder(SceneObject::Create("Old2"), j, "old2", false);
         }},
        {"Second", [&] { AddRecorder(SceneObject::Create("New"), j, "new", false); }},
    });
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
    j.lines.clear();

    // This only records a request. The index is still 0 on the next line and changes inside the
    // following Step.
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0) << "loads at the next frame boundary";
    engine.Step(kFrame);
    // The whole old scene is disabled before any of it is destroyed, and the new scene is created
    // after that. No "keep." line appears: the kept object is not disabled, and its created hook
    // and first run are not repeated.
    EXPECT_THAT(j.lines,
                ElementsAre("old.disabled", "old2.disabled", "old.destroyed", "old2.destroyed",
                            "new.created", "new.enabled", "new.firstRun"));
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Second");
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
    // Keeper and New remain, with the kept object first in the list.
    ASSERT_EQ(engine.objects().size(), 2u);
    EXPECT_EQ(engine.objects()[0]->name(), "Keeper");
}

TEST(EngineLifecycle, LoadingAnUnknownSceneLogsAndKeepsTheCurrentOne) {
    Engine engine;
    engine.SetBuildList({{"Only", [] { SceneObject::Create("X"); }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    LogCapture log;
    // The build list has one entry, so 0 is the only index that can be loaded.
    SceneManager::LoadScene(7);
    engine.Step(kFrame);
    EXPECT_EQ(log.CountContaining("build index 7"), 1);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
    // X is still there, so the request is turned down before the current scene is taken apart.
    EXPECT_EQ(engine.objects().size(), 1u);
}

TEST(EngineLifecycle, EngineShutdownDisablesEveryLiveComponent) {
    Journal j;
    {
        // The end of this block destroys the engine; the journal lives outside it, so what
        // shutdown wrote can be read afterwards.
        Engine engine;
        engine.SetBuildList(
            {{"Level", [&] { AddRecorder(SceneObject::Create("A"), j, "a", false); }}});
        engine.LoadScene(0);
        engine.Step(kFrame);
    }
    EXPECT_THAT(j.With("a."),
                ElementsAre("a.created", "a.enabled", "a.firstRun", "a.disabled", "a.destroyed"));
}

// The first one created takes `Instance`, and a later one destroys itself from its own created
// hook.
struct Single : public Component {
    TL_COMPONENT(Single)
    static inline Ref<Single> Instance;

protected:
    void OnCreated() override {
        if (Instance) {
            Destroy(this);
            // Without this return the duplicate would go on to take `Instance` from the first.
            return;
        }
        Instance = this;
    }
};

TEST(EngineLifecycle, SingletonDuplicateDestroyingItselfCountsAsAbsentAtOnce) {
    Engine engine;
    SceneObject* second = nullptr;
    engine.SetBuildList({{"Level", [&] {
                              // Both components are added before either created hook runs, since
                              // hooks wait for the build to end. They then run in scene order, so
                              // First gets to `Instance` before Second.
                              SceneObject::Create("First").AddComponent<Single>();
                              second = &SceneObject::Create("Second");
                              second->AddComponent<Single>();
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    ASSERT_TRUE(Single::Instance);
    EXPECT_EQ(Single::Instance->sceneObject().name(), "First");
    EXPECT_EQ(second->GetComponent<Single>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<Single>().size(), 1u);
    // The static outlives this engine, so it is cleared rather than left referring to an object of
    // a finished test.
    Single::Instance = nullptr;
}

}  // namespace

namespace {
// The object comes from the first scene but is switched on by the second scene's build function,
// so its hooks must join that scene's batch.
TEST(EngineLifecycle, AnObjectActivatedWhileASceneIsBuiltIsCreatedWithThatScene) {
    Journal j;
    Engine engine;
    SceneObject* kept = nullptr;
    engine.SetBuildList({
        {"First",
         [&] {
             kept = &SceneObject::Create("Kept");
             AddRecorder(*kept, j, "kept", false);
             // Done before the build ends, so no hook runs during the first scene and the journal
             // stays empty.
             kept->SetActive(false);
             // Without this the first scene's unload would destroy the object, and `kept` would
             // dangle when the second build uses it.
             KeepAcrossLoads(*kept);
         }},
        {"Second", [&] { kept->SetActive(true); }},
    });
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_TRUE(j.lines.empty());
    SceneManager::LoadScene(1);
    engine.Step(kFrame);
    // These are the first hooks the object gets, in the same order as for an object made by the
    // second scene itself.
    EXPECT_THAT(j.lines, ElementsAre("kept.created", "kept.enabled", "kept.firstRun"));
}

TEST(EngineLifecycle, UnloadingALargeSceneFreesEveryObject) {
    Journal j;
    Engine engine;
    engine.SetBuildList({
        {"Big",
         [&] {
             // 300 objects with one child each make 600; Last brings the count to 601.
             for (int i = 0; i < 300; ++i) {
                 SceneObject& o = SceneObject::Create("O");
                 SceneObject::Create("Child", &o);
             }
             // The recorder sits on the object made last, so its destroyed line shows that
             // unloading got to the end of the list.
             AddRecorder(SceneObject::Create("Last"), j, "last", false);
         }},
        {"Empty", [] {}},
    });
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_EQ(engine.objects().size(), 601u);
    SceneManager::LoadScene(1);
    engine.Step(kFrame);
    EXPECT_TRUE(engine.objects().empty());
    EXPECT_EQ(j.Count("last.destroyed"), 1);
}
}  // namespace

namespace {
// The loop only calls the step hooks a type overrides, also when a base class overrides them.
class CountingBase : public Component {
public:
    int frames = 0;

protected:
    // Overridden only here. CountingLeaf adds no hook of its own, so its frame steps must be found
    // through the base class.
    void OnFrameStep() override { ++frames; }
};
class CountingLeaf : public CountingBase {
    TL_COMPONENT(CountingLeaf)
};
class Idle : public Component {
    TL_COMPONENT(Idle)
};

TEST(EngineLifecycle, StepHooksInheritedFromABaseClassRun) {
    // StepHooks is a set of bits. The exact comparison also proves that no bit is set for a hook
    // the type does not override.
    EXPECT_EQ(CountingLeaf().StepHooks(), Component::kFrameStepHook);
    EXPECT_EQ(Idle().StepHooks(), 0u);
    Engine engine;
    CountingLeaf* leaf = nullptr;
    engine.SetBuildList(
        {{"Level", [&] { leaf = &SceneObject::Create("L").AddComponent<CountingLeaf>(); }}});
    engine.LoadScene(0);
    // The first frame counts too, because a component's first run and its first frame step fall in
    // the same frame; that gives 3 and not 2.
    engine.RunFrames(3);
    EXPECT_EQ(leaf->frames, 3);
}
}  // namespace

namespace {
// Copies made while a scene is built or another copy is made: the copying hook runs to its end,
// the copy's own hooks run inside the Instantiate call, and the rest of the outer batch follows
// in scene order.
enum class CopyIn { Created, Enabled, Frame };

// A recorder that copies `original` once, in the hook chosen by `when`. It writes a line before
// and after the copy, so whatever stands between the two was written during the Instantiate call.
class Copier : public Recorder {
    TL_COMPONENT(Copier)
    const SceneObject* original = nullptr;
    CopyIn when = CopyIn::Created;

    // Passing false keeps the base class's step lines out of the journal; a frame line appears
    // only when Hook writes it.
    Copier(Journal* j, std::string l, const SceneObject* o, CopyIn w)
        : Recorder(j, std::move(l), false), original(o), when(w) {}

protected:
    void OnCreated() override { Hook(CopyIn::Created, "created"); }
    void OnEnabled() override { Hook(CopyIn::Enabled, "enabled"); }
    void OnFrameStep() override { Hook(CopyIn::Frame, "frame"); }

private:
    // The three hooks come together here, and only the one equal to `when` makes the copy.
    void Hook(CopyIn hook, const char* name) {
        if (hook != when) {
            // Created and enabled are written even when they do not copy. A plain frame step is
            // not, since it would add a line to every case.
            if (hook != CopyIn::Frame)
                Write(name);
            return;
        }
        // The frame hook comes back each frame, so the flag holds it to one copy and one pair of
        // lines.
        if (copied)
            return;
        copied = true;
        Write(name);
        Instantiate(*original);
        // Reached once Instantiate has returned: a pool copying a rail gives pool.created,
        // rail.created, rail.enabled, then "pool.created ends".
        journal->Add(label + "." + name + " ends");
    }
    // The hooks of a template do not run, so this is still false in a rail template and each rail
    // copied from it makes its own copy.
    bool copied = false;
};

struct NestedCopyCase {
    const char* name;
    // The hook in which the pool copies the rail.
    CopyIn poolCopiesIn;
    bool railCopiesACrate;  // the copied object itself copies another in its created hook
    bool buildCopiesToo;    // the scene's build function also copies a rail, after the pool
    // The full journal after one frame, in order.
    std::vector<std::string> expected;
};
// gtest finds this function by its name and uses it to show the parameter; without it a failure
// would print the struct's raw bytes.
void PrintTo(const NestedCopyCase& c, std::ostream* os) {
    *os << c.name;
}

// Empty, since it only ties the parameter type to the test.
class NestedCopies : public ::testing::TestWithParam<NestedCopyCase> {};

TEST_P(NestedCopies, RunTheCopysHooksInsideTheCopyAndTheRestInSceneOrder) {
    const NestedCopyCase& tc = GetParam();
    Journal j;
    Engine engine;
    engine.SetBuildList({{"Level", [&] {
                              // Templates serve only to be copied: every crate or rail line in the
                              // journal comes from a copy.
                              SceneObject& crate = CreateTemplate("Crate");
                              AddRecorder(crate, j, "crate", false);
                              SceneObject& rail = CreateTemplate("Rail");
                              if (tc.railCopiesACrate) {
                                  // Copying this rail runs its created hook, which copies the
                                  // crate, so one Instantiate call runs inside another.
                                  rail.AddComponent<Copier>(&j, "rail", &crate, CopyIn::Created);
                              } else {
                                  AddRecorder(rail, j, "rail", false);
                              }
                              // The pool's hooks run after the build function has returned.
                              // Spawner exists by then, yet its hooks come after everything the
                              // pool's copy writes.
                              SceneObject::Create("Pool").AddComponent<Copier>(&j, "pool", &rail,
                                                                               tc.poolCopiesIn);
                              // Made while the build is still running, so the crate's hooks wait
                              // their turn in scene order, between pool and spawner. The rail,
                              // copied from a hook, gets its own at once.
                              if (tc.buildCopiesToo)
                                  Instantiate(crate);
                              AddRecorder(SceneObject::Create("Spawner"), j, "spawner", false);
                          }}});
    engine.LoadScene(0);
    engine.Step(kFrame);
    EXPECT_THAT(j.lines, ::testing::ElementsAreArray(tc.expected)) << tc.name;
}

// First runs follow the order in which the enabled hooks finish. A rail copied in a pool hook is
// done before the pool is, so rail.firstRun comes ahead of pool.firstRun; with a crate nested
// inside, the order is crate, rail, pool. In the last case the copy is made during the only frame
// stepped, so it has no first run in the list.
INSTANTIATE_TEST_SUITE_P(
    EngineLifecycle, NestedCopies,
    ::testing::Values(
        NestedCopyCase{"from a created hook at load",
                       CopyIn::Created,
                       false,
                       false,
                       {"pool.created", "rail.created", "rail.enabled", "pool.created ends",
                        "pool.enabled", "spawner.created", "spawner.enabled", "rail.firstRun",
                        "pool.firstRun", "spawner.firstRun"}},
        NestedCopyCase{"from an enabled hook at load",
                       CopyIn::Enabled,
                       false,
                       false,
                       {"pool.created", "pool.enabled", "rail.created", "rail.enabled",
                        "pool.enabled ends", "spawner.created", "spawner.enabled", "rail.firstRun",
                        "pool.firstRun", "spawner.firstRun"}},
        NestedCopyCase{"from inside another copy",
                       CopyIn::Created,
                       true,
                       false,
                       {"pool.created", "rail.created", "crate.created", "crate.enabled",
                        "rail.created ends", "rail.enabled", "pool.created ends", "pool.enabled",
                        "spawner.created", "spawner.enabled", "crate.firstRun", "rail.firstRun",
                        "pool.firstRun", "spawner.firstRun"}},
        NestedCopyCase{"from a created hook, with a copy made by the build itself",
                       CopyIn::Created,
                       false,
                       true,
                       {"pool.created", "rail.created", "rail.enabled", "pool.created ends",
                        "pool.enabled", "crate.created", "crate.enabled", "spawner.created",
                        "spawner.enabled", "rail.firstRun", "pool.firstRun", "crate.firstRun",
                        "spawner.firstRun"}},
        NestedCopyCase{"from a frame step",
                       CopyIn::Frame,
                       false,
                       false,
                       {"pool.created", "pool.enabled", "spawner.created", "spawner.enabled",
                        "pool.firstRun", "spawner.firstRun", "pool.frame", "rail.created",
                        "rail.enabled", "pool.frame ends"}}),
    [](const ::testing::TestParamInfo<NestedCopyCase>& param) {
        // gtest accepts only letters, digits and underscores in a test name, so the other
        // characters are replaced: "from a frame step" becomes "from_a_frame_step".
        std::string n;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char* p = param.param.name; *p != '\0'; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });
}  // namespace
