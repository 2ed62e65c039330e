// Reading a command-line tool's options, shared by tankflow-sim and
// tankflow-capture: flags, options whose value is the next argument or follows
// '=', counts, file-name endings, and the version line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FlagOption {
    std::string_view name;  // "--quiet"
    bool* set;
};

struct ValueOption {
    std::string_view name;  // "--frames"
    std::optional<std::string>* value;
};

// Sets the flags and values the arguments name. On a fault — an unknown option, an
// argument that is no option, an option given twice, a value missing at the end —
// the result is false and error is one line naming the argument.
bool ReadOptions(const std::vector<std::string>& arguments, std::span<const FlagOption> flags,
                 std::span<const ValueOption> values, std::string& error);

// A whole number from 1 to 2147483647; on a fault error names the option and the value.
bool ParseCountOption(std::string_view name, const std::string& value, int& count, std::string& error);

// Whether text ends in suffix after at least one more character.
bool EndsWith(std::string_view text, std::string_view suffix);

// What --version prints, "tankflow-sim 1.0.0\n": the program's name and the
// project's version, as Debian's command-line tools give it.
std::string VersionLine(std::string_view program);
