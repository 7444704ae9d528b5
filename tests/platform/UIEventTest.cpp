/*
 * Checks how pointer input reaches UI elements and how messages sent by name reach components. The
 * UI tests lay out images on a canvas, feed presses and releases to the event system directly or
 * through a polled source, and read what the probes wrote to g_events. The message tests bind
 * names to operations per component type, send those names to objects and read g_messages. Both
 * lists are globals that the fixtures clear in SetUp, and tests clear them again between steps
 * because many checks look only at the first entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace {

// Global because the probes are components without a link to the running test.
std::vector<std::string> g_events;

// Records the pointer calls its element receives.
class PointerProbe final : public Component, public IPointerDownHandler, public IPointerUpHandler {
    TL_COMPONENT(PointerProbe)
    void OnPointerDown(const PointerEventData& e) override {
        // Logs the receiver first and the element actually hit second, so a press that bubbled
        // shows two different names.
        g_events.push_back(sceneObject().name() + " down on " + (e.hit ? e.hit->name() : "none"));
    }
    void OnPointerUp(const PointerEventData&) override {
        g_events.push_back(sceneObject().name() + " up");
    }
};

// Gives a test an engine with the UI installed, an empty scene and one canvas at sorting order 0
// on a 1000 by 1000 screen.
class UIEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // Screen settings are static and outlast a test, so they are reset here as well as in
        // TearDown.
        Screen::ResetToDefaults();
        Screen::SetSize(1000, 1000);
        events = &InstallUI(engine);
        engine.SetBuildList({{"UI", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        canvas = &NewCanvas("Canvas", 0);
    }
    void TearDown() override { Screen::ResetToDefaults(); }

    Canvas& NewCanvas(const char* name, int order) {
        Canvas& c = SceneObject::Create(name).AddComponent<Canvas>();
        c.sortingOrder = order;
        return c;
    }

    // An image covering `area` (screen pixels), with a probe.
    Image& Box(const char* name, Rect area, SceneObject* parent = nullptr, bool probe = true) {
        SceneObject& o = SceneObject::Create(name, parent ? parent : &canvas->sceneObject());
        RectTransform& rt = o.AddComponent<RectTransform>();
        // With anchors and pivot at zero, the size delta is the full size and the anchored
        // position is the minimum corner, so the rectangle's values pass through unchanged.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(area.size());
        rt.SetAnchoredPosition(area.min());
        Image& image = o.AddComponent<Image>();
        // Without a probe the image can still be hit but handles nothing itself, which the
        // bubbling tests need.
        if (probe)
            o.AddComponent<PointerProbe>();
        return image;
    }

    // Press and release without a frame in between; the handlers run inside these calls, so
    // g_events can be read right after.
    void Tap(Vec2 at) {
        events->PointerDown(0, at);
        events->PointerUp(0, at);
    }

    Engine engine;
    // Not owned: it points at the event system returned by InstallUI for the engine above.
    UIEventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UIEventTest, PressGoesToTheTopmostRaycastTarget) {
    // Created first, so it lies under A and B and catches whatever they let through.
    Box("Back", {0, 0, 1000, 1000});
    Image& a = Box("A", {100, 100, 300, 300});
    Image& b = Box("B", {200, 200, 300, 300});  // a later sibling, drawn over A

    struct Case {
        const char* what;
        Vec2 at;
        std::string expected;
    };
    const Case cases[] = {
        {"overlap, later sibling wins", {250, 250}, "B down on B"},
        {"only A", {150, 150}, "A down on A"},
        {"background", {900, 900}, "Back down on Back"},
    };
    for (const Case& c : cases) {
        // The release adds an entry too, so without clearing, front() would still show the first
        // case's press.
        g_events.clear();
        events->PointerDown(0, c.at);
        events->PointerUp(0, c.at);
        // Stops the test here, since front() on an empty vector is undefined.
        ASSERT_FALSE(g_events.empty()) << c.what;
        EXPECT_EQ(g_events.front(), c.expected) << c.what;
    }

    // B stops taking pointers: not a raycast target, then not enabled, then hidden.
    b.raycastTarget = false;
    g_events.clear();
    Tap({250, 250});
    EXPECT_EQ(g_events.front(), "A down on A");
    // B is still not a raycast target, so with A disabled as well the press falls through to Back.
    a.SetEnabled(false);
    g_events.clear();
    Tap({250, 250});
    EXPECT_EQ(g_events.front(), "Back down on Back");
    // Made a target again so that only the inactive object can explain the miss. A is still
    // disabled, so Back receives the press.
    b.raycastTarget = true;
    b.sceneObject().SetActive(false);
    g_events.clear();
    Tap({250, 250});
    EXPECT_EQ(g_events.front(), "Back down on Back");
}

TEST_F(UIEventTest, HigherSortingOrderIsOnTopWhateverTheCreationOrder) {
    Canvas& overlay = NewCanvas("Overlay", 10);
    Box("Covered", {0, 0, 500, 500});
    Box("Popup", {0, 0, 500, 500}, &overlay.sceneObject());
    // Below the first canvas's 0, so Covered wins although the overlay's canvas was created later.
    overlay.sortingOrder = -1;
    Tap({10, 10});
    EXPECT_EQ(g_events.front(), "Covered down on Covered");
    // No frame runs before the next tap, so the changed order must take effect at once.
    overlay.sortingOrder = 10;
    g_events.clear();
    Tap({10, 10});
    EXPECT_EQ(g_events.front(), "Popup down on Popup");
}

TEST_F(UIEventTest, PressBubblesToTheNearestHandlerAndReleaseFollowsIt) {
    Image& panel = Box("Panel", {0, 0, 600, 600});
    Box("Icon", {50, 50, 100, 100}, &panel.sceneObject(), /*probe=*/false);
    events->PointerDown(0, {60, 60});
    // The pressed object is the one that handled the press, not the icon under the pointer.
    EXPECT_EQ(events->pressedObject(0), &panel.sceneObject());
    events->PointerUp(0, {900, 900});  // released elsewhere: still the press's release
    EXPECT_EQ(g_events, (std::vector<std::string>{"Panel down on Icon", "Panel up"}));
}

