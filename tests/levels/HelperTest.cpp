/*
 * Checks how a save record becomes stored text and comes back: Serialize writes XML, Encrypt turns
 * it into Base64 cipher text, and Decrypt and Deserialize undo the two steps. A fixed XML text and
 * its cipher text, made with an outside tool, pin the format, so a change that still round-trips
 * but breaks existing saves is noticed. The key is state shared through Helper, so the fixture
 * swaps it before a test and restores it afterwards. Bad input must end in Helper::FormatError
 * with a reason that tells what was refused.
 */
#include <gtest/gtest.h>

#include "levels/Helper.h"
#include "levels/SaveState.h"

namespace {
// Uses a key text of its own, and puts the game's back afterwards.
class HelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        _gameKey = Helper::hash();
        Helper::SetHash("TestKeyText-17chr");
    }
    void TearDown() override { Helper::SetHash(_gameKey); }

private:
    std::string _gameKey;
};

// Compared byte for byte, so field order, indent and line ends count. The text field
// levelOrderText is missing because the record has no value for it.
const char* const kFirstRunXml =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<SaveState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <isFirstPlay>true</isFirstPlay>\n"
    "  <lastLevelID>0</lastLevelID>\n"
    "  <previousLevelID>0</previousLevelID>\n"
    "  <lastRandomLevelID>-1</lastRandomLevelID>\n"
    "  <levelCounter>1</levelCounter>\n"
    "  <newOrOrderChangedLevels />\n"
    "  <levelOrder />\n"
    "  <completedLevels />\n"
    "  <isHapticOn>true</isHapticOn>\n"
    "  <isSoundsOn>true</isSoundsOn>\n"
    "  <isTutorialShown>false</isTutorialShown>\n"
    "  <currentCurrencyAmount>0</currentCurrencyAmount>\n"
    "</SaveState>";

// kFirstRunXml enciphered outside this code, with
//   printf '%s' "$FIRST_RUN_XML" | openssl enc -des-ede -K $(printf '%s' TestKeyText-17chr |
//       openssl md5 -r | cut -d' ' -f1) -nosalt | base64 -w0
const char* const kFirstRunStored =
    "hmD/j1vlKWyv7zSgfbhjBB+GrWschy3dh00Fv3DX81EYll+4cyK3TYbAvIkhy4GRC87+goDNSBXTPAqlUefiv6/"
    "uvc5gytI2"
    "bcDFOE/TZ/UlKdJ5K1679ikKFRxS3766dkIIDuRI4+s+B3y3Y45DZLUyCwNjKNoxMvu3HXsqB1A1KqInII+RTofK/"
    "bWiMHYB"
    "dma3SKSpRQPfd0+NRamXEO6pdPslHk+kQPTsJrP3QUgsWFPjXZ5CUrqColQqIsTbPO/iZE8XcCzgmA0C/"
    "wlxkenEATgSLY6C"
    "yfsG2MbTStH7775FMA2ZQb1tbfwOx1WF5g+e/"
    "3LHlQ9f463ameHWNoTS8jxn9p0glILw+wc9E92qAiY1zRcDwULOxZr+JwtB"
    "sbm3Hn2+"
    "4eHLRCfWoeGHHmNzfEsOXGOcw6hLJ90MtNtjc3xLDlxjnGqgJsEXHXpXcTwVZMwUNkX7W3FKxJCWQIEtRnSPqbjG"
    "22zmhzuhQX9I57XhfssFKcJXjW3Yo26gnrYNP/g7xRQ6pIXTDG3F9GW/"
    "LVD7W7eJSm8LgRr9d9MpZq2zCrc2r4eHIyh9hgWL"
    "cReNcO6Arpk4eScURICnC/dsmVneKYCjjtamraIbMmEv6zaUpdHUMSJc8c/8I7DOK17HQqT1fEY8+saT/"
    "GwpVwPUT9Kwn1BJ"
    "NetfmAfHEpEjmM+PY6nUEMvAY8/"
    "VYLd1raJEpZS9UwoKQodT06pLEdXkSPgbg2CgplM5e2Pic663bobBDVNgYxZ6FxbBIjbU";

SaveState FirstRunRecord() {
    SaveState s;
    s.LoadPreCreatedSaveState();
    return s;
}
}  // namespace

// The XML and the cipher text are checked apart, so a failure shows which stage changed; the last
// check reads the outside tool's output.
TEST_F(HelperTest, TheFirstRunRecordIsStoredAsTheOpensslVectorSays) {
    EXPECT_EQ(Helper::Serialize(FirstRunRecord()), kFirstRunXml);
    EXPECT_EQ(Helper::Encrypt(kFirstRunXml), kFirstRunStored);
    EXPECT_EQ(Helper::Deserialize<SaveState>(Helper::Decrypt(kFirstRunStored)), FirstRunRecord());
}

