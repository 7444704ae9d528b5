// The user interface as overlay geometry: where images and text land on the screen, fills,
// drawing order. Overlay pixels count from the top-left corner, y down.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/UiGeometry.h"

namespace {

struct Bounds2 {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Bounds2 BoundsOf(const SpriteBatch& batch, size_t first = 0) {
    Bounds2 b;
    const auto& v = batch.vertices();
    for (size_t i = first; i < v.size(); ++i) {
        b.x0 = std::min(b.x0, v[i].x);
        b.x1 = std::max(b.x1, v[i].x);
        b.y0 = std::min(b.y0, v[i].y);
        b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
}

class RenderUi : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::ResetToDefaults();
        Screen::SetSize(1000, 2000);
        InstallUI(engine);
        engine.SetBuildList({{"UI", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        canvas = &SceneObject::Create("Canvas").AddComponent<Canvas>();
    }
    void TearDown() override { Screen::ResetToDefaults(); }

    // Anchored at the screen's bottom-left corner, `area` in screen pixels (y up).
    template <class G>
    G& Add(const char* name, Rect area) {
        SceneObject& o = SceneObject::Create(name, &canvas->sceneObject());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(area.size());
        rt.SetAnchoredPosition(area.min());
        return o.AddComponent<G>();
    }
    void Paint() {
        batch.Clear();
        AddUserInterface(batch, font, {1000, 2000});
    }

    Engine engine;
    Canvas* canvas = nullptr;
    FontAtlas font;  // not loaded unless a test loads it
    SpriteBatch batch;
};

TEST_F(RenderUi, ImagesLandWhereTheirRectanglesAreWithYDown) {
    Image& image = Add<Image>("Panel", {100, 200, 300, 400});
    image.color = Color(1, 0, 0, 1);
    Paint();
    ASSERT_EQ(batch.triangleCount(), 2);
    const Bounds2 b = BoundsOf(batch);
    EXPECT_NEAR(b.x0, 100, 1e-3f);
    EXPECT_NEAR(b.x1, 400, 1e-3f);
    EXPECT_NEAR(b.y0, 2000 - 600, 1e-3f);
    EXPECT_NEAR(b.y1, 2000 - 200, 1e-3f);
    EXPECT_EQ(batch.vertices()[0].r, 1.0f);

    // A transparent or disabled graphic draws nothing.
    image.color.a = 0;
    Paint();
    EXPECT_EQ(batch.triangleCount(), 0);
    image.color.a = 1;
    image.SetEnabled(false);
    Paint();
    EXPECT_EQ(batch.triangleCount(), 0);
}

TEST_F(RenderUi, FillsShowTheFilledPart) {
    struct Case {
        FillMethod method;
        int origin;
        float x0, x1, y0, y1;  // overlay pixels
    };
    // The image spans x 0..200 and screen y 0..100 (overlay y 1900..2000); filled to a quarter.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0, 50, 1900, 2000},
        {FillMethod::Horizontal, 1, 150, 200, 1900, 2000},
        {FillMethod::Vertical, 0, 0, 200, 1975, 2000},
        {FillMethod::Vertical, 1, 0, 200, 1900, 1925},
    };
    Image& bar = Add<Image>("Bar", {0, 0, 200, 100});
    bar.type = ImageType::Filled;
    bar.SetFillAmount(0.25f);
    for (const Case& c : cases) {
        bar.fillMethod = c.method;
        bar.fillOrigin = c.origin;
        Paint();
        const Bounds2 b = BoundsOf(batch);
        EXPECT_NEAR(b.x0, c.x0, 1e-3f);
        EXPECT_NEAR(b.x1, c.x1, 1e-3f);
        EXPECT_NEAR(b.y0, c.y0, 1e-3f);
        EXPECT_NEAR(b.y1, c.y1, 1e-3f);
    }
    // A radial quarter from the top, clockwise, covers the top-right quarter of the rectangle.
    bar.fillMethod = FillMethod::Radial360;
    bar.fillOrigin = 2;
    Paint();
    const Bounds2 b = BoundsOf(batch);
    EXPECT_NEAR(b.x0, 100, 1e-2f);
    EXPECT_NEAR(b.x1, 200, 1e-2f);
    EXPECT_NEAR(b.y0, 1900, 1e-2f);
    EXPECT_NEAR(b.y1, 1950, 1e-2f);
    bar.SetFillAmount(0);
    Paint();
    EXPECT_EQ(batch.triangleCount(), 0);
}

TEST_F(RenderUi, TextIsAlignedInItsRectangleAndDrawnAfterWhatIsBehindIt) {
    ASSERT_TRUE(font.Load(FontAtlas::DefaultPath(), 48, nullptr)) << "fonts-dejavu-core missing";
    Add<Image>("Back", {0, 0, 1000, 200});
    Text& label = Add<Text>("Label", {0, 0, 1000, 200});
    label.text = "Level 3";
    label.fontSize = 60;
    struct Case {
        TextAnchor anchor;
        bool left, right;  // text hugs the left or right edge
    };
    for (const Case c :
         {Case{TextAnchor::MiddleLeft, true, false}, Case{TextAnchor::MiddleRight, false, true},
          Case{TextAnchor::MiddleCenter, false, false}}) {
        label.alignment = c.anchor;
        Paint();
        ASSERT_GT(batch.triangleCount(), 2);
        // The image's two triangles come first: the text is drawn over it.
        const Bounds2 t = BoundsOf(batch, 6);
        EXPECT_EQ(t.x0 < 50, c.left);
        EXPECT_EQ(t.x1 > 950, c.right);
        EXPECT_GT(t.y0, 1800);  // inside the rectangle (overlay y 1800..2000)
        EXPECT_LT(t.y1, 2000);
        EXPECT_NEAR((t.y0 + t.y1) * 0.5f, 1900, 25);  // vertically centred
        if (!c.left && !c.right) {
            EXPECT_NEAR((t.x0 + t.x1) * 0.5f, 500, 10);
        }
    }
}

}  // namespace
