// Currency panels: label animations, the burst of flying icons and the test operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/UI.h"
#include "ui/PanelWithCurrencyAmounts.h"

namespace {

// Drives a panel with one coin holder in a headless engine and checks over time what its label,
// its flying icons and its completion callback do. The fixture builds the scene in the build-list
// callback, so its pointers are filled by the load. A test starts an animation with Record() as
// the callback, steps time with Seconds(), then reads the label, the holder's busy flag and the
// done list. Done holds the arguments of one callback, and its defaulted equality lets a test
// compare the whole list at once.
struct Done {
    CurrencyAmountHolderID id;
    bool burst;
    bool operator==(const Done&) const = default;
};

class CurrencyPanels : public ::testing::Test {
protected:
    CurrencyPanels() {
        InstallHeadlessPlatform(engine);
        engine.SetBuildList({{"UI", [this] {
                                  SceneObject& canvas = SceneObject::Create("Canvas");
                                  canvas.AddComponent<Canvas>();
                                  SceneObject& p = Element("Panel", canvas);
                                  panel = &p.AddComponent<PanelWithCurrencyAmounts>();
                                  SceneObject& h = Element("Coins", p);
                                  h.AddComponent<RectTransform>().SetAnchoredPosition({200, 400});
                                  holder = &h.AddComponent<CurrencyAmountHolder>();
                                  holder->holderID = CurrencyAmountHolderID::Coin;
                                  label = &Element("Amount", h).AddComponent<Text>();
                                  // The tests measure against this 10: asking for 10 changes
                                  // nothing, 25 and 40 are rises, 0 is a fall.
                                  label->text = "10";
                                  // White differs from the green of a rise and the red of a fall,
                                  // so a test can tell that the label has got its own colour back.
                                  label->color = Color(1, 1, 1, 1);
                                  holder->currencyAmountText = label;
                                  holder->currencyImage = &Element("Icon", h).AddComponent<Image>();
                                  SceneObject& icon = CreateTemplate("FlyingCoin");
                                  icon.AddComponent<Image>();
                                  holder->flyingCurrencyPrefab = &icon;
                                  panel->currencyAmountHolders.emplace_back(holder);
                                  start = &Element("Start", p).AddComponent<RectTransform>();
                                  // Well away from the holder at (200, 400) under the same parent,
                                  // so the icons of a burst have a real distance to fly.
                                  start->SetAnchoredPosition({-200, -300});
                              }}});
        engine.LoadScene(0);
        engine.RunFrames(1);
    }
    // The check keeps an element from getting a second RectTransform when Create has already
    // supplied one.
    static SceneObject& Element(const char* name, SceneObject& parent) {
        SceneObject& o = SceneObject::Create(name, &parent);
        if (o.GetComponent<RectTransform>() == nullptr)
            o.AddComponent<RectTransform>();
        return o;
    }
    // Each call appends an entry, so a completion reported twice shows up as a second one. The
    // callback captures the fixture and must not outlive it.
    CurrencyAmountHolder::Completed Record() {
        return [this](CurrencyAmountHolderID id, bool burst) { done.push_back({id, burst}); };
    }
    // Counts 60 frames to the second. The added half rounds to the nearest frame: 0.35 s gives 21
    // even if the float product falls just below 21, where plain truncation would give 20.
    void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    Engine engine;
    PanelWithCurrencyAmounts* panel = nullptr;
    CurrencyAmountHolder* holder = nullptr;
    Text* label = nullptr;
    RectTransform* start = nullptr;
    std::vector<Done> done;
};

// The label already reads 10, so the request is dropped at the start: the holder is not busy a
// second later and the callback has not run.
TEST_F(CurrencyPanels, TheAmountAlreadyShownChangesNothingAndCallsNothing) {
    panel->AnimateCurrencyAmountText(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal,
                                     10, Record());
    Seconds(1);
    EXPECT_FALSE(holder->IsAnimating());
    EXPECT_TRUE(done.empty());
    // Nor does a currency no holder carries.
    panel->AnimateCurrencyAmountText(CurrencyAmountHolderID::Money, CurrencyAnimationType::Normal,
                                     99, Record());
    EXPECT_TRUE(done.empty());
}

// Checks the label at two moments: 21 frames in, when it is enlarged and green, and 51 frames in,
// when its scale and colour are back to where they began.
TEST_F(CurrencyPanels, NormalPopsTheLabelInTheRisingColourSetsTheAmountAndComesBack) {
    panel->AnimateCurrencyAmountText(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal,
                                     25, Record());
    EXPECT_TRUE(holder->IsAnimating());
    Seconds(0.35f);  // past the pop up (0.3 s), in the wait
    EXPECT_EQ(label->text, "25");
    EXPECT_NEAR(label->sceneObject().localScale().x, 1.1f, 1e-3f);
    EXPECT_EQ(label->color, Color(0, 1, 0, 1));
    // A busy holder ignores the panel.
    panel->AnimateCurrencyAmountText(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal, 3,
                                     Record());
    // Brings the total to 0.85 s, past the end of the animation. The text is still 25 and there is
    // one completion, so the request for 3 was dropped, not queued to run afterwards.
    Seconds(0.5f);
    EXPECT_EQ(label->text, "25");
    EXPECT_NEAR(label->sceneObject().localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(label->color, Color(1, 1, 1, 1));
    EXPECT_EQ(done, (std::vector<Done>{{CurrencyAmountHolderID::Coin, false}}));
    EXPECT_FALSE(holder->IsAnimating());
}

TEST_F(CurrencyPanels, CounterCountsDownInTheFallingColour) {
    panel->AnimateCurrencyAmountText(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Counter,
                                     0, Record());
    Seconds(0.8f);  // 0.5 s into the one-second count
    EXPECT_EQ(label->color, Color(1, 0, 0, 1));
    // The count from 10 to 0 starts after the 0.3 s pop up. The checks ask for a value strictly
    // between the two ends, not for exactly 5, so they do not depend on the easing.
    const int midway = holder->CurrentAmount();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 10);
    // 1.8 s in all, past the end of the count at about 1.3 s.
    Seconds(1.0f);
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(CurrencyPanels, ABurstFliesIntoTheIconCompletesOnTheLastCreatedAndFreesTheHolder) {
    panel->panelSettings.flyingCurrencyAmountToBeCreated = 6;
    // Must exist before the burst starts, since it is there to catch a line logged while the icons
    // fly.
    LogCapture log;
    panel->CreateFlyingCurrencies(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal, 40,
                                  *start, Record());
    EXPECT_TRUE(holder->IsAnimating());
    ASSERT_EQ(panel->FlyingCurrencies(CurrencyAmountHolderID::Coin).size(), 6u);
    // Spread (0.7 s + up to 0.15 s) then flight (0.6 s + up to 0.15 s): all landed by 1.7 s.
    Seconds(1.7f);
    // One entry for six icons: the completion belongs to the burst, not to each icon, and its flag
    // is true where a plain label animation reports false.
    EXPECT_EQ(done, (std::vector<Done>{{CurrencyAmountHolderID::Coin, true}}));
    EXPECT_TRUE(log.Contains("Fly Completed!"));
    // Free at once, while the Normal label animation the burst started still runs.
    EXPECT_FALSE(holder->IsAnimating());
    // Gives the label animation time to finish, so the text is read in its final state.
    Seconds(1.0f);
    EXPECT_EQ(label->text, "40");
    // The references are tested, not followed: a Ref turns false once its object is gone.
    for (const Ref<SceneObject>& icon : panel->FlyingCurrencies(CurrencyAmountHolderID::Coin))
        EXPECT_FALSE(icon) << "every icon is removed on arrival";
}

// Frame by frame through bursts whose icons land in a random order: the burst completes in the
// frame its last created icon lands, not before, whatever the others do; the holder is busy until
// then; a Counter burst starts counting when the first created icon lands, a Normal one changes
// the label only once the burst has completed.
TEST_F(CurrencyPanels, ABurstCompletesWhenItsLastCreatedIconLandsWhateverTheOrder) {
    for (const CurrencyAnimationType type :
         {CurrencyAnimationType::Normal, CurrencyAnimationType::Counter}) {
        SCOPED_TRACE(type == CurrencyAnimationType::Normal ? "Normal" : "Counter");
        int landedBeforeTheLast = 0;
        int othersStillFlying = 0;
        for (int burst = 0; burst < 4; ++burst) {
            done.clear();
            const std::string before = label->text;
            const int amount = holder->CurrentAmount() + 15;
            panel->CreateFlyingCurrencies(CurrencyAmountHolderID::Coin, type, amount, *start,
                                          Record());
            const std::vector<Ref<SceneObject>>& icons =
                panel->FlyingCurrencies(CurrencyAmountHolderID::Coin);
            ASSERT_EQ(icons.size(), 15u);
            bool completed = false;
            for (int frame = 0; frame < 180 && !completed; ++frame) {
                engine.RunFrames(1);
                const bool firstLanded = !icons.front();
                const bool lastLanded = !icons.back();
                int landed = 0;
                for (const Ref<SceneObject>& icon : icons)
                    landed += icon ? 0 : 1;
                ASSERT_EQ(done.size(), lastLanded ? 1u : 0u) << "frame " << frame;
                // Busy until the burst completes. Then free at once, although the Normal label
                // animation has begun (a Counter one may start later, with the first icon).
                if (!lastLanded || type == CurrencyAnimationType::Normal) {
                    ASSERT_EQ(holder->IsAnimating(), !lastLanded) << "frame " << frame;
                }
                const bool mayHaveChanged =
                    type == CurrencyAnimationType::Counter ? firstLanded : lastLanded;
                if (!mayHaveChanged) {
                    ASSERT_EQ(label->text, before) << "frame " << frame;
                }
                if (lastLanded) {
                    completed = true;
                    landedBeforeTheLast += landed > 1 ? 1 : 0;
                    othersStillFlying += landed < 15 ? 1 : 0;
                }
            }
            ASSERT_TRUE(completed);
            EXPECT_EQ(done, (std::vector<Done>{{CurrencyAmountHolderID::Coin, true}}));
            Seconds(2.0f);  // the rest land; the label animation ends
            EXPECT_EQ(label->text, std::to_string(amount));
            EXPECT_EQ(done.size(), 1u) << "late icons do not complete the burst again";
        }
        // The random delays did what the rule is about: icons landed before the last created
        // one, and it landed while others still flew.
        EXPECT_GT(landedBeforeTheLast, 0);
        EXPECT_GT(othersStillFlying, 0);
    }
}

TEST_F(CurrencyPanels, ANewBurstFirstRemovesWhatIsLeftOfThePreviousOne) {
    panel->panelSettings.flyingCurrencyAmountToBeCreated = 4;
    panel->CreateFlyingCurrencies(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal, 40,
                                  *start, nullptr);
    // A copy, because the second burst changes the holder's own list. Through a reference the loop
    // below would look at the new icons instead of the old ones.
    const std::vector<Ref<SceneObject>> first =
        panel->FlyingCurrencies(CurrencyAmountHolderID::Coin);
    holder->SetIsAnimating(false);  // as if the first burst had been cut short
    panel->CreateFlyingCurrencies(CurrencyAmountHolderID::Coin, CurrencyAnimationType::Normal, 50,
                                  *start, nullptr);
    // No frame has run since the first burst, so the old icons have to be removed within the
    // second call itself.
    for (const Ref<SceneObject>& icon : first)
        EXPECT_FALSE(icon);
    // Four and not eight: the list holds the new burst alone.
    EXPECT_EQ(panel->FlyingCurrencies(CurrencyAmountHolderID::Coin).size(), 4u);
}

TEST_F(CurrencyPanels, TheTestOperationLogsItsCompletion) {
    panel->currencyAmountHolderIDTest = CurrencyAmountHolderID::Coin;
    // Differs from the 10 on the label, otherwise no animation would start and nothing would be
    // logged.
    panel->finalAmountTest = 12;
    LogCapture log;
    SendMessage(panel->sceneObject(), "AnimateCurrencyAmountText_Test");
    Seconds(1);
    // The end of the line is the holder's ID, Coin, followed directly by the burst flag, False.
    EXPECT_TRUE(log.Contains("Currency Holder Animation Completed => CoinFalse"));
}

}  // namespace