TEST_F(UIEventTest, ButtonClicksOnlyWhenReleasedOnItself) {
    Image& face = Box("Play", {100, 100, 200, 100}, nullptr, /*probe=*/false);
    Button& button = face.sceneObject().AddComponent<Button>();
    Box("Label", {120, 120, 50, 50}, &face.sceneObject(), /*probe=*/false);
    int clicks = 0;
    button.AddListener([&] { ++clicks; });

    events->PointerDown(0, {130, 130});  // on the label: bubbles to the button
    EXPECT_TRUE(button.isPressed());
    // A different point, but still inside the face's 100..300 by 100..200, so the release counts
    // as a click.
    events->PointerUp(0, {250, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isPressed());

    events->PointerDown(0, {130, 130});
    events->PointerUp(0, {800, 800});  // dragged off
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventTest, NonInteractableButtonSwallowsThePress) {
    Image& back = Box("Back", {0, 0, 1000, 1000});
    // A child of Back, whose probe would log a press that bubbled past the button.
    Image& face = Box("Play", {100, 100, 200, 100}, &back.sceneObject(), /*probe=*/false);
    Button& button = face.sceneObject().AddComponent<Button>();
    int clicks = 0;
    button.AddListener([&] { ++clicks; });
    // The button refuses to click but still consumes the press, so Back's probe stays silent.
    button.interactable = false;
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(g_events.empty());
    button.interactable = true;
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventTest, IsPointerOverUIElement) {
    Image& image = Box("Joystick hint", {0, 0, 200, 200}, nullptr, /*probe=*/false);
    // Visible but not a raycast target, so a pointer at (550,550) does not count as being over the
    // UI.
    Box("Blocker", {500, 500, 100, 100}, nullptr, /*probe=*/false).raycastTarget = false;
    EXPECT_TRUE(UI::IsPointerOverUIElement(Vec2{100, 100}));
    EXPECT_FALSE(UI::IsPointerOverUIElement(Vec2{300, 300}));
    EXPECT_FALSE(UI::IsPointerOverUIElement(Vec2{550, 550}));

    // Queries by id depend on where that pointer went down: 3 is on the image, 4 on empty screen.
    events->PointerDown(3, {100, 100});
    events->PointerDown(4, {300, 300});
    EXPECT_TRUE(events->IsPointerOverUIElement(3));
    EXPECT_FALSE(events->IsPointerOverUIElement(4));
    events->PointerUp(3, {100, 100});
    // A released pointer is over nothing, even though the image still covers the point.
    EXPECT_FALSE(events->IsPointerOverUIElement(3));

    image.sceneObject().SetActive(false);
    EXPECT_FALSE(UI::IsPointerOverUIElement(Vec2{100, 100}));
}

TEST_F(UIEventTest, PointerSourceIsPolledEachFrame) {
    Image& face = Box("Next", {0, 0, 100, 100}, nullptr, /*probe=*/false);
    int clicks = 0;
    face.sceneObject().AddComponent<Button>().AddListener([&] { ++clicks; });

    // A finger that touches down, holds for two frames, and lifts.
    const bool pressedByFrame[] = {true, true, true, false, false};
    int frame = 0;
    // The source writes at most capacity samples and returns how many it wrote. It captures frame
    // by reference, so frame must stay alive while the engine polls.
    events->SetPointerSource([&](PointerSample* out, int capacity) {
        if (capacity < 1 || frame >= static_cast<int>(std::size(pressedByFrame)))
            return 0;
        // Moves one entry on per call, so the script matches the frames only if the source is
        // polled once in a frame.
        out[0] = {7, {50, 50}, pressedByFrame[frame++]};
        return 1;
    });
    engine.RunFrames(1);
    EXPECT_NE(events->pressedObject(7), nullptr);
    // Repeated pressed samples are a hold: they neither start a new press nor click.
    engine.RunFrames(2);
    EXPECT_EQ(clicks, 0);
    // The fourth sample is the first one not pressed. That change is the release, which clicks and
    // clears the pressed object.
    engine.RunFrames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events->pressedObject(7), nullptr);
}

