/*
 * Scans an argument list on request: a Flag, Value or Number call searches for one name and marks
 * what it takes in _used. Ok then treats whatever is still unmarked as unknown, so it must come
 * after those calls. Failures do not stop the parse; the first message is kept and Ok prints it.
 */
#pragma once
// A small command-line reader: --name value and --flag options, with clear errors.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ArgParser {
public:
    ArgParser(std::string_view command, const std::vector<std::string_view>& args)
        : _command(command), _args(args), _used(args.size(), false) {}

    // Marks the first match only, so a flag given twice leaves its second copy unmarked and Ok
    // refuses it.
    bool Flag(std::string_view name) {
        for (size_t i = 0; i < _args.size(); ++i) {
            if (_args[i] == name) {
                _used[i] = true;
                return true;
            }
        }
        return false;
    }

    // The text after --name; nullopt if the option is absent. A missing value is an error.
    std::optional<std::string_view> Value(std::string_view name) {
        for (size_t i = 0; i < _args.size(); ++i) {
            if (_args[i] != name)
                continue;
            _used[i] = true;
            if (i + 1 >= _args.size()) {
                Fail("option " + std::string(name) + " needs a value");
                return std::nullopt;
            }
            _used[i + 1] = true;
            return _args[i + 1];
        }
        return std::nullopt;
    }

    template <class T>
    T Number(std::string_view name, T fallback) {
        auto text = Value(name);
        if (!text)
            return fallback;
        T value{};
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
        // The whole text must be consumed: for an int, "12x" stops at x and is refused. The
        // fallback only keeps the caller going, as Ok then returns false.
        if (ec != std::errc() || end != text->data() + text->size()) {
            Fail("option " + std::string(name) + " needs a number, not '" + std::string(*text) +
                 "'");
            return fallback;
        }
        return value;
    }

    // Arguments not consumed by Flag or Value (positional ones).
    std::vector<std::string_view> Rest() {
        std::vector<std::string_view> out;
        for (size_t i = 0; i < _args.size(); ++i) {
            if (!_used[i])
                out.push_back(_args[i]);
        }
        return out;
    }

    // True if everything was understood; otherwise prints why.
    bool Ok() {
        // An earlier error ends the loop at once, so a missing value is reported rather than a
        // stray argument.
        for (size_t i = 0; i < _args.size() && _error.empty(); ++i) {
            if (!_used[i])
                Fail("unknown argument '" + std::string(_args[i]) + "'");
        }
        if (!_error.empty()) {
            std::fprintf(stderr, "tracklayer %.*s: %s (see --help)\n",
                         static_cast<int>(_command.size()), _command.data(), _error.c_str());
            return false;
        }
        return true;
    }

    void Fail(std::string message) {
        if (_error.empty())
            _error = std::move(message);
    }

private:
    // These are views: the caller's characters must outlive the parser, although the vector itself
    // is copied.
    std::string_view _command;
    std::vector<std::string_view> _args;
    std::vector<bool> _used;
    std::string _error;
};
