// The event bus: one instance per class, handler order and equality, subscribers, raises in
// progress, nested raises and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "events/EventManager.h"
#include "events/GameEvents.h"
#include "platform/Engine.h"

using vexoEventSystem::AEvent;
using vexoEventSystem::EventHub;
using vexoEventSystem::EventManager;
using vexoEventSystem::Handler;

namespace {

// Every test uses its own event classes so the process-wide hub starts clean for each.
class TestPing : public AEvent<> {};
// Raised from inside a TestPing handler to test nesting.
class TestNested : public AEvent<> {};
class TestTeam : public AEvent<TeamColor> {};
class TestPair : public AEvent<int, TeamColor> {};
// Derives from IEvent directly instead of through AEvent, so the hub can be asked for it but must
// refuse it.
class NotAnEvent : public vexoEventSystem::IEvent {};

// Receiver for the handlers under test. Several listeners write to one log, so the order of its
// entries is the order of the calls. The log is not owned and must outlive the listener.
struct Listener {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Lets the derived receivers be created first and filled in afterwards; log is null until
    // then, so it must be set before a handler runs.
    Listener() = default;
    Listener(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    virtual ~Listener() = default;
    void Ping() { log->push_back(name); }
    void Other() { log->push_back(name + ".other"); }
    virtual void Virtual() { log->push_back(name + ".base"); }
    // Logs the enum's number, not its name: Green on listener "a" gives "a:15".
    void Team(TeamColor c) { log->push_back(name + ":" + std::to_string(static_cast<int>(c))); }
    // Phase 3 with Red on listener "b" gives "b:3/10", so swapped arguments would show.
    void Pair(int phase, TeamColor c) {
        log->push_back(name + ":" + std::to_string(phase) + "/" +
                       std::to_string(static_cast<int>(c)));
    }
};
// Replaces only the virtual operation, so the log tells whether a handler made from the base's
// member reached the override.
struct Derived : Listener {
    void Virtual() override { log->push_back(name + ".override"); }
};

// Uses a hub of its own, so the counts start at zero whatever other tests have put in the
// process-wide one.
TEST(EventBus, OneInstancePerClassCreatedOnFirstGet) {
    EventHub hub;
    EXPECT_EQ(hub.eventCount(), 0u);
    auto* a = hub.Get<TestPing>();
    EXPECT_EQ(hub.eventCount(), 1u);
    EXPECT_EQ(hub.Get<TestPing>(), a);
    EXPECT_EQ(EventManager::Get<CartEntered>(), EventManager::Get<CartEntered>());
    // The failed request must leave the hub as it was: the count stays at the one TestPing entry.
    EXPECT_THROW(hub.Get<NotAnEvent>(), std::bad_cast);
    EXPECT_EQ(hub.eventCount(), 1u) << "nothing stored for a class that is not an event";
}

TEST(EventBus, HandlersRunInOrderDuplicatesTwiceAndRemovalTakesTheLastEqualOne) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Listener b{&log, "b"};
    TestPing ping;
    ping.AddListener(Handler<>(&a, &Listener::Ping));
    ping.AddListener(Handler<>(&b, &Listener::Ping));
    ping.AddListener(Handler<>(&a, &Listener::Ping));
    ping.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    // Built afresh: equal to the one added, so it removes the last occurrence.
    ping.RemoveListener(Handler<>(&a, &Listener::Ping));
    ping.Execute();
    // Taking the first "a" instead would have left "b", "a", so this order shows which of the two
    // equal handlers went.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    log.clear();
    ping.RemoveListener(Handler<>(&a, &Listener::Other));  // never added: ignored
    ping.RemoveListener(Handler<>(&b, &Listener::Ping));
    ping.RemoveListener(Handler<>(&b, &Listener::Ping));  // already removed: ignored
    ping.AddListener(Handler<>());                        // none: ignored
    ping.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

// Long lists, as a scene's spots and rails make them: whatever the order of removals (the first
// added first, as a scene is torn down; the last first; every third; scattered), with handlers
// added twice and added again after removal, a raise runs what is left in the order it was
// added, and a removal always takes the last equal handler.
TEST(EventBus, LongListsKeepTheirOrderWhateverIsRemoved) {
    // Large enough to carry the list through many removals, with duplicates and late additions
    // mixed in.
    constexpr int kListeners = 300;
    std::vector<std::string> log;
    std::vector<Listener> listeners;
    // The vector may move its elements while it grows. Handlers hold the address of their
    // receiver, so they are made only after this loop is done.
    for (int i = 0; i < kListeners; ++i)
        listeners.emplace_back(&log, std::to_string(i));
    struct Case {
        const char* order;
        std::vector<int> removals;  // indexes of listeners, one removal each
    };
    std::vector<int> firstFirst, lastFirst, everyThird, scattered;
    for (int i = 0; i < kListeners; ++i) {
        firstFirst.push_back(i);
        lastFirst.push_back(kListeners - 1 - i);
        if (i % 3 == 0)
            everyThird.push_back(i);
        // 7919 shares no factor with 300, so this visits each index exactly once: 0, 119, 238, 57
        // and so on.
        scattered.push_back((i * 7919) % kListeners);
    }
    const Case cases[] = {{"first added first", firstFirst},
                          {"last added first", lastFirst},
                          {"every third", everyThird},
                          {"scattered", scattered}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        TestPing ping;
        // A plain vector that repeats each add and remove in the simplest way; it is the reference
        // for what the event should run.
        std::vector<int> model;  // who runs, in order
        auto add = [&](int i) {
            ping.AddListener(Handler<>(&listeners[static_cast<size_t>(i)], &Listener::Ping));
            model.push_back(i);
        };
        // Builds a new handler for the removal, so the event has to find its entry by equality.
        // The model then drops its own last occurrence.
        auto remove = [&](int i) {
            ping.RemoveListener(Handler<>(&listeners[static_cast<size_t>(i)], &Listener::Ping));
            // Searching backwards finds the last occurrence. A reverse iterator's base() points
            // one past its element, hence the std::next before erasing: with 4, 9, 4 and i = 4,
            // the erased element is the one at index 2.
            const auto last = std::find(model.rbegin(), model.rend(), i);
            if (last != model.rend())
                model.erase(std::next(last).base());
        };
        for (int i = 0; i < kListeners; ++i)
            add(i);
        // Adds 0, 10, 20 up to 290 a second time, making 330 entries. Removing one of these once
        // must take the later copy and leave the early one in its place.
        for (int i = 0; i < kListeners; i += 10)
            add(i);  // a few twice
        // The index added back was removed at or before step k, and no index occurs twice in
        // removals, so it stays to the end. At k = 49 this is removals[24]. A full removal order
        // leaves 330 - 300 + 6 = 36 entries; every third leaves 330 - 100 + 2 = 232.
        for (size_t k = 0; k < c.removals.size(); ++k) {
            remove(c.removals[k]);
            if (k % 50 == 49)
                add(c.removals[k / 2]);  // back again, at the end
        }
        // Checks the count before raising, so that a wrong size is reported on its own instead of
        // as two long lists that differ.
        ASSERT_EQ(ping.listenerCount(), model.size());
        log.clear();
        ping.Execute();
        std::vector<std::string> expected;
        for (int i : model)
            expected.push_back(std::to_string(i));
        EXPECT_EQ(log, expected);
    }
}

// Removal relies on this equality: two handlers built separately are equal when both the receiver
// and the member function match, and differing in either one is enough to make them unequal.
TEST(EventBus, HandlerEqualityIsReceiverAndOperation) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Listener b{&log, "b"};
    EXPECT_EQ(Handler<>(&a, &Listener::Ping), Handler<>(&a, &Listener::Ping));
    EXPECT_FALSE(Handler<>(&a, &Listener::Ping) == Handler<>(&b, &Listener::Ping));
    EXPECT_FALSE(Handler<>(&a, &Listener::Ping) == Handler<>(&a, &Listener::Other));
    // A virtual operation calls the receiver's override.
    Derived d;
    d.log = &log;
    d.name = "d";
    (void)b;
    // The handler sees only a Listener pointer, so reaching the override depends on virtual
    // dispatch at the call.
    Listener* base = &d;
    // Called directly, without an event, so only the handler itself is tested.
    Handler<>(base, &Listener::Virtual)();
    EXPECT_EQ(log.back(), "d.override");
}

TEST(EventBus, TypedEventsDeliverTheirPayloadUnchangedInOrder) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Listener b{&log, "b"};
    TestTeam team;
    team.AddListener(Handler<TeamColor>(&a, &Listener::Team));
    team.AddListener(Handler<TeamColor>(&b, &Listener::Team));
    team.Execute(TeamColor::Green);
    TestPair pair;
    pair.AddListener(Handler<int, TeamColor>(&b, &Listener::Pair));
    pair.Execute(3, TeamColor::Red);
    // Green is 15 and Red is 10. Both team listeners get the same value in the order they were
    // added, and the pair keeps its phase first.
    EXPECT_EQ(log, (std::vector<std::string>{"a:15", "b:15", "b:3/10"}));
    // Handlers with a payload are removed by equality as well, which leaves only b's.
    team.RemoveListener(Handler<TeamColor>(&a, &Listener::Team));
    EXPECT_EQ(team.listenerCount(), 1u);
}