TEST_F(UIEventTest, AHandlerMayDestroyWhatWasPressed) {
    Image& face = Box("Close", {0, 0, 100, 100}, nullptr, /*probe=*/false);
    Button& button = face.sceneObject().AddComponent<Button>();
    SceneObject* object = &face.sceneObject();
    // Destroys the button's own object while its listeners are being called, so the click must
    // stop before the next listener and not touch the button again.
    button.AddListener([object] { Destroy(object); });
    button.AddListener([] { g_events.push_back("second listener"); });
    Tap({10, 10});
    EXPECT_TRUE(g_events.empty());  // the button went with its object
    // After a frame the destroyed image must no longer be found by a press at the same place.
    engine.RunFrames(1);
    events->PointerDown(0, {10, 10});
    EXPECT_EQ(events->pressedObject(0), nullptr);
    EXPECT_FALSE(events->IsPointerOverUIElement(0));
}

// --- by-name messages

std::vector<std::string> g_messages;

// Left open for derivation, so that the tests can compare an operation registered on the base type
// with one registered on a derived type.
class PanelProbe : public Component {
    TL_COMPONENT(PanelProbe)
    void Show() { g_messages.push_back(sceneObject().name() + ".PanelProbe.Show"); }
    void Hide() { g_messages.push_back(sceneObject().name() + ".PanelProbe.Hide"); }
};
// Has its own registration under "Show" but none under "Hide", which falls back to the base
// type's.
class FailPanelProbe final : public PanelProbe {
    TL_COMPONENT(FailPanelProbe)
    void ShowFail() { g_messages.push_back(sceneObject().name() + ".FailPanelProbe.Show"); }
};
class SoundProbe final : public Component {
    TL_COMPONENT(SoundProbe)
    void Show() { g_messages.push_back(sceneObject().name() + ".SoundProbe.Show"); }
};
// Has no registered operation, so it must be passed over and not counted.
class Bystander final : public Component {
    TL_COMPONENT(Bystander)
};

