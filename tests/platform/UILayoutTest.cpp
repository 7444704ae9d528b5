/*
 * Builds small UI trees under a canvas, changes the simulated screen and compares the resulting
 * screen rectangles with values worked out by hand. The fixture starts an engine and a canvas,
 * Element turns a Layout into a RectTransform, and a test then resizes the screen and reads
 * screenRect, in some cases without running a frame, so the rectangle must be current as soon as
 * it is asked for. Rectangles start at the bottom-left corner of the screen and y grows upwards.
 * Screen is static state shared between tests, so it has to be put back to its defaults around
 * them.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/UI.h"

namespace {

// Compares field by field, so a failure names the coordinate that is off. The tolerance absorbs
// float rounding from anchor fractions and canvas scale.
void ExpectRect(Rect actual, Rect expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

// Tests fill this with positional braces, so the field order matters. sizeDelta is added to the
// distance between the anchors: it is the full size where both anchors meet, and a negative value
// shrinks a stretched element.
struct Layout {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

// A running scene holding one root canvas.
class UILayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::ResetToDefaults();
        engine.SetBuildList({{"UI", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        // Created after the load and a first frame, so the canvas joins a scene that is already
        // running instead of being made by the scene's builder.
        canvas = &SceneObject::Create("Canvas").AddComponent<Canvas>();
    }
    void TearDown() override { Screen::ResetToDefaults(); }

    // Applies a Layout to a new object. A null parent means the canvas, so an element is nested
    // only when a test passes another element's object.
    RectTransform& Element(const char* name, const Layout& l, SceneObject* parent = nullptr) {
        SceneObject& o = SceneObject::Create(name, parent ? parent : &canvas->sceneObject());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors(l.anchorMin, l.anchorMax);
        rt.SetPivot(l.pivot);
        rt.SetSizeDelta(l.sizeDelta);
        rt.SetAnchoredPosition(l.anchoredPosition);
        return rt;
    }

    Engine engine;
    Canvas* canvas = nullptr;
};

TEST_F(UILayoutTest, AnchorsPlaceElementsOnEveryScreenSize) {
    struct Case {
        const char* name;
        Layout layout;
        // Expected screen rectangle on a w x h screen.
        Rect (*expected)(float w, float h);
    };
    // The pivot point lands at the anchor plus anchoredPosition, and the rectangle is laid around
    // it. For "stretch inset" on 1000x2000 the size is 960x1940 and the centre is (490, 990), so
    // the corner is (490 - 480, 990 - 970) = (10, 20). For "top-right" the pivot is the far corner
    // at (w - 10, h - 20), and subtracting 100x50 gives (w - 110, h - 70).
    const Case cases[] = {
        {"stretch",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         [](float w, float h) { return Rect(0, 0, w, h); }},
        {"stretch inset",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {-40, -60}},
         [](float w, float h) { return Rect(10, 20, w - 40, h - 60); }},
        {"bottom-left",
         {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
         [](float, float) { return Rect(10, 20, 100, 50); }},
        {"top-right",
         {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}},
         [](float w, float h) { return Rect(w - 110, h - 70, 100, 50); }},
        {"centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {200, 100}},
         [](float w, float h) { return Rect(w / 2 - 100, h / 2 - 20, 200, 100); }},
        {"top strip",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}},
         [](float w, float h) { return Rect(0, h - 120, w, 120); }},
    };
    // Created once, before the first resize, so both screen sizes are checked on the same objects
    // and the second pass also shows that the first left nothing behind.
    std::vector<RectTransform*> elements;
    for (const Case& c : cases)
        elements.push_back(&Element(c.name, c.layout));

    const std::pair<int, int> screens[] = {{1000, 2000}, {540, 960}};
    for (auto [w, h] : screens) {
        Screen::SetSize(w, h);
        engine.RunFrames(1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " on " + std::to_string(w) + "x" +
                         std::to_string(h));
            ExpectRect(elements[i]->screenRect(),
                       cases[i].expected(static_cast<float>(w), static_cast<float>(h)));
            // A resize moves the object but keeps what the designer set.
            EXPECT_EQ(elements[i]->anchoredPosition(), cases[i].layout.anchoredPosition);
        }
    }
}

// The scale follows the width here: 540 / 1080 = 0.5 and 2160 / 1080 = 2. Canvas size is in
// reference units, so its height stays 960 / 0.5 = 1920. On the small screen the button is 200x100
// pixels with its corner at (270 - 100, 50) = (170, 50).
TEST_F(UILayoutTest, ScaleWithScreenSizeKeepsTheReferenceLayout) {
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1080, 1920};
    RectTransform& button =
        Element("Button", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {400, 200}});
    const std::pair<int, int> screens[] = {{540, 960}, {2160, 3840}};
    for (auto [w, h] : screens) {
        Screen::SetSize(w, h);
        const float s = static_cast<float>(w) / 1080.0f;
        EXPECT_FLOAT_EQ(canvas->scale(), s);
        EXPECT_FLOAT_EQ(canvas->size().y, 1920.0f);
        ExpectRect(button.screenRect(),
                   Rect(static_cast<float>(w) / 2 - 200 * s, 100 * s, 400 * s, 200 * s));
    }
    // Matching the height on a wider screen.
    canvas->matchWidthOrHeight = 1.0f;
    // A square screen separates the two modes: by height the scale is 1920 / 1920 = 1, while by
    // width it would be about 1.78.
    Screen::SetSize(1920, 1920);
    EXPECT_FLOAT_EQ(canvas->scale(), 1.0f);
}

TEST_F(UILayoutTest, PanelFitsTheSafeArea) {
    Screen::SetSize(1000, 2000);
    Screen::SetSafeArea({0, 100, 1000, 1800});
    RectTransform& panel = Element("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    const Rect area = Screen::safeArea();
    // Turns pixels into anchor fractions: 100 / 2000 = 0.05 and 1900 / 2000 = 0.95. With a zero
    // offset and zero sizeDelta the panel then covers exactly the area between its anchors.
    panel.SetAnchors({area.x / Screen::width(), area.y / Screen::height()},
                     {area.xMax() / Screen::width(), area.yMax() / Screen::height()});
    EXPECT_FLOAT_EQ(panel.anchorMin().y, 0.05f);
    EXPECT_FLOAT_EQ(panel.anchorMax().y, 0.95f);
    ExpectRect(panel.screenRect(), area);

    // A child pinned to the panel's top-left corner sits under the notch, not behind it.
    RectTransform& label =
        Element("Level", {{0, 1}, {0, 1}, {0, 1}, {20, -10}, {300, 80}}, &panel.sceneObject());
    // The anchor is the panel's top at 1900, not the screen's at 2000. The pivot sits 10 below it,
    // at 1890, and the 80 high label reaches down to 1810.
    ExpectRect(label.screenRect(), Rect(20, 1900 - 10 - 80, 300, 80));
}

TEST_F(UILayoutTest, SafeAreaIsClippedToTheScreenAndResetBySize) {
    Screen::SetSize(1000, 2000);
    // Sticks out on three sides. The x range -50 to 1950 is cut to 0 to 1000, and the y range 100
    // to 3100 to 100 to 2000, which leaves a height of 1900. The later SetSize drops this area for
    // the full new screen.
    Screen::SetSafeArea({-50, 100, 2000, 3000});
    ExpectRect(Screen::safeArea(), Rect(0, 100, 1000, 1900));
    Screen::SetSize(800, 600);
    ExpectRect(Screen::safeArea(), Rect(0, 0, 800, 600));
}

TEST_F(UILayoutTest, MovingTheObjectIsReadBackAsAnchoredPosition) {
    RectTransform& knob = Element("Knob", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 50}, {80, 80}});
    // What a position tween does: it writes the local position.
    Vec3 local = knob.sceneObject().localPosition();
    knob.sceneObject().SetLocalPosition(local + Vec3(0, 115, 0));
    // The anchors did not move, so the shift of 115 is added one to one: 50 + 115 = 165.
    EXPECT_EQ(knob.anchoredPosition(), Vec2(0, 165));

    // The moved position survives a resize, as an anchored position.
    Screen::SetSize(1000, 2000);
    engine.RunFrames(1);
    EXPECT_EQ(knob.anchoredPosition(), Vec2(0, 165));
    // On the 1000 wide screen the anchor is at x 500, so the centre is (500, 165) and the corner
    // lies 40 to the left of it and 40 below.
    ExpectRect(knob.screenRect(), Rect(460, 125, 80, 80));
}

// Holder and Start differ in size and anchors, so keeping the icon's old anchoredPosition would
// move it. It has to be worked out again against the new parent, and the check after a frame shows
// that layout does not undo it.
TEST_F(UILayoutTest, ReparentingKeepsTheScreenPositionWhenAsked) {
    RectTransform& holder = Element("Holder", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}});
    RectTransform& start =
        Element("Start", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
    RectTransform& icon =
        Element("Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {50, 50}},
                &start.sceneObject());
    const Rect before = icon.screenRect();
    icon.sceneObject().SetParent(&holder.sceneObject(), true);
    ExpectRect(icon.screenRect(), before);
    engine.RunFrames(1);
    ExpectRect(icon.screenRect(), before);
}

TEST_F(UILayoutTest, ScaleShowsInTheWorldCornersAroundThePivot) {
    RectTransform& label = Element("Label", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {100, 40}});
    label.sceneObject().SetLocalScale({1.5f, 1.5f, 1});
    // The size grows to 150x60 around the pivot at (100, 100), giving x 25 to 175 and y 70 to 130.
    // The point (30, 75) is inside only because of the scale: unscaled, the label starts at (50,
    // 80).
    ExpectRect(label.screenRect(), Rect(25, 70, 150, 60));
    EXPECT_TRUE(label.ContainsScreenPoint({30, 75}));
    EXPECT_FALSE(label.ContainsScreenPoint({20, 75}));
}

// Adding an Image supplies the RectTransform it needs, and just one. Fill amounts outside 0 to 1
// are clamped to the nearer end.
TEST_F(UILayoutTest, GraphicsGetARectTransform) {
    SceneObject& o = SceneObject::Create("Icon", &canvas->sceneObject());
    Image& image = o.AddComponent<Image>();
    ASSERT_NE(image.rectTransform(), nullptr);
    EXPECT_EQ(o.GetComponents<RectTransform>().size(), 1u);
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.SetFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

}  // namespace

namespace {
// The corner element must measure against the copied canvas. Its pivot is its own bottom-right
// corner, so x is the screen width less 100: 900 at first, then 400 straight after the resize,
// with no frame run.
TEST_F(UILayoutTest, CopiedCanvasLaysOutItsOwnTree) {
    Screen::SetSize(1000, 2000);
    Element("Corner", {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100}});
    SceneObject& copy = Instantiate(canvas->sceneObject());
    auto* corner = copy.GetChild(0)->GetComponent<RectTransform>();
    ASSERT_NE(corner, nullptr);
    ExpectRect(corner->screenRect(), Rect(900, 0, 100, 100));
    Screen::SetSize(500, 500);
    ExpectRect(corner->screenRect(), Rect(400, 0, 100, 100));
}
}  // namespace

// A simulated phone: the safe area leaves out the insets, and the notch preset scales with the
// screen's width.
TEST(ScreenSimulation, InsetsShrinkTheSafeAreaAndThePresetScalesWithTheWidth) {
    Screen::SetSize(1080, 2340);
    const std::optional<ScreenInsets> notch = Screen::PhoneInsets("notch", 1080);
    ASSERT_TRUE(notch.has_value());
    Screen::SetSafeAreaInsets(*notch);
    const Rect safe = Screen::safeArea();
    EXPECT_EQ(safe.yMax(), 2340.0f - 132.0f);
    EXPECT_EQ(safe.yMin(), 84.0f);
    EXPECT_EQ(safe.width, 1080.0f);
    EXPECT_EQ(Screen::PhoneInsets("notch", 540)->top, 66);
    EXPECT_FALSE(Screen::PhoneInsets("oval", 1080).has_value());
    EXPECT_NEAR(Screen::PhoneDpi(1080, 2340), 400.0f, 0.5f);
    Screen::ResetToDefaults();
}