// Guards handlers that change the list while it is being run: changes made during a raise take
// effect from the next one.
TEST(EventBus, ARaiseRunsTheListAsItStoodWhenItBegan) {
    std::vector<std::string> log;
    TestPing ping;
    // Removes itself and adds another listener from within its own call. The event and late
    // pointers have no default, so both must be set before the raise.
    struct SelfEditing : Listener {
        TestPing* event;
        Listener* late;
        void RemoveSelfAndAddLate() {
            log->push_back(name);
            event->RemoveListener(Handler<>(this, &SelfEditing::RemoveSelfAndAddLate));
            event->AddListener(Handler<>(late, &Listener::Ping));
        }
    };
    Listener late{&log, "late"};
    Listener after{&log, "after"};
    SelfEditing editor;
    editor.log = &log;
    editor.name = "editor";
    editor.event = &ping;
    editor.late = &late;
    ping.AddListener(Handler<>(&editor, &SelfEditing::RemoveSelfAndAddLate));
    ping.AddListener(Handler<>(&after, &Listener::Ping));
    ping.Execute();
    // By now the list holds after and late, yet this raise still ran editor and after. The removal
    // must not make it skip after, nor the addition make it run late.
    EXPECT_EQ(log, (std::vector<std::string>{"editor", "after"}));
    log.clear();
    ping.Execute();
    // The second raise sees the edited list: editor is gone and late stands at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"after", "late"}));
}

