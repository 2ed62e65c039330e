// Reads the three info-log formats in common use:
//   Mesa:        0:12(5): error: syntax error, unexpected ...
//   glslang/AMD: ERROR: 0:12: 'x' : undeclared identifier
//   NVIDIA:      0(12) : error C1008: undefined variable "x"
#include "EffectShaderLog.h"

#include <regex>
#include <string>

namespace {

struct LogLine {
    bool located;
    int line;
    bool warning;
    std::string message;
};

LogLine ReadLogLine(const std::string& text)
{
    static const std::regex mesa(R"(^\s*\d+:(\d+)\(\d+\):\s*(error|warning):\s*(.*)$)", std::regex::icase);
    static const std::regex glslang(R"(^\s*(error|warning):\s*\d+:(\d+):\s*(.*)$)", std::regex::icase);
    static const std::regex nvidia(R"(^\s*\d+\((\d+)\)\s*:\s*(error|warning)\s*(.*)$)", std::regex::icase);
    std::smatch match;
    const auto isWarning = [](const std::string& severity) { return severity[0] == 'w' || severity[0] == 'W'; };
    const auto lineOf = [](const std::string& digits) { return digits.size() > 9 ? 0 : std::stoi(digits); };
    if (std::regex_match(text, match, mesa))
        return {true, lineOf(match[1]), isWarning(match[2]), match[3]};
    if (std::regex_match(text, match, glslang))
        return {true, lineOf(match[2]), isWarning(match[1]), match[3]};
    if (std::regex_match(text, match, nvidia))
        return {true, lineOf(match[1]), isWarning(match[2]), match[3]};
    return {false, 0, false, text};
}

} // namespace

std::vector<EffectError> EffectErrorsFromShaderLog(std::string_view log, int fallbackLine, std::string_view what)
{
    std::vector<EffectError> errors;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string_view::npos)
            end = log.size();
        std::string text(log.substr(start, end - start));
        start = end + 1;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        const LogLine line = ReadLogLine(text);
        if (line.warning)
            continue;
        errors.push_back({line.located && line.line > 0 ? line.line : fallbackLine, line.message});
    }
    if (errors.empty())
        errors.push_back({fallbackLine, std::string(what) + " does not compile"});
    return errors;
}
