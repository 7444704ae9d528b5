/*
 * Checks that the default settings file loads with a key text of the required length, and that
 * faulty files are refused by Settings::Load with a SettingsError whose text starts with the file
 * path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Settings.h"
#include "support/TempDir.h"

TEST(Settings, TheShippedSettingsFileIsValid) {
    const GameSettings settings = Settings::Load(Settings::DefaultFile());
    EXPECT_EQ(settings.saveKeyText.size(), Settings::kSaveKeyTextLength);
}

TEST(Settings, ABadFileIsRefusedNamingTheFileAndTheField) {
    struct Case {
        const char* text;  // nullptr: no file at all
        const char* message;
    };
    // In the overflow case the number starts at column 17, after a brace, 13 characters of quoted
    // name, a colon and a space. The text with spaces is exactly 17 characters, so it passes the
    // length check and reaches the character check.
    const Case cases[] = {
        {nullptr, "settings.json: cannot be opened"},
        {"{ \"saveKeyText\": ", "settings.json: not valid JSON"},
        {"[]", "settings.json: must hold a JSON object"},
        {"{\"saveKeyText\": 1e999}",
         "settings.json: not valid JSON: line 1, column 17: number overflow parsing '1e999'"},
        {"{}", "settings.json: field \"saveKeyText\": missing"},
        {"{\"saveKeyText\": 17}", "settings.json: field \"saveKeyText\": must be a text"},
        {"{\"saveKeyText\": \"short\"}",
         "settings.json: field \"saveKeyText\": must be 17 characters long, not 5"},
        {"{\"saveKeyText\": \"has space in it..\"}",
         "settings.json: field \"saveKeyText\": must hold only ASCII letters, digits and "
         "punctuation"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.path() / "settings.json";
        // The temporary stream closes at the end of the statement, so the text is written out
        // before Load reads it.
        if (c.text)
            std::ofstream(file) << c.text;
        try {
            Settings::Load(file);
            ADD_FAILURE() << "accepted: " << (c.text ? c.text : "(no file)");
        } catch (const SettingsError& e) {
            const std::string what = e.what();
            EXPECT_TRUE(what.starts_with(file.string())) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}
