/*
 * Turns a command's arguments into checked values, or into one error message and an exit status.
 * The constructor runs Read, which sorts the arguments into options and plain words: Accept parses
 * each option into _given, and the words become the action and the operands. The first fault is
 * kept in _error while reading goes on, and Read ends by printing either the help or that fault.
 * The accessors then look values up in _given, checking first that the table knows the option.
 * Help and error messages describe permitted values through the same Allowed functions, so their
 * wording agrees.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The column, counted from 0, in which AppendRow starts the help texts and their continuation
// lines.
const size_t kHelpColumn = 24;

// 100000000 rather than 1e+08; fractions as %g gives them.
std::string ShowNumber(double value) {
    // The limit of 1e18 keeps the cast within long long, which ends near 9.2e18. Larger values and
    // infinities fail the test and are printed by %g.
    if (std::floor(value) == value && std::fabs(value) < 1e18)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Puts commas between the words and `last` before the final one: three words a, b, c with " or "
// give "a, b or c", and a single word stands alone.
std::string JoinWords(const std::vector<std::string>& words, const char* last) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? last : ", ";
        text += words[i];
    }
    return text;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

// What a value of this kind may be, for help lines and errors.
std::string Allowed(ValueKind kind, double min, double max, int count, bool integers,
                    const std::vector<std::string>& choices) {
    const std::string range = "from " + ShowNumber(min) + " to " + ShowNumber(max);
    switch (kind) {
        case ValueKind::Flag:
            return "no value";
        case ValueKind::Integer:
            return "a whole number " + range;
        case ValueKind::Number:
            return "a number " + range;
        case ValueKind::Text:
            return "a text that is not empty";
        case ValueKind::File:
            return "a file name";
        case ValueKind::InputFile:
            return "an existing file";
        case ValueKind::Folder:
            return "a folder (made if missing)";
        case ValueKind::ExistingFolder:
            return "an existing folder";
        case ValueKind::ContentFolder:
            return "a content folder (with build.json and settings.json)";
        case ValueKind::Size:
            return "WIDTHxHEIGHT, each a whole number " + range;
        case ValueKind::List: {
            const std::string what = integers ? "whole numbers" : "numbers";
            return (count > 0 ? std::to_string(count) + " " + what : what) +
                   " separated by commas, each " + range;
        }
        case ValueKind::Choice:
            return "one of " + JoinWords(choices, " or ");
    }
    return {};
}

// Integer options keep their bounds in lowest and highest, so they are described here; the other
// kinds use min and max through the general version.
std::string Allowed(const OptionRow& o) {
    if (o.kind == ValueKind::Integer)
        return "a whole number from " + std::to_string(o.lowest) + " to " +
               std::to_string(o.highest);
    return Allowed(o.kind, o.min, o.max, o.count, o.integers, o.choices);
}

// The whole text must be one decimal number. An empty text, "+5", " 5" and "5x" are refused, and
// so is a number that does not fit long long, which from_chars reports through ec.
std::optional<long long> ParseInteger(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Finite numbers only: from_chars also reads "nan" and "inf".
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the end of the text refuses trailing characters: "1.5s" would otherwise
    // pass as 1.5.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool InRange(double value, double min, double max) {
    return value >= min && value <= max;
}

// Keeps empty parts, so "1,,2" gives three and an empty text gives one; callers can thus refuse a
// missing number by parsing its empty part. The parts are views into `text` and must not outlive
// it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Checks a path value of one of the path kinds; "" when it is acceptable, else why not.
std::string CheckPath(ValueKind kind, const std::string& text) {
    // The error_code version of status does not throw, and a missing path simply gives a status
    // for which exists is false. Symbolic links are followed, so a link to a folder counts as a
    // folder.
    std::error_code ec;
    const fs::file_status status = fs::status(text, ec);
    const bool exists = fs::exists(status);
    switch (kind) {
        // A File or a Folder may be missing; these two kinds only refuse a path already taken by
        // the wrong sort of entry.
        case ValueKind::File:
            if (fs::is_directory(status))
                return Quoted(text) + ", which is a folder, not a file";
            return {};
        case ValueKind::InputFile:
            if (!exists)
                return Quoted(text) + ", which does not exist";
            if (!fs::is_regular_file(status))
                return Quoted(text) + ", which is not a file";
            return {};
        case ValueKind::Folder:
            if (exists && !fs::is_directory(status))
                return Quoted(text) + ", which is a file, not a folder";
            return {};
        case ValueKind::ExistingFolder:
        case ValueKind::ContentFolder:
            if (!exists)
                return Quoted(text) + ", which does not exist";
            if (!fs::is_directory(status))
                return Quoted(text) + ", which is a file, not a folder";
            // build.json is tested before settings.json, so a folder lacking both is reported for
            // build.json.
            if (kind == ValueKind::ContentFolder) {
                for (const char* file : {"build.json", "settings.json"}) {
                    if (!fs::is_regular_file(fs::path(text) / file, ec))
                        return Quoted(text) + ", which has no " + file + " (not a content folder)";
                }
            }
            return {};
        default:
            return {};
    }
}

// Must name the same kinds as the cases of CheckPath: a path kind left out here would make
// CheckOperand accept an operand unchecked.
bool IsPathKind(ValueKind kind) {
    return kind == ValueKind::File || kind == ValueKind::InputFile || kind == ValueKind::Folder ||
           kind == ValueKind::ExistingFolder || kind == ValueKind::ContentFolder;
}

// Reads `text` as a value of `kind`: "" and the numbers when it is one, else why not.
std::string ParseValue(ValueKind kind, double min, double max, int count, bool integers,
                       const std::vector<std::string>& choices, const std::string& text,
                       std::vector<double>& numbers) {
    // Completes a sentence the caller starts with the option or operand name, as in "option --size
    // needs WIDTHxHEIGHT, ..., not 'big'".
    const std::string wrong =
        "needs " + Allowed(kind, min, max, count, integers, choices) + ", not " + Quoted(text);
    // Starts from an empty list. After a failure it may hold the numbers read before the bad one,
    // so callers must use it only when the result is "".
    numbers.clear();
    switch (kind) {
        case ValueKind::Flag:
        case ValueKind::Integer:  // read by Accept, against exact 64-bit bounds
            return {};
        case ValueKind::Number: {
            const auto value = ParseNumber(text);
            if (!value || !InRange(*value, min, max))
                return wrong;
            numbers.push_back(*value);
            return {};
        }
        case ValueKind::Text:
            return text.empty() ? wrong : std::string();
        // "800x600" splits into two parts and yields 800 and 600, in that order. "800" has one
        // part and "800x" has an empty second one, so both are refused.
        case ValueKind::Size: {
            const std::vector<std::string_view> parts = Split(text, 'x');
            if (parts.size() != 2)
                return wrong;
            for (std::string_view part : parts) {
                const auto value = ParseInteger(part);
                if (!value || !InRange(static_cast<double>(*value), min, max))
                    return wrong;
                numbers.push_back(static_cast<double>(*value));
            }
            return {};
        }
        case ValueKind::List: {
            const std::vector<std::string_view> parts = Split(text, ',');
            // A count of 0 leaves the length open; with a count of 3, "1,2" is refused before its
            // numbers are read.
            if (count > 0 && parts.size() != static_cast<size_t>(count))
                return wrong;
            for (std::string_view part : parts) {
                std::optional<double> value;
                // With `integers` set, a part such as "2.5" or "1e3" is refused although
                // ParseNumber would read it.
                if (!integers)
                    value = ParseNumber(part);
                else if (const auto whole = ParseInteger(part))
                    value = static_cast<double>(*whole);
                if (!value || !InRange(*value, min, max))
                    return wrong;
                numbers.push_back(*value);
            }
            return {};
        }
        case ValueKind::Choice:
            if (std::find(choices.begin(), choices.end(), text) == choices.end())
                return wrong;
            return {};
        // The path kinds end up here. CheckPath returns the quoted path and the reason, and "names
        // " in front makes it read "option --content names 'x', which does not exist".
        default: {
            if (text.empty())
                return "needs " + Allowed(kind, min, max, count, integers, choices) +
                       ", not an empty name";
            const std::string why = CheckPath(kind, text);
            return why.empty() ? why : "names " + why;
        }
    }
}

// Adds one row of help: the left text, then the help, whose further lines are indented to the same
// column.
void AppendRow(std::string& out, const std::string& left, const std::string& help) {
    std::string line = "  " + left;
    // Pads only when at least two spaces remain before the help column. "  --content DIR" has 15
    // characters and gets 9 spaces; a left part of 23 or more pushes the help to the next line.
    line += line.size() + 1 < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ')
                                          : "\n" + std::string(kHelpColumn, ' ');
    for (char c : help) {
        line += c;
        if (c == '\n')
            line += std::string(kHelpColumn, ' ');
    }
    out += line + "\n";
}

// Writes optional operands in brackets, so a required SCENE gives " SCENE" and an optional DIR
// gives " [DIR]".
std::string OperandUsage(const std::vector<OperandRow>& operands) {
    std::string text;
    for (const OperandRow& operand : operands)
        text += operand.required ? " " + operand.name : " [" + operand.name + "]";
    return text;
}

}  // namespace

// Keeps a reference to the table, and _given points at its rows, so the table must outlive this
// object. The arguments are copied where they are kept and need not.
CommandLine::CommandLine(const CommandTable& table, const std::vector<std::string_view>& args)
    : _table(table) {
    Read(args);
}

// Goes through all the arguments even after a fault, so that a later --help still takes effect.
// After a fault _given and _operands may be only partly filled, so a caller must test done()
// before using them.
void CommandLine::Read(const std::vector<std::string_view>& args) {
    bool help = false;
    bool optionsEnded = false;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty argument and a lone "-" count as words, not options. Any other word with a
        // leading dash, a negative number for instance, must come after "--" to be an operand.
        if (optionsEnded || arg.empty() || arg == "-" || arg[0] != '-') {
            words.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        // Without "=" the position is npos and substr takes the whole argument as the name;
        // "--frames=600" gives "--frames".
        const size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto known = std::find_if(_table.options.begin(), _table.options.end(),
                                        [&](const OptionRow& o) { return o.name == name; });
        if (known == _table.options.end()) {
            std::vector<std::string> names;
            for (const OptionRow& o : _table.options)
                names.push_back(o.name);
            names.push_back("--help");
            Error("unknown option " + Quoted(name) + "; " + _table.name + " takes " +
                  JoinWords(names, " and "));
            continue;
        }
        // Lookup sees accepted options only. If the first use had a bad value, the second is
        // parsed as usual, but the first error remains the one reported.
        if (Lookup(name) != nullptr) {
            Error("option " + std::string(name) + " is given twice");
            continue;
        }
        // Handled before the value is looked for, so a flag never takes the next argument as its
        // value.
        if (known->kind == ValueKind::Flag) {
            if (equals != std::string_view::npos)
                Error("option " + std::string(name) + " takes no value");
            else
                Accept(*known, {});
            continue;
        }
        if (equals != std::string_view::npos) {
            Accept(*known, std::string(arg.substr(equals + 1)));
            continue;
        }
        // An option name in the value's place means the value was left out.
        if (i + 1 >= args.size() || (args[i + 1].starts_with("--") && args[i + 1].size() > 2)) {
            Error("option " + std::string(name) + " needs a value (" + known->valueName + ": " +
                  Allowed(*known) + ")");
            continue;
        }
        // Advancing i consumes the value, so the loop does not read it again as a word or an
        // option. Values with a single dash reach this point, so "-5" can be a number, and "-h"
        // here is a value, not a call for help.
        Accept(*known, std::string(args[++i]));
    }

    // The action word, then the operands it (or the command) takes.
    const std::vector<OperandRow>* operands = &_table.operands;
    // The index of the first word that is an operand: 0, or 1 once the first word has been taken
    // as the action.
    size_t next = 0;
    if (!_table.actions.empty()) {
        std::vector<std::string> names;
        for (const ActionRow& a : _table.actions)
            names.push_back(Quoted(a.name));
        // The test for empty words guards words[0]; the missing action itself is reported just
        // below.
        const auto action =
            words.empty() ? _table.actions.end()
                          : std::find_if(_table.actions.begin(), _table.actions.end(),
                                         [&](const ActionRow& a) { return a.name == words[0]; });
        if (words.empty()) {
            Error("say what to do: " + JoinWords(names, " or "));
        } else if (action == _table.actions.end()) {
            Error("unknown action " + Quoted(words[0]) + "; say " + JoinWords(names, " or "));
        } else {
            _action = action->name;
            // From here on the chosen action's operands apply in place of the command's own.
            operands = &action->operands;
            next = 1;
        }
    }
    // Surplus words are reported before any operand is checked. With one operand and the words a
    // and b, the message names b. The subtraction cannot wrap, as next is 1 only when a first word
    // exists.
    if (_error.empty() && words.size() - next > operands->size()) {
        Error("unexpected argument " + Quoted(words[next + operands->size()]) +
              "; usage: tracklayer " + _table.name + (_action.empty() ? "" : " " + _action) +
              OperandUsage(*operands) + " [OPTIONS]");
    }
    if (_error.empty()) {
        // index counts the operands filled so far, so the rows from index onwards are the ones
        // without a word.
        size_t index = 0;
        for (; next < words.size(); ++next, ++index) {
            if (index >= operands->size()) {
                Error("unexpected argument " + Quoted(words[next]) + "; usage: tracklayer " +
                      _table.name + (_action.empty() ? "" : " " + _action) +
                      OperandUsage(*operands) + " [OPTIONS]");
                break;
            }
            if (!CheckOperand((*operands)[index], words[next]))
                break;
            _operands.push_back(words[next]);
        }
        for (; index < operands->size() && _error.empty(); ++index) {
            if ((*operands)[index].required)
                Error("missing " + (*operands)[index].name + "; usage: tracklayer " + _table.name +
                      (_action.empty() ? "" : " " + _action) + OperandUsage(*operands) +
                      " [OPTIONS]");
        }
    }
    // Checked after the words because the action may follow the option on the command line. An
    // empty list of actions means the option goes with all of them.
    for (const Given& given : _given) {
        const std::vector<std::string>& only = given.option->actions;
        if (!only.empty() && !_action.empty() &&
            std::find(only.begin(), only.end(), _action) == only.end()) {
            Error("option " + given.option->name + " goes only with " + JoinWords(only, " or "));
        }
    }

    // Help wins over any fault: an unknown option together with --help prints the help and ends
    // with status 0.
    if (help) {
        std::fputs(Help(_table).c_str(), stdout);
        _done = true;
        _exitCode = 0;
        return;
    }
    if (!_error.empty()) {
        std::fprintf(stderr, "tracklayer %s: %s (see 'tracklayer %s --help')\n",
                     _table.name.c_str(), _error.c_str(), _table.name.c_str());
        _done = true;
        _exitCode = 2;
    }
}

// Stores the option in _given only if its value is good, so whatever the accessors find there has
// been checked. The text is moved last because the messages still need it.
void CommandLine::Accept(const OptionRow& option, std::string text) {
    Given given;
    given.option = &option;
    // Compared as 64-bit integers, since a double cannot tell apart all whole numbers above 2^53.
    if (option.kind == ValueKind::Integer) {
        const auto value = ParseInteger(text);
        if (!value || *value < option.lowest || *value > option.highest) {
            Error("option " + option.name + " needs " + Allowed(option) + ", not " + Quoted(text));
            return;
        }
        given.integer = *value;
        given.text = std::move(text);
        _given.push_back(std::move(given));
        return;
    }
    const std::string why = ParseValue(option.kind, option.min, option.max, option.count,
                                       option.integers, option.choices, text, given.numbers);
    if (!why.empty()) {
        Error("option " + option.name + " " + why);
        return;
    }
    given.text = std::move(text);
    _given.push_back(std::move(given));
}

// Checks path and Text operands and accepts the other kinds as they are. No bounds are at hand
// here: the zeros passed to ParseValue mean nothing to the kinds that reach it.
bool CommandLine::CheckOperand(const OperandRow& operand, const std::string& text) {
    std::vector<double> numbers;
    const std::string why = IsPathKind(operand.kind) || operand.kind == ValueKind::Text
                                ? ParseValue(operand.kind, 0, 0, 0, false, {}, text, numbers)
                                : std::string();
    if (why.empty())
        return true;
    Error(operand.name + " " + why);
    return false;
}

// Keeps the first message and drops later ones, which may only follow from the first.
void CommandLine::Error(std::string message) {
    if (_error.empty())
        _error = std::move(message);
}

// Prints at once, unlike Error, since Read has already finished and would not report the message.
int CommandLine::Fail(const std::string& message) {
    std::fprintf(stderr, "tracklayer %s: %s\n", _table.name.c_str(), message.c_str());
    _done = true;
    _exitCode = 2;
    return 2;
}

// An unknown name here is a mistake in the command's own code, not in the user's input, so it
// throws instead of setting an error.
const OptionRow& CommandLine::Find(std::string_view name) const {
    for (const OptionRow& o : _table.options) {
        if (o.name == name)
            return o;
    }
    throw std::logic_error("tracklayer " + _table.name + " has no option " + std::string(name));
}

// Returns nullptr when the option was not given. The pointer leads into _given and is valid only
// until another option is added.
const CommandLine::Given* CommandLine::Lookup(std::string_view name) const {
    for (const Given& g : _given) {
        if (g.option->name == name)
            return &g;
    }
    return nullptr;
}

// Find is called for its check alone: without it, a misspelt name would look like an option that
// was not given.
bool CommandLine::Has(std::string_view name) const {
    Find(name);
    return Lookup(name) != nullptr;
}

// Meant for Integer options; the other kinds never set `integer`, so for them a given option would
// yield 0, not the fallback.
long long CommandLine::Integer(std::string_view name, long long fallback) const {
    Find(name);
    const Given* g = Lookup(name);
    return g ? g->integer : fallback;
}

// Accept stores exactly one number for a Number option. Kinds that store none, such as Text or
// Integer, make at(0) throw.
double CommandLine::Number(std::string_view name, double fallback) const {
    Find(name);
    const Given* g = Lookup(name);
    return g ? g->numbers.at(0) : fallback;
}

// Returns the text as typed, before any conversion; a flag that was given yields an empty string,
// not nullopt.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
    Find(name);
    const Given* g = Lookup(name);
    return g ? std::optional<std::string>(g->text) : std::nullopt;
}

std::optional<CommandLine::SizeValue> CommandLine::Size(std::string_view name) const {
    Find(name);
    const Given* g = Lookup(name);
    if (g == nullptr)
        return std::nullopt;
    // A Size value always holds two numbers, width first. The casts to int lose nothing, as
    // SizeOption takes its bounds as int and both numbers were checked against them.
    return SizeValue{static_cast<int>(g->numbers.at(0)), static_cast<int>(g->numbers.at(1))};
}

// An empty result means the option was not given, because a list that was accepted holds at least
// one number.
std::vector<double> CommandLine::List(std::string_view name) const {
    Find(name);
    const Given* g = Lookup(name);
    return g ? g->numbers : std::vector<double>{};
}

// Builds the text from the table alone, so it needs no command line to have been read.
std::string CommandLine::Help(const CommandTable& table) {
    std::string out;
    if (table.actions.empty()) {
        out += "Usage: tracklayer " + table.name + OperandUsage(table.operands) + " [OPTIONS]\n";
    } else {
        // One usage line for each action; the later ones start with seven spaces, the width of
        // "Usage: ", to line up.
        for (size_t i = 0; i < table.actions.size(); ++i) {
            out += (i == 0 ? "Usage: " : "       ");
            out += "tracklayer " + table.name + " " + table.actions[i].name +
                   OperandUsage(table.actions[i].operands) + " [OPTIONS]\n";
        }
    }
    if (!table.description.empty())
        out += "\n" + table.description + "\n";
    if (!table.actions.empty()) {
        out += "\nActions:\n";
        for (const ActionRow& a : table.actions) {
            AppendRow(out, a.name + OperandUsage(a.operands), a.help);
            for (const OperandRow& operand : a.operands)
                AppendRow(out, "  " + operand.name, operand.help);
        }
    }
    if (!table.operands.empty()) {
        out += "\nArguments:\n";
        for (const OperandRow& operand : table.operands)
            AppendRow(out, operand.name, operand.help);
    }
    out += "\nOptions:\n";
    for (const OptionRow& o : table.options) {
        // The permitted values and the actions are added from the table row, so the option's own
        // help text need not repeat them.
        std::string help = o.help;
        if (o.kind != ValueKind::Flag)
            help += "\n" + o.valueName + ": " + Allowed(o);
        if (!o.actions.empty())
            help += "\nonly with " + JoinWords(o.actions, " or ");
        AppendRow(out, o.valueName.empty() ? o.name : o.name + " " + o.valueName, help);
    }
    // Read handles --help and -h itself and they are not rows of the table, so their row is added
    // by hand.
    AppendRow(out, "--help, -h", "this help");
    return out;
}
