// The render check's layout rules on small frames that show each fault: a HUD element in the
// notch's or the home bar's band, a sign in the world drawn where the HUD is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameLayoutCheck.h"

namespace {

using Kind = FrameLayoutCheck::FaultKind;

class FrameLayout : public ::testing::Test {
protected:
    static constexpr float kWidth = 1080, kHeight = 2340;
    static constexpr int kNotch = 132, kHomeBar = 84;

    void SetUp() override {
        ASSERT_TRUE(font.Load(FontAtlas::DefaultPath(), 48, nullptr))
            << "fonts-dejavu-core missing";
        Screen::ResetToDefaults();
        Screen::SetSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
        Screen::SetSafeAreaInsets({kNotch, kHomeBar, 0, 0});
        InstallUI(engine);
        engine.SetBuildList({{"Frame", [] {}}});
        engine.LoadScene(0);
        engine.RunFrames(1);
        canvas = &SceneObject::Create("Canvas").AddComponent<Canvas>();
        SceneObject& eye = SceneObject::Create("Main Camera");
        eye.SetTag("MainCamera");
        eye.SetPosition({0, 10, -10});
        eye.LookAt({0, 0, 0});
        eye.AddComponent<Camera>().fieldOfView = 60;
    }
    void TearDown() override { Screen::ResetToDefaults(); }

    // An image at `area`, in screen pixels from the bottom-left corner (y up).
    Image& Hud(const char* name, Rect area) {
        SceneObject& o = SceneObject::Create(name, &canvas->sceneObject());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(area.size());
        rt.SetAnchoredPosition(area.min());
        Image& image = o.AddComponent<Image>();
        image.color = Color(0.2f, 0.2f, 0.2f, 0.9f);
        return image;
    }
    // A gate's label in the world, tagged as the gate is.
    TextLabel3D& Sign(const char* name, Vec3 position, const char* tag = "Multiplier") {
        SceneObject& gate = SceneObject::Create(name);
        gate.SetTag(tag);
        gate.SetPosition(position);
        SceneObject& label = SceneObject::Create("Label", &gate);
        label.SetLocalPosition({0, 0, 0});
        auto& text = label.AddComponent<TextLabel3D>();
        text.text = "X2";
        text.fontSize = 100;
        text.faceCamera = true;
        return text;
    }
    std::vector<std::string> Faults(Kind kind) {
        check.SetSignTag("Multiplier");
        std::vector<std::string> out;
        for (const auto& f : check.Check({kWidth, kHeight})) {
            if (f.kind == kind)
                out.push_back(f.element + (f.other.empty() ? "" : " over " + f.other));
        }
        return out;
    }

    Engine engine;
    FontAtlas font;
    FrameLayoutCheck check{font};
    Canvas* canvas = nullptr;
};

TEST_F(FrameLayout, AFrameWithinItsSafeAreaAndSignsClearOfTheHudPasses) {
    Hud("Coins", {20, kHeight - kNotch - 140, 300, 120});
    Hud("Slider", {140, kHomeBar + 10, 800, 160});
    // A full-screen backdrop (a panel's dimming) may cover the notch and the home bar.
    Hud("Dim", {0, 0, kWidth, kHeight}).color = Color(0, 0, 0, 0.5f);
    Hud("Veil", {0, kHomeBar, kWidth, kHeight - kNotch - kHomeBar}).color = Color(0, 0, 0, 0.3f);
    // A panel waiting off screen draws nowhere the player sees.
    Hud("Parked", {kWidth + 50, 400, 600, 600});
    Sign("Gate", {0, 0, 0});
    EXPECT_TRUE(check.Check({kWidth, kHeight}).empty())
        << FrameLayoutCheck::Describe(check.faults().front());
    EXPECT_EQ(check.hud().size(), 2u)
        << "coins and slider; the backdrop and the parked panel aside";
    ASSERT_EQ(check.signs().size(), 1u);
    const auto& sign = check.signs().front().box;
    EXPECT_LT(sign.x0, kWidth / 2);
    EXPECT_GT(sign.x1, kWidth / 2) << "the gate at the origin, in the middle of the screen";
}

TEST_F(FrameLayout, HudElementsOutsideTheSafeAreaAreFaults) {
    struct Case {
        const char* name;
        Rect area;
        Vec3 scale;
        bool fault;
    };
    const Case cases[] = {
        {"in the notch's band", {20, kHeight - 100, 300, 80}, {1, 1, 1}, true},
        {"reaching into it by a few pixels",
         {20, kHeight - kNotch - 100, 300, 104},
         {1, 1, 1},
         true},
        {"on the home bar", {400, 20, 280, 50}, {1, 1, 1}, true},
        {"past the left edge", {-40, 900, 300, 100}, {1, 1, 1}, true},
        {"along the safe area's top edge",
         {0, kHeight - kNotch - 100, kWidth, 100},
         {1, 1, 1},
         false},
        // Its rectangle fits; what is drawn of it, scaled from its corner, does not.
        {"scaled out of it", {20, kHeight - kNotch - 200, 300, 100}, {1, 2.5f, 1}, true},
    };
    for (const Case& c : cases) {
        Image& image = Hud(c.name, c.area);
        image.sceneObject().SetLocalScale(c.scale);
        const std::vector<std::string> faults = Faults(Kind::OutsideSafeArea);
        EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.name;
        if (c.fault && !faults.empty()) {
            EXPECT_NE(faults.front().find(c.name), std::string::npos) << faults.front();
        }
        Destroy(&image.sceneObject());
        engine.RunFrames(1);
    }
}

TEST_F(FrameLayout, ASignDrawnWhereTheHudIsIsAFault) {
    // The gate at the origin lands in the middle of the screen; a HUD button lies there.
    Image& button = Hud("Button", {kWidth / 2 - 100, kHeight / 2 - 100, 200, 200});
    TextLabel3D& label = Sign("GateX2", {0, 0, 0});
    EXPECT_EQ(Faults(Kind::SignOverHud),
              std::vector<std::string>{"GateX2/Label over Canvas/Button"});

    // Moved aside in the world, it clears the button.
    label.sceneObject().parent()->SetPosition({6, 0, 0});
    EXPECT_TRUE(Faults(Kind::SignOverHud).empty());

    // A board drawn as part of the label counts as the label: wide enough, it reaches the button.
    SceneObject& board = SceneObject::Create("Backing", &label.sceneObject());
    board.AddComponent<MeshFilter>().SetMesh(
        std::make_shared<const Mesh>(MeshBuilder::Box({16.0f, 1.5f, 0.05f})));
    board.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create("Board", Color::black()));
    EXPECT_EQ(Faults(Kind::SignOverHud),
              std::vector<std::string>{"GateX2/Label over Canvas/Button"});
    Destroy(&board);
    engine.RunFrames(1);

    // Text that is no sign of the level (a name tag) is not held to it; nor is a sign behind the
    // camera.
    Sign("NameTag", {0, 0, 0}, "Player");
    Sign("Behind", {0, 12, -14});
    EXPECT_TRUE(Faults(Kind::SignOverHud).empty());
    (void)button;
}

}  // namespace
