// The first level of the shipped content played headless the way a player plays it: a script of
// taps and keys goes through the headless input backend, and what the player would see (panels,
// labels), hear, feel and keep (the saved record) is read back. The developer keys stand in for
// the race's end: B makes the Blue cart finish, R the Red one, W is LevelCompletedTest and L a
// fall's LevelFailed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "TempDir.h"
#include "events/EventTrace.h"
#include "feedback/SoundEffectPlayer.h"
#include "feedback/VibrationManager.h"
#include "game/GameComponentTypes.h"
#include "game/GameManager.h"
#include "levels/FirstScene.h"
#include "levels/LevelManager.h"
#include "levels/SaveManager.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "platform/content/ContentLibrary.h"
#include "platform/file/FilePrefsStore.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/headless/InputScript.h"
#include "game/TeamPaint.h"
#include "platform/Rendering.h"
#include "ui/SettingsToggleButton.h"
#include "ui/TapToStartPanel.h"
#include "world/FinishCelebration.h"

namespace {

using vexoEventSystem::EventTrace;
using vexoEventSystem::EventTraceSink;
using vexoEventSystem::TraceValue;

constexpr const char* kPanels = "LevelSkeleton/Canvas/SafeArea/";

// The flow's own events; the rivals racing meanwhile raise theirs, which are not traced here.
struct TraceLog : EventTraceSink {
    std::vector<std::string> lines;
    void Raised(std::string_view name, const TraceValue* values, int count) override {
        static constexpr std::string_view kFlow[] = {
            "OnGameStateChanged", "StartGame",     "PauseGame",
            "StartUserInput",     "StopUserInput", "StopGame",
            "LevelCompleted",     "LevelFailed",   "GameFinishedATeamWon"};
        if (std::find(std::begin(kFlow), std::end(kFlow), name) == std::end(kFlow))
            return;
        std::string line(name);
        for (int i = 0; i < count; ++i) {
            line += ' ';
            if (values[i].kind == TraceValue::Kind::Name)
                line += values[i].name;
            else
                line += std::to_string(values[i].integer);
        }
        lines.push_back(line);
    }
};

SceneObject* Find(std::string_view path) {
    for (SceneObject* o : AllSceneObjects()) {
        if (o->path() == path)
            return o;
    }
    return nullptr;
}

class LevelFlow : public ::testing::Test {
protected:
    ~LevelFlow() override { EventTrace::SetSink(nullptr); }

    // Starts the game as `tracklayer sim` does, on the saved progress in `data`, with `script`.
    void Start(const std::string& script = "") {
        _engine.reset();
        _engine = std::make_unique<Engine>();
        Screen::ResetToDefaults();
        registry = ComponentRegistry::Default();
        AddGameComponentTypes(registry);
        platform.emplace(InstallHeadlessPlatform(*_engine));
        store = InstallFilePrefsStore(*_engine, data.path());
        const std::string dir = (std::filesystem::path(TRACKLAYER_SOURCE_DIR) / "content").string();
        ContentLibrary& content = InstallContent(*_engine, dir, registry);
        ASSERT_TRUE(content.errors().empty());
        Feed(script);
        FirstScene::startScene.reset();
        _engine->LoadScene(0);
        // Start-up opens the level the saved progress asks for (the tutorial on a fresh one).
        Frames(2);
        ASSERT_EQ(SceneManager::activeSceneBuildIndex(), LevelManager::Instance->CurrentLevelID());
    }

