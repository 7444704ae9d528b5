// tracklayer levels: development tools for the authored level order.
#include <cstdio>
#include <string>

#include "ArgParser.h"
#include "BuildList.h"
#include "Commands.h"
#include "Saves.h"
#include "levels/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PlatformSetup.h"
#include "platform/content/ContentLibrary.h"
#include "platform/headless/MemoryPrefsStore.h"

namespace {
void PrintHelp() {
    std::printf(
        "Usage: tracklayer levels order\n"
        "       tracklayer levels export DIR\n"
        "\n"
        "Development tools for the level order authored on the first scene's level manager.\n"
        "They run the first scene on a throw-away store: the player's progress is not touched.\n"
        "\n"
        "  order                 print the level order as level-order text (3_Desert,5,4_Ice)\n"
        "  export DIR            write it to DIR/LevelOrderText<N>.txt, N one more than the\n"
        "                        files of that name already there (never over an existing file)\n"
        "%s"
        "                        (these tools run on a throw-away store and never touch it)\n",
        kDataDirHelp);
}

// Lines logged while the first scene ran; errors are shown, the rest would only be noise.
void ShowErrors(const LogCapture& log) {
    for (const LogCapture::Entry& e : log.entries()) {
        if (e.level == LogLevel::Error)
            std::fprintf(stderr, "error: %s\n", e.text.c_str());
    }
}
}  // namespace

int RunLevels(const Args& args) {
    ArgParser p("levels", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        PrintHelp();
        return 0;
    }
    p.Value("--data-dir");  // accepted like everywhere; these tools never touch the store
    const bool order = p.Flag("order");
    const bool exportOrder = p.Flag("export");
    std::string folder;
    if (exportOrder) {
        const std::vector<std::string_view> rest = p.Rest();
        if (rest.empty()) {
            p.Fail("export needs a folder");
        } else {
            folder = std::string(rest[0]);
            p.Flag(rest[0]);
        }
    }
    if (order == exportOrder)
        p.Fail("say either 'order' or 'export DIR'");
    if (!p.Ok())
        return 2;
    if (!LoadSaveSettings("levels"))
        return 1;

    LogCapture log;
    Engine engine;
    // The first scene's components (tweens, physics) expect the platform services.
    InstallHeadlessPlatform(engine);
    InstallMemoryPrefsStore(engine);
    if (!InstallGameContent(engine, DefaultContentDirectory()))
        return 1;
    engine.LoadScene(0);
    engine.RunFrames(1);
    if (!LevelManager::Instance) {
        ShowErrors(log);
        std::fprintf(stderr, "tracklayer levels: the first scene has no LevelManager\n");
        return 1;
    }
    LevelManager& manager = *LevelManager::Instance;
    if (order) {
        ShowErrors(log);
        std::printf("%s\n", manager.CreateLevelOrderText().c_str());
        return 0;
    }
    const auto file = manager.ExportLevelOrderAsTextFile(folder);
    ShowErrors(log);
    if (!file) {
        if (manager.levelOrder.empty())
            std::fprintf(stderr, "tracklayer levels: the level order is empty\n");
        return 1;
    }
    std::printf("Wrote %s\n", file->c_str());
    return 0;
}