// Raises are synchronous, so a nested one runs to its end before the outer raise goes on to its
// next handler.
TEST(EventBus, NestedRaisesFinishFirstAndAnErrorStopsTheRaise) {
    std::vector<std::string> log;
    struct Raiser : Listener {
        void RaiseNested() {
            log->push_back("outer-1");
            EventManager::Get<TestNested>()->Execute();
        }
        void Fail() { throw std::runtime_error("handler failed"); }
    };
    Raiser r;
    r.log = &log;
    r.name = "r";
    Listener inner{&log, "inner"};
    Listener tail{&log, "outer-2"};
    // Taken from the process-wide manager, as is the nested event in RaiseNested. Both events
    // outlive this test, and so would any handler left on them.
    auto* outer = EventManager::Get<TestPing>();
    outer->AddListener(Handler<>(&r, &Raiser::RaiseNested));
    outer->AddListener(Handler<>(&tail, &Listener::Ping));
    EventManager::Get<TestNested>()->AddListener(Handler<>(&inner, &Listener::Ping));
    outer->Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"outer-1", "inner", "outer-2"}));

    log.clear();
    // Added after inner, so inner still runs before the throw. The exception then leaves the
    // nested raise, RaiseNested and the outer raise in turn.
    EventManager::Get<TestNested>()->AddListener(Handler<>(&r, &Raiser::Fail));
    EXPECT_THROW(outer->Execute(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"outer-1", "inner"})) << "outer-2 does not run";

    // The receivers are locals of this test. Left in the process-wide events, their handlers would
    // point to dead objects at the next raise.
    outer->RemoveListener(Handler<>(&r, &Raiser::RaiseNested));
    outer->RemoveListener(Handler<>(&tail, &Listener::Ping));
    EventManager::Get<TestNested>()->RemoveListener(Handler<>(&inner, &Listener::Ping));
    EventManager::Get<TestNested>()->RemoveListener(Handler<>(&r, &Raiser::Fail));
}

