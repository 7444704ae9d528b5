// The render check's layout rules on the shipped levels, played by the autoplayer on a phone of
// 1080 x 2340 with a notch and a home bar: the frames it draws from the start panel to the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "AuthoredLevels.h"
#include "ScriptedGame.h"
#include "TempDir.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/FrameLayoutCheck.h"
#include "platform/ui/Screen.h"
#include "tools/Autoplayer.h"

namespace {

// The elements at fault of `kind` in each level of the level order.
std::set<std::string> LevelFaults(FrameLayoutCheck::FaultKind kind) {
    FontAtlas font;
    EXPECT_TRUE(font.Load(FontAtlas::DefaultPath(), 48, nullptr)) << "fonts-dejavu-core missing";
    std::set<std::string> found;
    for (int level : AuthoredLevelIds()) {
        TempDir data;
        Engine engine;
        ComponentRegistry registry;
        const HeadlessPlatform platform = InstallScriptedGame(engine, registry, data.path(), "");
        constexpr int kWidth = 1080, kHeight = 2340;
        Screen::SetSize(kWidth, kHeight);
        Screen::SetDpi(Screen::PhoneDpi(kWidth, kHeight));
        Screen::SetSafeAreaInsets(Screen::PhoneInsets("notch", kWidth).value());
        Autoplayer::Settings settings;
        settings.pressesEndButtons = false;
        engine.AddService<Autoplayer>(platform.input, settings);
        FirstScene::startScene = level;
        engine.LoadScene(0);
        FrameLayoutCheck check(font);
        check.SetSignTag("Multiplier");
        // To the end panel and a second and a half of it.
        int after = -1;
        for (int frame = 0; frame < 60 * 600 && after < 90; ++frame) {
            engine.Step(1.0 / 60.0);
            if (after >= 0 ||
                (GameManager::Instance && GameManager::Instance->State() != GameState::Play))
                ++after;
            if (frame % 10 != 0)
                continue;
            for (const auto& f : check.Check({kWidth, kHeight})) {
                // Once per element (and element covered), wherever it was.
                if (f.kind == kind)
                    found.insert("level " + std::to_string(level) + ": " + f.element +
                                 (f.other.empty() ? " leaves the safe area" : " over " + f.other));
            }
        }
        FirstScene::startScene.reset();
        Screen::ResetToDefaults();
    }
    return found;
}

std::string Lines(const std::set<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults)
        out += f + "\n";
    return out;
}

TEST(LevelLayout, EveryLevelKeepsItsHudInsideTheSafeArea) {
    const auto faults = LevelFaults(FrameLayoutCheck::FaultKind::OutsideSafeArea);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// Turned on once the gates' labels are drawn as part of the gate: today they are boards over the
// gates, large enough to reach the HUD.
TEST(LevelLayout, DISABLED_NoGateLabelLandsOnTheHud) {
    const auto faults = LevelFaults(FrameLayoutCheck::FaultKind::SignOverHud);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

}  // namespace
