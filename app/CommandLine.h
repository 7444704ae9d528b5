#pragma once
// The arguments of one command, read against its CommandTable. Every fault (an unknown option, a
// repeated one, a missing value, a value of the wrong kind or out of range, a missing or extra
// operand) is found while reading, and `done()` then says the command must stop:
//
//     CommandLine line(SimTable(), args);
//     if (line.done())
//         return line.exitCode();  // 0 after --help, 2 after a fault (the message is printed)
//     const int frames = static_cast<int>(line.Integer("--frames", 600));
//
// Options come as `--name value` or `--name=value`, in any order and between the operands; `--`
// ends the options. `--help` and `-h` print the help made from the table.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandTable.h"

class CommandLine {
public:
    struct SizeValue {
        int width = 0;
        int height = 0;
    };

    CommandLine(const CommandTable& table, const std::vector<std::string_view>& args);

    // --- the outcome of reading
    bool done() const { return _done; }
    int exitCode() const { return _exitCode; }
    // Refuses the command line for a reason found after reading (the message is printed with the
    // usual prefix); returns the exit status 2 for the command to return.
    int Fail(const std::string& message);

    // --- options (the name must be one of the table's options)
    bool Has(std::string_view name) const;
    long long Integer(std::string_view name, long long fallback) const;
    double Number(std::string_view name, double fallback) const;
    // The text as given (Text, File, Folder, Choice kinds); nullopt when the option is absent.
    std::optional<std::string> Value(std::string_view name) const;
    std::optional<SizeValue> Size(std::string_view name) const;
    std::vector<double> List(std::string_view name) const;

    // --- the action word and the operands, as given
    const std::string& action() const { return _action; }
    const std::vector<std::string>& operands() const { return _operands; }

    // The help of a command, as --help prints it.
    static std::string Help(const CommandTable& table);

private:
    struct Given {
        const OptionRow* option = nullptr;
        std::string text;
        long long integer = 0;        // the value of an Integer option
        std::vector<double> numbers;  // the parsed value of number, size and list kinds
    };

    void Read(const std::vector<std::string_view>& args);
    void Accept(const OptionRow& option, std::string text);
    bool CheckOperand(const OperandRow& operand, const std::string& text);
    void Error(std::string message);
    const OptionRow& Find(std::string_view name) const;
    const Given* Lookup(std::string_view name) const;

    const CommandTable& _table;
    std::vector<Given> _given;
    std::string _action;
    std::vector<std::string> _operands;
    std::string _error;
    bool _done = false;
    int _exitCode = 0;
};
