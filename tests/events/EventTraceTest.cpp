// The bus's trace hook: every raise reported with its class name and payload by name, nested
// raises after the raise that caused them, and nothing paid when no trace is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "events/EventManager.h"
#include "events/EventTrace.h"
#include "events/GameEvents.h"

namespace {

using vexoEventSystem::EventManager;
using vexoEventSystem::EventTrace;
using vexoEventSystem::Handler;
using vexoEventSystem::TraceValue;

// Turns each reported raise into a line of text at once, so nothing handed to Raised has to
// outlive the call.
struct Lines : vexoEventSystem::EventTraceSink {
    std::vector<std::string> lines;
    void Raised(std::string_view name, const TraceValue* values, int count) override {
        // Frame and time are fixed at 7 and 0.5, so the expected lines do not depend on when the
        // test runs.
        lines.push_back(EventTrace::FormatLine(7, 0.5, name, values, count));
    }
};

// Keeps a sink installed for the length of a scope and clears it on every way out, a failed ASSERT
// included. It sets null rather than the sink that was there before, so it does not nest, and the
// sink must be declared first to outlive it.
struct TraceOn {
    explicit TraceOn(vexoEventSystem::EventTraceSink* sink) { EventTrace::SetSink(sink); }
    ~TraceOn() { EventTrace::SetSink(nullptr); }
};

TEST(EventTrace, NamesTheEventAndItsPayloadTeamsAndStatesByName) {
    Lines sink;
    TraceOn on(&sink);
    EventManager::Get<CartExited>()->Execute(TeamColor::Green, true);
    EventManager::Get<OnGameStateChanged>()->Execute(GameState::GameFinished);
    EventManager::Get<PhaseReached>()->Execute(2, TeamColor::Red);
    EventManager::Get<SetCameraDegrees>()->Execute(37.5f);
    EventManager::Get<StopGame>()->Execute();
    // Covers the forms a payload can take here: enum names in quotes, true, 2 and 37.5 bare, and
    // an empty list for an event without a payload.
    EXPECT_EQ(
        sink.lines,
        (std::vector<std::string>{
            R"({"frame":7,"time":0.5,"event":"CartExited","payload":["Green",true]})",
            R"({"frame":7,"time":0.5,"event":"OnGameStateChanged","payload":["GameFinished"]})",
            R"({"frame":7,"time":0.5,"event":"PhaseReached","payload":[2,"Red"]})",
            R"({"frame":7,"time":0.5,"event":"SetCameraDegrees","payload":[37.5]})",
            R"({"frame":7,"time":0.5,"event":"StopGame","payload":[]})",
        }));
}

// A handler of GameFinishedATeamWon raises StopGame from inside that raise.
struct Finisher {
    // The colour is ignored; what matters is that a second raise happens while the first is still
    // running.
    void OnWon(TeamColor) { EventManager::Get<StopGame>()->Execute(); }
};

TEST(EventTrace, ANestedRaiseFollowsTheRaiseThatCausedIt) {
    Finisher finisher;
    // Kept in a variable because the same handler has to be taken out again at the end.
    const Handler<TeamColor> handler(&finisher, &Finisher::OnWon);
    EventManager::Get<GameFinishedATeamWon>()->AddListener(handler);
    Lines sink;
    {
        // The trace ends with this block, so nothing after it can add a line.
        TraceOn on(&sink);
        EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Blue);
    }
    // Done before the ASSERT below, which leaves the test on failure; the shared event would
    // otherwise keep a pointer to the local finisher.
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(handler);
    // Stops here unless there are exactly two lines, as the checks below index into them.
    ASSERT_EQ(sink.lines.size(), 2u);
    // The outer raise comes first although its handler finishes later, so a raise is reported
    // before its handlers run.
    EXPECT_NE(sink.lines[0].find("\"GameFinishedATeamWon\",\"payload\":[\"Blue\"]"),
              std::string::npos);
    EXPECT_NE(sink.lines[1].find("\"StopGame\""), std::string::npos);
}

TEST(EventTrace, WithoutASinkARaiseAllocatesNothing) {
    Finisher finisher;
    const Handler<TeamColor> handler(&finisher, &Finisher::OnWon);
    // With this handler every counted raise of the event includes a nested one. Adding it also
    // creates the event ahead of the counting.
    EventManager::Get<GameFinishedATeamWon>()->AddListener(handler);
    // Events are created on first use; create them before counting.
    EventManager::Get<StopGame>()->Execute();
    EventManager::Get<CartExited>()->Execute(TeamColor::Blue, false);
    const AllocationCount before = AllocationCounter::Snapshot();
    // Each round makes three raises, counting the nested StopGame, so 300 in all must leave the
    // allocation count unchanged.
    for (int i = 0; i < 100; ++i) {
        EventManager::Get<GameFinishedATeamWon>()->Execute(TeamColor::Blue);
        EventManager::Get<CartExited>()->Execute(TeamColor::Red, true);
    }
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - before.allocations, 0u);
    EventManager::Get<GameFinishedATeamWon>()->RemoveListener(handler);
}

TEST(EventTrace, TextIsEscapedAndUnnamedEnumValuesAreNumbers) {
    // No TeamColor has the value 99, so there is no name to print and the number is used, without
    // quotes.
    const TraceValue values[] = {vexoEventSystem::ToTraceValue(static_cast<TeamColor>(99))};
    // The quote inside the name has to be escaped for the line to stay valid JSON. A whole number
    // of seconds prints without decimals, 2 and not 2.0.
    EXPECT_EQ(EventTrace::FormatLine(1, 2.0, "Odd\"Name", values, 1),
              R"({"frame":1,"time":2,"event":"Odd\"Name","payload":[99]})");
}

}  // namespace
