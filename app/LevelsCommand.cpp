// tracklayer levels: development tools for the authored level order.
#include <cstdio>
#include <string>

#include "BuildList.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Saves.h"
#include "levels/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {
// Built on the first call and kept until the program ends, so the returned reference stays valid
// for the command line that reads it.
const CommandTable& LevelsTable() {
    static const CommandTable table{
        "levels",
        "Development tools for the level order authored on the first scene's level manager.\n"
        "They run the first scene on a throw-away store: the player's progress is not touched.",
        {
            ContentOption(),
            DataDirOption("accepted as by every command; the levels tools never touch the\n"
                          "saved progress"),
        },
        {
            {"order", "print the level order as level-order text, e.g. 2_Tutorial,3_Race1", {}},
            {"export",
             "write it to DIR/LevelOrderText<N>.txt, N one more than the files\n"
             "of that name already there (never over an existing file)",
             {{"DIR", ValueKind::Folder, "the folder to write into (made if missing)", true}}},
        },
        {},
    };
    return table;
}

// Lines logged while the first scene ran; errors are shown, the rest would only be noise.
void ShowErrors(const LogCapture& log) {
    for (const LogCapture::Entry& e : log.entries()) {
        if (e.level == LogLevel::Error)
            std::fprintf(stderr, "error: %s\n", e.text.c_str());
    }
}
}  // namespace

// Runs the first scene for one frame without a window, then asks its level manager for the order,
// as text on standard output or as a new file. Returns 0 on success and 1 when loading or
// exporting fails.
int RunLevels(const Args& args) {
    CommandLine line(LevelsTable(), args);
    if (line.done())
        return line.exitCode();
    const bool order = line.action() == "order";
    const std::string contentDirectory = ContentDirectory(line);
    if (!LoadSaveSettings("levels", contentDirectory))
        return 1;

    // Declared before the engine, so it already listens while content and scene load, and it
    // outlives the engine.
    LogCapture log;
    Engine engine;
    // The first scene's components (tweens, physics) expect the platform services.
    InstallHeadlessPlatform(engine);
    InstallMemoryPrefsStore(engine);
    if (!InstallGameContent(engine, contentDirectory))
        return 1;
    engine.LoadScene(0);
    // The level manager is looked up only after the scene has loaded and run this frame.
    engine.RunFrames(1);
    if (!LevelManager::Instance) {
        ShowErrors(log);
        std::fprintf(stderr, "tracklayer levels: the first scene has no LevelManager\n");
        return 1;
    }
    LevelManager& manager = *LevelManager::Instance;
    if (order) {
        // Errors go to standard error, so standard output holds the order alone and can be piped.
        ShowErrors(log);
        std::printf("%s\n", manager.CreateLevelOrderText().c_str());
        return 0;
    }
    // The table marks DIR as required for export, so the first operand is there.
    const auto file = manager.ExportLevelOrderAsTextFile(line.operands()[0]);
    ShowErrors(log);
    if (!file) {
        // An empty order gets its own message; for other failures the user sees the errors printed
        // just above.
        if (manager.levelOrder.empty())
            std::fprintf(stderr, "tracklayer levels: the level order is empty\n");
        return 1;
    }
    std::printf("Wrote %s\n", file->c_str());
    return 0;
}