    // Queues a script from the next frame on (frame 1 of the script is the next frame).
    void Feed(const std::string& script) {
        std::string why;
        std::optional<InputScript> parsed = InputScript::Parse(script, &why);
        ASSERT_TRUE(parsed) << why;
        parsed->Feed(platform->input, 1.0 / 60.0,
                     {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
    }

    void Frames(int n) { _engine->RunFrames(n); }

    // A script line tapping the middle of an object's on-screen rectangle.
    static std::string TapOn(std::string_view path, int frame = 1) {
        SceneObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (o == nullptr)
            return {};
        UI::UpdateLayout();
        const Rect r = o->GetComponent<RectTransform>()->screenRect();
        const float x = (r.x + r.width / 2) / static_cast<float>(Screen::width());
        const float y = (r.y + r.height / 2) / static_cast<float>(Screen::height());
        std::string line = std::to_string(frame);
        line += " tap ";
        line += std::to_string(x);
        line += ' ';
        line += std::to_string(y);
        line += '\n';
        return line;
    }

    static bool Shown(std::string_view path) {
        SceneObject* o = Find(path);
        return o != nullptr && o->activeInHierarchy();
    }

    // Runs frames until the object is shown; the frames it took, or -1.
    int FramesUntilShown(std::string_view path, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Shown(path))
                return i;
        }
        return -1;
    }

    std::string StoredRecord() const { return store->GetString("save").value_or(""); }
    static int32_t Counter() { return SaveManager::Instance->GetLevelCounter(); }
    static std::string LevelLabel() {
        return Find(std::string(kPanels) + "GamePanel/LevelLabel")->GetComponent<Text>()->text;
    }

    void TapToStart() {
        Feed(TapOn(std::string(kPanels) + "TapToStart/Card"));
        Frames(3);
        ASSERT_FALSE(Shown(std::string(kPanels) + "TapToStart"));
    }

    TempDir data;
    ComponentRegistry registry;
    std::optional<HeadlessPlatform> platform;
    std::shared_ptr<FilePrefsStore> store;

private:
    std::unique_ptr<Engine> _engine;
};

TEST_F(LevelFlow, TheRaceWaitsUnderTheTapToStartPanelAndTheTapStartsItSilently) {
    Start();
    TraceLog trace;
    EventTrace::SetSink(&trace);
    const float loaded = Time::time();
    const float loadedReal = Time::realtimeSinceStartup();
    Frames(90);
    // Covered: the game clock has not moved, so no team can have raced ahead.
    EXPECT_TRUE(Shown(std::string(kPanels) + "TapToStart"));
    EXPECT_EQ(Time::time(), loaded);
    EXPECT_NEAR(Time::realtimeSinceStartup() - loadedReal, 1.5f, 0.01f);

    TapToStart();
    const float afterTap = Time::time();
    Frames(60);
    EXPECT_NEAR(Time::time() - afterTap, 1.0f, 0.02f);
    EXPECT_TRUE(Shown(std::string(kPanels) + "GamePanel"));
    EXPECT_EQ(GameManager::Instance->State(), GameState::Play);
    // The state was Play already: the tap raises nothing.
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(LevelFlow, ABlueWinSavesTheNextLevelThenShowsTheSuccessPanelAfterItsRealDelay) {
    Start();
    TapToStart();
    TraceLog trace;
    EventTrace::SetSink(&trace);
    const std::string before = StoredRecord();
    // A stopped game clock must not hold the panel back: its delay runs in real time.
    Time::SetTimeScale(0.0f);
    Feed("1 key B\n");
    Frames(1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"GameFinishedATeamWon Blue", "StopGame"}));
    // Saved at once, before the panel shows.
    EXPECT_EQ(Counter(), 2);
    EXPECT_NE(StoredRecord(), before);
    const int chosen = LevelManager::Instance->CurrentLevelID();
    EXPECT_FALSE(Shown(std::string(kPanels) + "LevelCompleted"));
    EXPECT_FALSE(Shown("LevelSkeleton/Input/Joystick")) << "the joystick goes at a win";
    EXPECT_TRUE(Shown("LevelSkeleton/Input"));
    EXPECT_FALSE(Shown(std::string(kPanels) + "GamePanel/LevelLabel"));

