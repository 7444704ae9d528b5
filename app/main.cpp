// tracklayer: the game's one executable. Subcommands pick what to run; see --help.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "platform/Version.h"

namespace {
void PrintUsage() {
    std::printf(
        "tracklayer — a cart-and-rails racing game\n"
        "\n"
        "Usage: tracklayer [COMMAND] [OPTIONS]\n"
        "\n"
        "Commands:\n"
        "  play     open the game window (the default)\n"
        "  sim      run the game headless on a simulated clock\n"
        "  check    validate the content folder\n"
        "  dump     print a scene's objects, components and values\n"
        "  save     show or reset the saved progress\n"
        "  levels   development tools for the level order\n"
        "  replay   show what a replay holds and how its levels end\n"
        "\n"
        "Run 'tracklayer COMMAND --help' for the options of a command, 'tracklayer --version'\n"
        "for the version.\n");
}
}  // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program's own name. The views point into argv, which stays valid until
    // main returns, so no text is copied.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string_view command = "play";
    // Only a first word without a leading dash names the command, and it is taken off the list so
    // the runner sees just its options: "sim --help" becomes command "sim" with {"--help"}, which
    // that runner answers. When a dash comes first the command stays "play" and the list is passed
    // on whole, unless that first word is one of the flags handled below.
    if (!args.empty() && !args[0].starts_with("-")) {
        command = args[0];
        args.erase(args.begin());
    } else if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintUsage();
        return 0;
    } else if (!args.empty() && args[0] == "--version") {
        // A string_view need not end in a null byte, so the precision bounds the print; printf
        // wants it as an int.
        std::printf("tracklayer %.*s\n", static_cast<int>(kGameVersion.size()),
                    kGameVersion.data());
        return 0;
    }
    if (command == "play")
        return RunPlay(args);
    if (command == "sim")
        return RunSim(args);
    if (command == "check")
        return RunCheck(args);
    if (command == "dump")
        return RunDump(args);
    if (command == "save")
        return RunSave(args);
    if (command == "levels")
        return RunLevels(args);
    if (command == "replay")
        return RunReplay(args);
    if (command == "help") {
        PrintUsage();
        return 0;
    }
    // Reached when no name matched, an empty first argument included. The message goes to stderr,
    // the usage text to stdout, and the exit status is 2.
    std::fprintf(stderr, "tracklayer: unknown command '%.*s'\n\n", static_cast<int>(command.size()),
                 command.data());
    PrintUsage();
    return 2;
}
