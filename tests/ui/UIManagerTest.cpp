// The panel stack: full panels, popups, the history and the content checks of its references.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "TempDir.h"
#include "game/GameComponentTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "ui/UIManager.h"

namespace {

// Checks how UIManager opens, stacks and closes panels, and that the content check reports bad
// panel references. The fixture builds the manager, its panels and a filter in the scene callback;
// the game and tap-to-start panels begin active without having been shown through the manager.
// Tests change the stack with ShowPanel and ReturnToPreviousPanel, or fill the history directly,
// then compare the top, current, last and previous types with what is active. The content test
// uses no fixture: it writes a small content folder and checks it without loading the scene.
class UIManagerTest : public ::testing::Test {
protected:
    UIManagerTest() {
        InstallHeadlessPlatform(engine);
        engine.SetBuildList({{"Panels", [this] {
                                  SceneObject& root = SceneObject::Create("UI");
                                  manager = &root.AddComponent<UIManager>();
                                  manager->gamePanel = Make("Game", Panel::Type::Game, true);
                                  manager->tapToStart =
                                      Make("TapToStart", Panel::Type::TapToStart, true);
                                  manager->levelCompleted =
                                      Make("LevelCompleted", Panel::Type::LevelCompleted, false);
                                  manager->levelFailed =
                                      Make("FailedLevel", Panel::Type::FailedLevel, false);
                                  manager->lockUIPanel = Make("LockUI", Panel::Type::LockUI, false);
                                  // Makes ShowPanel open it as a popup even when the call passes
                                  // false for the popup argument.
                                  manager->lockUIPanel->isAlwaysPopup = true;
                                  filter = &SceneObject::Create("Filter");
                                  filter->SetActive(false);
                                  // Belongs to the failed panel alone and starts hidden, so its
                                  // state tells whether that panel's filter is in use.
                                  manager->levelFailed->filterImage = filter;
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    // The type is set by hand and does not come from the name. The active state comes last, once
    // the panel has its type.
    Panel* Make(const char* name, Panel::Type type, bool active) {
        SceneObject& o = SceneObject::Create(name);
        Panel& p = o.AddComponent<Panel>();
        p.panelType = type;
        o.SetActive(active);
        return &p;
    }
    bool Active(const Ref<Panel>& p) const { return p->sceneObject().activeSelf(); }

    Engine engine;
    UIManager* manager = nullptr;
    SceneObject* filter = nullptr;
};

// The manager does not count panels that were merely active at the start: there is nothing to
// close, so the last type is None and the history stays empty.
TEST_F(UIManagerTest, TheFirstPanelShownBecomesCurrentAndLeavesTheStartingPanelsAlone) {
    manager->ShowPanel(Panel::Type::LevelCompleted, false, false);
    EXPECT_EQ(manager->GetTopPanelOrPopupType(), Panel::Type::LevelCompleted);
    EXPECT_EQ(manager->GetCurrentPanelType(), Panel::Type::LevelCompleted);
    EXPECT_EQ(manager->GetLastPanelType(), Panel::Type::None);
    EXPECT_EQ(manager->previousPanelCount(), 0u);
    EXPECT_TRUE(Active(manager->levelCompleted));
    EXPECT_TRUE(manager->levelCompleted->isCurrentlyOpen);
    EXPECT_TRUE(Active(manager->gamePanel));
    EXPECT_TRUE(Active(manager->tapToStart));
}

TEST_F(UIManagerTest, APopupOverAFullPanelKeepsItShownAndReturningMakesItCurrentAgain) {
    manager->ShowPanel(Panel::Type::LevelCompleted, false, false);
    manager->ShowPanel(Panel::Type::LockUI, false, false);  // always a popup
    EXPECT_TRUE(manager->lockUIPanel->isCurrentlyPopup);
    EXPECT_TRUE(Active(manager->levelCompleted));
    // The top and the current panel part here: the popup lies on top, while the full panel beneath
    // it stays current and also goes into the history, where the return finds it.
    EXPECT_EQ(manager->GetCurrentPanelType(), Panel::Type::LevelCompleted);
    EXPECT_EQ(manager->GetFirstPreviousPanelType(), Panel::Type::LevelCompleted);

    EXPECT_EQ(manager->ReturnToPreviousPanel(), Panel::Type::LevelCompleted);
    EXPECT_FALSE(Active(manager->lockUIPanel));
    EXPECT_TRUE(Active(manager->levelCompleted));
    EXPECT_EQ(manager->GetTopPanelOrPopupType(), Panel::Type::LevelCompleted);
    // The last panel is the one just closed, not the one returned to.
    EXPECT_EQ(manager->GetLastPanelType(), Panel::Type::LockUI);
}

TEST_F(UIManagerTest, AFullPanelOverAPopupClosesItAndTheFilterFollowsTheTop) {
    manager->ShowPanel(Panel::Type::LevelCompleted, false, false);
    manager->ShowPanel(Panel::Type::LockUI, true, false);
    // A full panel does not leave a popup open beneath it. The popup is closed but enters the
    // history, so it is the first one to go back to.
    manager->ShowPanel(Panel::Type::FailedLevel, false, false);
    EXPECT_FALSE(Active(manager->lockUIPanel));
    EXPECT_FALSE(manager->lockUIPanel->isCurrentlyOpen);
    EXPECT_EQ(manager->GetFirstPreviousPanelType(), Panel::Type::LockUI);
    EXPECT_TRUE(filter->activeSelf());
    // Takes the failed panel off the top, and its filter must go with it.
    manager->ReturnToPreviousPanel();
    EXPECT_FALSE(filter->activeSelf());
}

TEST_F(UIManagerTest, TheHistoryReturnsNoneWhenEmptyAndRemovingKeepsTheOrder) {
    // With an empty history both forms of return answer None, and the delayed one has nothing to
    // wait for.
    EXPECT_EQ(manager->ReturnToPreviousPanel(), Panel::Type::None);
    EXPECT_EQ(manager->ReturnToPreviousPanelWithDelay(0.5f), Panel::Type::None);
    manager->AddToPreviousPanels(Panel::Type::Game, false, false);
    manager->AddToPreviousPanels(Panel::Type::LockUI, false, false);
    manager->AddToPreviousPanels(Panel::Type::FailedLevel, false, false);
    manager->AddToPreviousPanels(Panel::Type::LockUI, false, false);
    // Removes both LockUI entries, not just the newest. The history, from the top, goes from
    // LockUI, FailedLevel, LockUI, Game to FailedLevel, Game.
    manager->RemoveFromPreviousPanels(Panel::Type::LockUI);
    ASSERT_EQ(manager->previousPanelCount(), 2u);
    EXPECT_EQ(manager->GetFirstPreviousPanelType(), Panel::Type::FailedLevel);
    // Popped directly to see the entry beneath, without opening or closing a panel.
    manager->previousPanels.pop();
    EXPECT_EQ(manager->GetFirstPreviousPanelType(), Panel::Type::Game);
}

TEST_F(UIManagerTest, ADelayedReturnWaitsItsGameSeconds) {
    manager->ShowPanel(Panel::Type::LevelCompleted, false, false);
    manager->ShowPanel(Panel::Type::FailedLevel, false, false);
    // The answer comes at once and names the panel that will be shown; the switch itself follows
    // after the delay.
    EXPECT_EQ(manager->ReturnToPreviousPanelWithDelay(0.5f), Panel::Type::LevelCompleted);
    // 20 frames are about 0.33 s, short of the half second, so the failed panel is still on top.
    // The next 20 bring it to about 0.67 s, past the delay.
    engine.RunFrames(20);
    EXPECT_EQ(manager->GetTopPanelOrPopupType(), Panel::Type::FailedLevel);
    engine.RunFrames(20);
    EXPECT_EQ(manager->GetTopPanelOrPopupType(), Panel::Type::LevelCompleted);
}

TEST_F(UIManagerTest, ATypeItDoesNotShowIsLoggedNotACrash) {
    LogCapture log;
    // The fixture makes no Shop panel. The request must leave the stack empty and log a single
    // line.
    manager->ShowPanel(Panel::Type::Shop, false, false);
    EXPECT_EQ(manager->GetTopPanelOrPopupType(), Panel::Type::None);
    EXPECT_EQ(log.CountContaining("no panel of type Shop"), 1);
}

// A level's panel references are checked when the scene is read: missing or of the wrong type.
TEST(UIManagerContent, MissingAndWrongPanelsAreContentErrorsNamingTheField) {
    TempDir dir;
    // Needed first, because an ofstream does not create missing directories and the scene file
    // would not be written.
    std::filesystem::create_directories(dir.path() / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the content is read.
    std::ofstream(dir.path() / "build.json") << R"({"scenes": ["scenes/a.json"]})";
    // One correct reference and three bad ones: "Start" is a TapToStart panel, so it fits
    // tapToStart but has the wrong type for gamePanel and levelFailed, and levelCompleted is null.
    std::ofstream(dir.path() / "scenes/a.json") << R"({"objects": [
        {"name": "UI", "components": [{"type": "UIManager",
            "tapToStart": "Start", "gamePanel": "Start", "levelCompleted": null,
            "levelFailed": "Start"}]},
        {"name": "Start", "components": [{"type": "Panel", "panelType": "TapToStart"}]}
    ]})";
    // Needs the game's types as well as the defaults, as the scene uses UIManager and Panel.
    // Declared before the engine, it is destroyed after it.
    ComponentRegistry registry = ComponentRegistry::Default();
    AddGameComponentTypes(registry);
    Engine engine;
    ContentLibrary& content = InstallContent(engine, dir.path().string(), registry);
    // Keyed by field: a second error for the same field would replace the first.
    std::map<std::string, std::string> errors;
    for (const ContentError& e : content.CheckAll())
        errors[e.field] = e.message;
    // If no error was reported for the field, operator[] adds an empty message, find() gives npos
    // and the check fails as it should.
    EXPECT_NE(errors["UIManager.gamePanel"].find("type TapToStart, not Game"), std::string::npos);
    EXPECT_NE(errors["UIManager.levelCompleted"].find("must name"), std::string::npos);
    EXPECT_NE(errors["UIManager.levelFailed"].find("not FailedLevel"), std::string::npos);
    // Uses count(), which adds no entry, to show that the correct reference raised no error.
    EXPECT_EQ(errors.count("UIManager.tapToStart"), 0u);
}

}  // namespace