    const float won = Time::realtimeSinceStartup();
    const int frames = FramesUntilShown(std::string(kPanels) + "LevelCompleted", 240);
    ASSERT_GT(frames, 0) << "no success panel";
    EXPECT_NEAR(Time::realtimeSinceStartup() - won, GameManager::Instance->successUIDelay, 0.05f);
    EXPECT_FALSE(Shown(std::string(kPanels) + "FailedLevel"));

    // Next opens the level the win chose, whose label counts the win.
    Time::SetTimeScale(1.0f);
    Frames(20);
    Feed(TapOn(std::string(kPanels) + "LevelCompleted/Card/NextButton"));
    Frames(4);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), chosen);
    EXPECT_TRUE(Shown(std::string(kPanels) + "TapToStart"));
    EXPECT_EQ(LevelLabel(), "Level 2");
}

struct Loss {
    const char* name;
    const char* key;
    std::vector<std::string> trace;
    // What the fail panel says under its title.
    const char* subtitle;
};

void PrintTo(const Loss& loss, std::ostream* os) {
    *os << loss.name;
}

class LevelLosses : public LevelFlow, public ::testing::WithParamInterface<Loss> {};

TEST_P(LevelLosses, ShowTheFailPanelChangeNothingSavedAndRestartReplaysTheLevel) {
    Start();
    TapToStart();
    TraceLog trace;
    EventTrace::SetSink(&trace);
    const std::string before = StoredRecord();
    std::string key = "1 key ";
    key += GetParam().key;
    key += '\n';
    Feed(key);
    const int frames = FramesUntilShown(std::string(kPanels) + "FailedLevel", 240);
    ASSERT_GT(frames, 0);
    EXPECT_NEAR(frames / 60.0f, GameManager::Instance->failUIDelay, 0.05f);
    EXPECT_EQ(trace.lines, GetParam().trace);
    EXPECT_EQ(Find(std::string(kPanels) + "FailedLevel/Card/Subtitle")->GetComponent<Text>()->text,
              GetParam().subtitle);
    EXPECT_FALSE(Shown(std::string(kPanels) + "LevelCompleted"));
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(StoredRecord(), before);

    // The restart button is revealed half a second after the panel opens.
    const std::string restart = std::string(kPanels) + "FailedLevel/Card/RestartButton";
    EXPECT_FALSE(Shown(restart));
    const int revealed = FramesUntilShown(restart, 60);
    EXPECT_NEAR(revealed / 60.0f, 0.5f, 0.05f);

    Feed("1 key Return\n");
    Frames(4);
    EXPECT_EQ(SceneManager::activeSceneName(), "Tutorial");
    EXPECT_TRUE(Shown(std::string(kPanels) + "TapToStart"));
    EXPECT_EQ(LevelLabel(), "Level 1");
    EXPECT_EQ(StoredRecord(), before);
}

INSTANTIATE_TEST_SUITE_P(
    RedWinAndFall, LevelLosses,
    ::testing::Values(Loss{"RedWins", "R", {"GameFinishedATeamWon Red", "StopGame"},
                           "The Red cart got there first"},
                      Loss{"GreenWins", "G", {"GameFinishedATeamWon Green", "StopGame"},
                           "The Green cart got there first"},
                      Loss{"PlayerFell", "L", {"LevelFailed"}, "Another cart got there first"}),
    [](const auto& param) { return std::string(param.param.name); });

