// Reading options, counts and file-name endings; the version line.
#include "CommandLine.h"

#include <algorithm>

#include "WholeNumber.h"

bool ReadOptions(const std::vector<std::string>& arguments, std::span<const FlagOption> flags,
                 std::span<const ValueOption> values, std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A flag matches only the whole argument, so "--quiet=1" is not a flag. A flag given twice
        // just sets it again and is no fault.
        const auto flag = std::find_if(flags.begin(), flags.end(), [&](const FlagOption& f) { return f.name == argument; });
        if (flag != flags.end()) {
            *flag->set = true;
            continue;
        }
        // Without '=' the name is the whole argument. "--frames=300" gives name "--frames" and
        // value "300", while "--frames 300" takes the value from the next argument.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto option = std::find_if(values.begin(), values.end(), [&](const ValueOption& v) { return v.name == name; });
        if (option == values.end()) {
            // An unmatched name that starts with '-' is an unknown option; anything else is a
            // stray positional argument.
            error = argument.starts_with("-") ? "unknown option \"" + name + "\""
                                              : "unexpected argument \"" + argument + "\"";
            return false;
        }
        std::optional<std::string>& slot = *option->value;
        // Callers must pass optionals that are empty, because one that already holds a value
        // counts as the option given twice.
        if (slot.has_value()) {
            error = name + " is given twice";
            return false;
        }
        if (equals != std::string::npos) {
            slot = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, so in "--frames
            // --quiet" the value is "--quiet".
            slot = arguments[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
    }
    return true;
}

bool ParseCountOption(std::string_view name, const std::string& value, int& count, std::string& error)
{
    // count < 1 narrows whatever ParseWholeNumber accepts to 1 and up.
    if (!ParseWholeNumber(value, count) || count < 1) {
        error = std::string(name) + " takes a whole number from 1 to 2147483647, not \"" + value + "\"";
        return false;
    }
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The comparison is strict, so the suffix alone does not count: "a.vti" ends in ".vti", but
    // ".vti" does not.
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string VersionLine(std::string_view program)
{
    // TANKFLOW_VERSION must be a string-literal macro, because it is joined to " " at compile
    // time.
    return std::string(program) + " " TANKFLOW_VERSION "\n";
}