// Runs during static initialisation, so the names are bound once for the whole process and not
// again for each test.
const bool kRegistered = [] {
    MessageRegistry::Register<PanelProbe>("Show", &PanelProbe::Show);
    MessageRegistry::Register<PanelProbe>("Hide", &PanelProbe::Hide);
    MessageRegistry::Register<FailPanelProbe>("Show", &FailPanelProbe::ShowFail);
    MessageRegistry::Register<SoundProbe>("Show", &SoundProbe::Show);
    return true;
}();

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kRegistered);
        g_messages.clear();
        engine.SetBuildList({{"UI", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    Engine engine;
};

TEST_F(MessagesTest, SendMessageRunsEveryReceiverOnTheObjectOnly) {
    SceneObject& target = SceneObject::Create("Target");
    target.AddComponent<PanelProbe>();
    target.AddComponent<Bystander>();
    target.AddComponent<FailPanelProbe>();
    target.AddComponent<SoundProbe>().SetEnabled(false);  // disabled components still receive
    // A child with a matching component shows that the message does not travel down: its name must
    // not appear in the list.
    SceneObject& other = SceneObject::Create("Other", &target);
    other.AddComponent<PanelProbe>();

    // PanelProbe, FailPanelProbe and the disabled SoundProbe make three; Bystander does not count.
    EXPECT_EQ(SendMessage(target, "Show"), 3);
    // The derived type's own registration runs, once, instead of the base type's.
    EXPECT_EQ(g_messages,
              (std::vector<std::string>{"Target.PanelProbe.Show", "Target.FailPanelProbe.Show",
                                        "Target.SoundProbe.Show"}));
    g_messages.clear();
    // Registered on the base type only: the derived component runs the base operation.
    EXPECT_EQ(SendMessage(target, "Hide"), 2);
    // Two identical lines, one from the plain component and one from the derived component running
    // the inherited Hide.
    EXPECT_EQ(g_messages,
              (std::vector<std::string>{"Target.PanelProbe.Hide", "Target.PanelProbe.Hide"}));
}

TEST_F(MessagesTest, NobodyReceivesOnAnInactiveObjectOrAnUnknownName) {
    SceneObject& target = SceneObject::Create("Menu");
    target.AddComponent<PanelProbe>();
    LogCapture log;
    EXPECT_EQ(SendMessage(target, "Explode"), 0);
    target.SetActive(false);
    // "Show" is registered for this component, so only the inactive object can explain the zero.
    EXPECT_EQ(SendMessage(target, "Show"), 0);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_TRUE(log.Contains("SendMessage Explode has no receiver on Menu"));
    // Both failed sends are logged, the unknown name and the inactive object.
    EXPECT_EQ(log.CountContaining("no receiver"), 2);
}

TEST_F(MessagesTest, ButtonSendsItsSceneMessagesAndCopiesPointAtTheCopy) {
    SceneObject& panel = SceneObject::Create("Panel");
    panel.AddComponent<PanelProbe>();
    SceneObject& buttonObject = SceneObject::Create("Hide", &panel);
    Button& button = buttonObject.AddComponent<Button>();
    // The message points at the button's own parent, a reference within the tree that is copied
    // below.
    button.onClickMessages.push_back({&panel, "Hide"});
    int codeClicks = 0;
    button.AddListener([&] { ++codeClicks; });

    SceneObject& copy = Instantiate(panel);
    // Renamed so that the log tells the copy's panel from the original.
    copy.SetName("Copy");
    Button* copiedButton = copy.GetChild(0)->GetComponent<Button>();
    ASSERT_NE(copiedButton, nullptr);
    ASSERT_EQ(copiedButton->onClickMessages.size(), 1u);
    // The reference must be redirected to the copied panel; left as it was, clicking the copy
    // would hide the original.
    EXPECT_EQ(copiedButton->onClickMessages[0].target.get(), &copy);

    copiedButton->Click();
    EXPECT_EQ(g_messages, std::vector<std::string>{"Copy.PanelProbe.Hide"});
    EXPECT_EQ(codeClicks, 0);  // code listeners stay with the original
    button.Click();
    EXPECT_EQ(codeClicks, 1);
}

}  // namespace

namespace {
class Marker final : public Component {
    TL_COMPONENT(Marker)
};
// The empty down handler makes this object take the press, which is what brings the release to it.
class GrowOnUp final : public Component, public IPointerDownHandler, public IPointerUpHandler {
    TL_COMPONENT(GrowOnUp)
    void OnPointerDown(const PointerEventData&) override {}
    // Adding eight components can reallocate the object's component list while the release is
    // still being handed to it, so the walk must not rely on old iterators.
    void OnPointerUp(const PointerEventData&) override {
        for (int i = 0; i < 8; ++i)
            sceneObject().AddComponent<Marker>();
    }
};

TEST_F(UIEventTest, APointerUpHandlerMayAddComponentsToItsObject) {
    Image& image = Box("Grower", Rect(0, 0, 100, 100), nullptr, false);
    SceneObject& o = image.sceneObject();
    o.AddComponent<GrowOnUp>();
    o.AddComponent<Marker>();  // the walk goes on past the handler
    events->PointerDown(0, {50, 50});
    events->PointerUp(0, {50, 50});
    // One marker from the setup and eight from a single release; a second call of the handler
    // would give 17.
    EXPECT_EQ(o.GetComponents<Marker>().size(), 9u);
}
}  // namespace