// A finish is seen before the panel covers it: the podium lights up, confetti showers over it and
// the winning crew cheers while the panel waits; then the panel comes.
TEST_F(LevelFlow, AFinishIsCelebratedOnThePodiumBeforeThePanelComes) {
    for (const char* key : {"B", "R"}) {
        SCOPED_TRACE(key);
        Start();
        TapToStart();
        Feed(std::string("1 key ") + key + "\n");
        Frames(30);
        const FinishCelebration* party = FindObjectOfType<FinishCelebration>();
        ASSERT_NE(party, nullptr);
        EXPECT_EQ(party->winner(), *key == 'B' ? TeamColor::Blue : TeamColor::Red);
        EXPECT_TRUE(party->podiumLit());
        EXPECT_GE(party->cheers(), 1);
        EXPECT_GE(party->showersPlayed(), 1);
        int playing = 0;
        for (const Ref<ParticleEffect>& burst : party->confettiBursts())
            playing += burst && burst->isPlaying() ? 1 : 0;
        EXPECT_EQ(playing, static_cast<int>(party->confettiBursts().size()));
        // The winner's colour is among the confetti.
        const Color team = TeamPaint::ColorOf(party->winner());
        EXPECT_TRUE(std::any_of(party->confettiBursts().begin(), party->confettiBursts().end(),
                                [&](const Ref<ParticleEffect>& b) { return b->startColor == team; }));
        // Nothing covers the podium yet.
        EXPECT_FALSE(Shown(std::string(kPanels) + "LevelCompleted"));
        EXPECT_FALSE(Shown(std::string(kPanels) + "FailedLevel"));
        EXPECT_GT(FramesUntilShown(std::string(kPanels) + (*key == 'B' ? "LevelCompleted" : "FailedLevel"),
                                   240),
                  0);
    }
}

TEST_F(LevelFlow, TheLevelLabelCountsWinsAndKeepsThemAcrossARestartOfTheGame) {
    Start();
    EXPECT_EQ(SceneManager::activeSceneName(), "Tutorial");
    EXPECT_EQ(LevelLabel(), "Level 1");
    for (int win = 0; win < 2; ++win) {
        TapToStart();
        Feed("1 key W\n");
        ASSERT_GT(FramesUntilShown(std::string(kPanels) + "LevelCompleted", 240), 0);
        Frames(20);
        Feed("1 key Space\n");
        Frames(4);
    }
    EXPECT_EQ(LevelLabel(), "Level 3");
    Start();
    EXPECT_EQ(LevelLabel(), "Level 3");
}

TEST_F(LevelFlow, SoundAndHapticsSwitchedOffStayOffAfterTheGameIsRestarted) {
    Start();
    const std::string toggles = std::string(kPanels) + "GamePanel/Settings/";
    TapToStart();
    Feed(TapOn(toggles + "SoundToggle") + TapOn(toggles + "HapticsToggle", 5));
    Frames(10);
    ASSERT_FALSE(SaveManager::Instance->state.isSoundsOn);
    ASSERT_FALSE(SaveManager::Instance->state.isHapticOn);

    Start();
    // The buttons show their icons' off state: the picture struck through.
    auto icon = [&](const char* toggle) {
        return Find(toggles + toggle + "/State")->GetComponent<Image>()->sprite;
    };
    EXPECT_EQ(icon("SoundToggle"), "icon/speaker-off");
    EXPECT_EQ(icon("HapticsToggle"), "icon/vibrate-off");
    EXPECT_FALSE(Find(toggles + "SoundToggle")->GetComponent<SettingsToggleButton>()->isOn);
    platform->audio.Clear();
    platform->haptics.Clear();
    SoundEffectPlayer::Instance->PlayRailGatherSound();
    VibrationManager::Instance->Haptic(HapticType::LightImpact);
    EXPECT_TRUE(platform->audio.played().empty());
    EXPECT_TRUE(platform->haptics.pulses().empty());
    EXPECT_FALSE(HapticsService::Find()->hapticsEnabled());
}

TEST_F(LevelFlow, ASteadyFrameOfTheLevelAllocatesNothingEvenWithAFingerOnTheJoystick) {
    Start();
    TapToStart();
    // The rivals race meanwhile: past their first rounds (stacks, piles and laid track at their
    // largest so far) every frame is a steady one.
    Frames(60 * 30);
    const AllocationCount idle = AllocationCounter::Snapshot();
    Frames(120);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - idle.allocations, 0u);

    // A long drag: the stick and its drawing follow the finger every frame.
    Feed("1 drag 0.5 0.3 0.6 0.4 200\n");
    Frames(30);
    EXPECT_TRUE(Shown("LevelSkeleton/Canvas/Joystick/Base"));
    const AllocationCount held = AllocationCounter::Snapshot();
    Frames(120);
    EXPECT_EQ(AllocationCounter::Snapshot().allocations - held.allocations, 0u);
}