TEST_F(HelperTest, EveryFieldRoundTrips) {
    SaveState s;
    s.isFirstPlay = true;
    s.lastLevelID = 12;
    s.previousLevelID = -3;
    s.lastRandomLevelID = 2147483647;
    s.levelCounter = -2147483647 - 1;
    s.newOrOrderChangedLevels = {4, -1, 4};
    // The five names cover a plain one, none, empty, characters that XML must escape, and spaces
    // alone, which a reader could easily trim away.
    s.levelOrder = {{1, "A"}, {2, std::nullopt}, {3, ""}, {4, "<Ice & \"Fire\">"}, {5, "  "}};
    s.completedLevels = {9};
    s.levelOrderText = "1_A,2";
    s.isHapticOn = true;
    s.isSoundsOn = false;
    s.isTutorialShown = true;
    s.currentCurrencyAmount = 250;
    const SaveState back =
        Helper::Deserialize<SaveState>(Helper::Decrypt(Helper::Encrypt(Helper::Serialize(s))));
    EXPECT_EQ(back, s);
    // None and empty stay apart.
    EXPECT_FALSE(back.levelOrder[1].LevelName.has_value());
    EXPECT_EQ(back.levelOrder[2].LevelName, "");
}

TEST_F(HelperTest, ATextFieldThatIsNoneIsLeftOut) {
    SaveState s = FirstRunRecord();
    EXPECT_EQ(Helper::Serialize(s).find("levelOrderText"), std::string::npos);
    // An empty text writes an empty element, while none writes no element; that is how the two
    // stay apart on reading.
    s.levelOrderText = "";
    EXPECT_NE(Helper::Serialize(s).find("  <levelOrderText />\n"), std::string::npos);
    EXPECT_EQ(Helper::Deserialize<SaveState>(Helper::Serialize(s)).levelOrderText, "");
    EXPECT_FALSE(Helper::Deserialize<SaveState>(kFirstRunXml).levelOrderText.has_value());
}

TEST_F(HelperTest, ReadingMatchesByNameSkipsUnknownAndKeepsMissingAtConstructedValues) {
    // LevelName comes before LevelID, the number has spaces and a plus sign, the flag is 1 instead
    // of true, and futureField, Extra and Other are unknown names. The long item among the int
    // items is passed over, so the list 1, 2, 3 reads as 1, 3.
    const SaveState s = Helper::Deserialize<SaveState>(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<SaveState><futureField>x</futureField>"
        "<currentCurrencyAmount> +40 </currentCurrencyAmount>"
        "<levelOrder><LevelOrderIndex><LevelName>N</LevelName><LevelID>6</LevelID><Extra/>"
        "</LevelOrderIndex><Other/></levelOrder>"
        "<completedLevels><int>1</int><long>2</long><int>3</int></completedLevels>"
        "<isSoundsOn>1</isSoundsOn></SaveState>");
    // Fields the text lacks keep what the constructor gives, not the first-run values of
    // LoadPreCreatedSaveState.
    SaveState expected;
    expected.currentCurrencyAmount = 40;
    expected.levelOrder = {{6, "N"}};
    expected.completedLevels = {1, 3};
    expected.isSoundsOn = true;
    EXPECT_EQ(s, expected);
}

TEST_F(HelperTest, UnreadableTextIsAFormatError) {
    // Changes the shared key just long enough to encipher, then puts the test key back before the
    // table below is built with it.
    const std::string wrongKey = [] {
        Helper::SetHash("AnotherKeyText-17");
        std::string v = Helper::Encrypt(kFirstRunXml);
        Helper::SetHash("TestKeyText-17chr");
        return v;
    }();
    struct Case {
        std::string stored;
        const char* reason;
    };
    // The rows follow the reading stages: Base64, cipher, XML, root element, field values.
    // 2147483648 is one above the largest 32-bit integer, and an empty int element is an error
    // instead of a zero.
    const Case cases[] = {
        {"not base64!", "not Base64"},
        {"Zm9vYmFy", "cannot be deciphered"},  // six bytes: not a whole block
        {wrongKey, "cannot be deciphered"},
        {Helper::Encrypt("plain text, no XML"), "not an XML document"},
        {Helper::Encrypt("<LevelOrderIndex><LevelID>1</LevelID></LevelOrderIndex>"),
         "holds <LevelOrderIndex>, not <SaveState>"},
        {Helper::Encrypt("<SaveState><levelCounter>ten</levelCounter></SaveState>"),
         "<levelCounter> holds 'ten', not a 32-bit integer"},
        {Helper::Encrypt("<SaveState><levelCounter>2147483648</levelCounter></SaveState>"),
         "not a 32-bit integer"},
        {Helper::Encrypt("<SaveState><isHapticOn>yes</isHapticOn></SaveState>"),
         "not true or false"},
        {Helper::Encrypt("<SaveState><completedLevels><int/></completedLevels></SaveState>"),
         "<int> holds '', not a 32-bit integer"},
    };
    for (const Case& c : cases) {
        try {
            Helper::Deserialize<SaveState>(Helper::Decrypt(c.stored));
            ADD_FAILURE() << "accepted " << c.stored;
        } catch (const Helper::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(HelperTest, EncryptingAndDecryptingGivesTheTextBack) {
    // "12345678" fills exactly one 8-byte block, so padding adds a second one.
    for (const std::string& text :
         std::vector<std::string>{"", "a", "12345678", "Ünïcödé ✓", std::string(1000, 'z')}) {
        EXPECT_EQ(Helper::Decrypt(Helper::Encrypt(text)), text);
    }
    // Padding turns even empty text into one 8-byte block, which Base64 writes as 12 characters.
    EXPECT_EQ(Helper::Encrypt("").size(), 12u);
}