// Gives the subscriber tests a running engine with an empty scene to create objects in. Each test
// gets a new fixture, and so an event without handlers and an empty log.
struct SubscriberFixture : public ::testing::Test {
    Engine engine;
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Listener b{&log, "b"};
    TestPing ping;
    void SetUp() override {
        engine.SetBuildList({{"Empty", [] {}}});
        engine.LoadScene(0);
        engine.Step(0.02);
    }
};

// The subscriber is the key: a second handler is refused even though it differs from the first
// one.
TEST_F(SubscriberFixture, OneHandlerPerSubscriber) {
    SceneObject& s = SceneObject::Create("S");
    ping.AddListener(Handler<>(&a, &Listener::Ping), &s);
    ping.AddListener(Handler<>(&b, &Listener::Ping), &s);  // same subscriber: not added
    ping.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));

    // A subscriber without an entry removes nothing, even though the handler is in the list.
    SceneObject& stranger = SceneObject::Create("Stranger");
    ping.RemoveListener(Handler<>(&a, &Listener::Ping), &stranger);
    EXPECT_EQ(ping.listenerCount(), 1u);
    // The same handler with the right subscriber does go, and its entry in the subscriber map goes
    // with it.
    ping.RemoveListener(Handler<>(&a, &Listener::Ping), &s);
    EXPECT_EQ(ping.listenerCount(), 0u);
    EXPECT_EQ(ping.subscriberCount(), 0u);
}

// Subscribers are checked when the event is raised, and a handler dropped then must be added again
// to be heard.
TEST_F(SubscriberFixture, InactiveOrDestroyedSubscribersLoseTheirHandlerForGood) {
    SceneObject& parent = SceneObject::Create("Parent");
    SceneObject& child = SceneObject::Create("Child", &parent);
    SceneObject& doomed = SceneObject::Create("Doomed");
    ping.AddListener(Handler<>(&a, &Listener::Ping), &child);
    ping.AddListener(Handler<>(&b, &Listener::Ping), &doomed);
    ping.AddListener(Handler<>(&a, &Listener::Other));  // no subscriber: never pruned
    // Only the parent is switched off; the child counts as inactive through it and loses its
    // handler all the same.
    parent.SetActive(false);
    Destroy(&doomed);
    ping.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a.other"}));
    parent.SetActive(true);
    log.clear();
    ping.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a.other"})) << "reactivation does not bring it back";
    EXPECT_EQ(ping.subscriberCount(), 0u);
    // A destroyed subscriber counts as none: its handler goes in without a map entry.
    ping.AddListener(Handler<>(&b, &Listener::Ping), &doomed);
    EXPECT_EQ(ping.subscriberCount(), 0u);
    // The two are the handler added without a subscriber, still there, and the one just added.
    EXPECT_EQ(ping.listenerCount(), 2u);
}

// Covers payloads of none, one and two values, among them enums, bool, int and float; a raise with
// an empty list must simply return.
TEST(EventBus, EveryCatalogueEventCanBeRaisedWithNobodyListening) {
    EventManager::Get<OnGameStateChanged>()->Execute(GameState::Failed);
    EventManager::Get<CartExited>()->Execute(TeamColor::Blue, true);
    EventManager::Get<PhaseReached>()->Execute(2, TeamColor::Red);
    EventManager::Get<SlowTheGameDown>()->Execute(1.5f);
    EventManager::Get<UpdateMoneyAmountText>()->Execute(50);
    EventManager::Get<StopGame>()->Execute();
    // Asks the process-wide event, so it also relies on no earlier test having left a listener
    // there.
    EXPECT_EQ(EventManager::Get<StopGame>()->listenerCount(), 0u);
}

}  // namespace