// Every label is at least 4 % of the screen's short side tall, every button a thumb's size,
// and everything the panels draw lies inside the safe area but their dimming, which covers the
// whole screen, on a small and a notched phone.
TEST_F(LevelFlow, ThePanelsReadOnAPhoneAndStayInsideTheSafeArea) {
    struct PhoneScreen {
        int width, height;
        Rect safe;
    };
    const ScreenInsets notch = *Screen::PhoneInsets("notch", 1080);
    const Rect notched{0, static_cast<float>(notch.bottom), 1080,
                       static_cast<float>(2340 - notch.top - notch.bottom)};
    for (const PhoneScreen& phone :
         {PhoneScreen{540, 960, {0, 0, 540, 960}}, PhoneScreen{1080, 2340, {0, 100, 1080, 2080}},
          PhoneScreen{1080, 2340, notched}, PhoneScreen{1080, 1920, {0, 0, 1080, 1920}}}) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        Start();
        Screen::SetSize(phone.width, phone.height);
        Screen::SetSafeArea(phone.safe);
        // The safe area is applied when a level's panels first run: open the level again.
        Feed("1 key L\n");
        Frames(2);
        GameManager::Instance->RestartScene();
        Frames(3);
        SceneObject* safe = Find("LevelSkeleton/Canvas/SafeArea");
        ASSERT_NE(safe, nullptr);
        // Show every panel and hidden part at once to measure it.
        for (const char* path : {"LevelCompleted", "FailedLevel", "FailedLevel/Card/RestartButton",
                                 "GamePanel/CartJoystick", "GamePanel/ForwardFinger"}) {
            Find(std::string(kPanels) + path)->SetActive(true);
        }
        Frames(30);
        UI::UpdateLayout();
        const float shortSide = static_cast<float>(std::min(phone.width, phone.height));
        const float scale = safe->GetComponentInParent<Canvas>()->scale();
        for (Text* text : safe->GetComponentsInChildren<Text>()) {
            SCOPED_TRACE(text->sceneObject().path());
            EXPECT_GE(static_cast<float>(text->fontSize) * scale, 0.04f * shortSide);
        }
        for (Button* button : safe->GetComponentsInChildren<Button>()) {
            if (button->sceneObject().name() == "TapToStart")
                continue;  // the whole screen
            SCOPED_TRACE(button->sceneObject().path());
            const Rect r = button->sceneObject().GetComponent<RectTransform>()->screenRect();
            EXPECT_GE(std::min(r.width, r.height), 0.12f * shortSide);
        }
        for (Graphic* g : safe->GetComponentsInChildren<Graphic>()) {
            SCOPED_TRACE(g->sceneObject().path());
            const Rect r = g->rectTransform()->screenRect();
            if (g->sceneObject().name() == "Backdrop") {
                // The dimming covers the whole screen, notch and home bar included.
                EXPECT_NEAR(r.xMin(), 0.0f, 0.5f);
                EXPECT_NEAR(r.yMin(), 0.0f, 0.5f);
                EXPECT_NEAR(r.xMax(), static_cast<float>(phone.width), 0.5f);
                EXPECT_NEAR(r.yMax(), static_cast<float>(phone.height), 0.5f);
                continue;
            }
            EXPECT_GE(r.xMin(), phone.safe.xMin() - 0.5f);
            EXPECT_GE(r.yMin(), phone.safe.yMin() - 0.5f);
            EXPECT_LE(r.xMax(), phone.safe.xMax() + 0.5f);
            EXPECT_LE(r.yMax(), phone.safe.yMax() + 0.5f);
        }
    }
}

}  // namespace
