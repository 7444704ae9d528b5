// tracklayer play: the game in a window.
#include <cstdio>

#include "ArgParser.h"
#include "Commands.h"

int RunPlay(const Args& args) {
    ArgParser p("play", args);
    if (p.Flag("--help") || p.Flag("-h")) {
        std::printf(
            "Usage: tracklayer play\n"
            "\n"
            "Opens the game window. The window backend is still being built: for now only the\n"
            "headless game runs, with 'tracklayer sim'.\n");
        return 0;
    }
    if (!p.Ok()) return 2;
    std::fprintf(stderr,
                 "tracklayer play: the game window is not built yet; run 'tracklayer sim' for the "
                 "headless game.\n");
    return 1;
}
