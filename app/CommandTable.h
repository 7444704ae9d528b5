#pragma once
// What a command accepts, as data: its options (one row each, with the kind of value and the help
// line), its actions (`save show`) and its operands (`check DIR`). CommandLine reads arguments
// against it and makes the command's help from it, so adding an option is adding one row:
//
//     IntegerOption("--frames", "N", 1, 100'000'000, "frames to run (default 600)"),
//
// Each kind says what the value may be; a value outside it is refused with exit status 2 and a
// message that says what is allowed.
#include <string>
#include <vector>

enum class ValueKind {
    Flag,            // no value
    Integer,         // a whole number in [min, max]
    Number,          // a finite number in [min, max]
    Text,            // any text but the empty one
    File,            // a file to write: a non-empty path that is not a folder
    InputFile,       // a file to read: it must exist and be a regular file
    Folder,          // a non-empty path that is a folder or does not exist yet (made on use)
    ExistingFolder,  // a folder that exists
    ContentFolder,   // an existing folder with a build list and a settings file
    Size,            // WxH, both whole numbers in [min, max]
    List,            // `count` numbers separated by commas (any count when 0), each in [min, max]
    Choice,          // one of `choices`
};

struct OptionRow {
    std::string name;  // "--frames"
    ValueKind kind = ValueKind::Flag;
    std::string valueName;  // "N", shown in usage and help
    std::string help;
    double min = 0;  // Number, Size and List
    double max = 0;
    long long lowest = 0;  // Integer
    long long highest = 0;
    int count = 0;                     // List: how many numbers (0: any)
    bool integers = false;             // List: whole numbers only
    std::vector<std::string> choices;  // Choice
    std::vector<std::string> actions;  // only with these actions (empty: with any)
};

// A positional argument, in order. Kinds as for options (no Flag).
struct OperandRow {
    std::string name;  // "DIR"
    ValueKind kind = ValueKind::Text;
    std::string help;
    bool required = true;
};

// A verb right after the command (`save show`), with its own operands.
struct ActionRow {
    std::string name;
    std::string help;
    std::vector<OperandRow> operands;
};

struct CommandTable {
    std::string name;
    std::string description;  // paragraphs of the help, after the usage line
    std::vector<OptionRow> options;
    std::vector<ActionRow> actions;    // empty: the command takes no action word
    std::vector<OperandRow> operands;  // for a command without actions
};

// --- rows of an option table

OptionRow FlagOption(std::string name, std::string help);
OptionRow IntegerOption(std::string name, std::string valueName, long long min, long long max,
                        std::string help);
OptionRow NumberOption(std::string name, std::string valueName, double min, double max,
                       std::string help);
OptionRow PathOption(std::string name, ValueKind kind, std::string valueName, std::string help);
OptionRow TextOption(std::string name, std::string valueName, std::string help);
OptionRow SizeOption(std::string name, int min, int max, std::string help);
OptionRow ListOption(std::string name, std::string valueName, int count, double min, double max,
                     bool integers, std::string help);
OptionRow ChoiceOption(std::string name, std::string valueName, std::vector<std::string> choices,
                       std::string help);
// The same row, allowed only with the given actions.
OptionRow OnlyWith(OptionRow option, std::vector<std::string> actions);

// --data-dir, which every command takes; `help` says what this command does with it.
OptionRow DataDirOption(std::string help);
// --data-dir of the commands that use the saved progress.
OptionRow DataDirOption();
// --content, the content folder.
OptionRow ContentOption();
