/*
 * Builds the option rows that command tables are made of. Each function fills in the fields its
 * kind of value uses and leaves the rest at their defaults; CommandLine later reads the rows to
 * parse values and to print the help.
 */
#include "CommandTable.h"

#include <utility>

// Has no value name, so the help shows the option's name alone.
OptionRow FlagOption(std::string name, std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::Flag;
    o.help = std::move(help);
    return o;
}

// The bounds go into lowest and highest, not into the doubles min and max, so that large ones such
// as 9007199254740993 stay exact.
OptionRow IntegerOption(std::string name, std::string valueName, long long min, long long max,
                        std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::Integer;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    o.lowest = min;
    o.highest = max;
    return o;
}

// Both bounds are themselves permitted values.
OptionRow NumberOption(std::string name, std::string valueName, double min, double max,
                       std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::Number;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    o.min = min;
    o.max = max;
    return o;
}

OptionRow PathOption(std::string name, ValueKind kind, std::string valueName, std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = kind;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    return o;
}

// Shares PathOption because a text, like a path, has no bounds or choices to set.
OptionRow TextOption(std::string name, std::string valueName, std::string help) {
    return PathOption(std::move(name), ValueKind::Text, std::move(valueName), std::move(help));
}

// The same bounds apply to the width and to the height.
OptionRow SizeOption(std::string name, int min, int max, std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::Size;
    o.valueName = "WxH";
    o.help = std::move(help);
    o.min = min;
    o.max = max;
    return o;
}

// A count of 0 permits a list of any length; the bounds apply to each number in it.
OptionRow ListOption(std::string name, std::string valueName, int count, double min, double max,
                     bool integers, std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::List;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    o.count = count;
    o.min = min;
    o.max = max;
    o.integers = integers;
    return o;
}

// The value must equal one of the choices exactly, including case.
OptionRow ChoiceOption(std::string name, std::string valueName, std::vector<std::string> choices,
                       std::string help) {
    OptionRow o;
    o.name = std::move(name);
    o.kind = ValueKind::Choice;
    o.valueName = std::move(valueName);
    o.help = std::move(help);
    o.choices = std::move(choices);
    return o;
}

// Wraps another option, as in OnlyWith(FlagOption(...), {...}), and replaces any actions it had.
// The names must match the table's action names.
OptionRow OnlyWith(OptionRow option, std::vector<std::string> actions) {
    option.actions = std::move(actions);
    return option;
}

// The folder may be missing, as the Folder kind accepts that; a command can pass its own help
// text.
OptionRow DataDirOption(std::string help) {
    return PathOption("--data-dir", ValueKind::Folder, "DIR", std::move(help));
}

OptionRow DataDirOption() {
    return DataDirOption(
        "where the saved progress lives (default: $XDG_DATA_HOME/tracklayer\n"
        "or ~/.local/share/tracklayer)");
}

// The folder must exist and hold build.json and settings.json, or reading the command line fails
// with status 2.
OptionRow ContentOption() {
    return PathOption("--content", ValueKind::ContentFolder, "DIR",
                      "the content folder (default ./content, else the source tree's)");
}
