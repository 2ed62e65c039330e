// Reads the three info-log formats in common use:
//   Mesa:        0:12(5): error: syntax error, unexpected ...
//   glslang/AMD: ERROR: 0:12: 'x' : undeclared identifier
//   NVIDIA:      0(12) : error C1008: undefined variable "x"
// by hand rather than with std::regex, whose recursive matcher can exhaust the
// stack on a long line.
#include "EffectShaderLog.h"

#include <string>

namespace {

struct LogLine {
    // False when none of the three formats matched; message then holds the whole line.
    bool located;
    int line;
    bool warning;
    std::string message;
};

// A cursor over one log line; each Take* consumes on success only.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text(text) {}

    void SkipSpaces()
    {
        while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
            ++position;
    }

    bool Take(char c)
    {
        if (position >= text.size() || text[position] != c)
            return false;
        ++position;
        return true;
    }

    // A decimal number; values beyond 9 digits come out as 0 (no such line).
    bool TakeNumber(int& value)
    {
        const size_t start = position;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position;
        const size_t digits = position - start;
        value = digits == 0 || digits > 9 ? 0 : std::stoi(std::string(text.substr(start, digits)));
        return digits > 0;
    }

    // "error" or "warning", in any case.
    bool TakeSeverity(bool& warning)
    {
        for (const std::string_view word : {"error", "warning"}) {
            // Checking the remaining length first keeps the comparison from reading past the end
            // of the text.
            if (text.size() - position < word.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < word.size(); ++i)
                same = same && (text[position + i] | 0x20) == word[i];
            if (same) {
                position += word.size();
                warning = word[0] == 'w';
                return true;
            }
        }
        return false;
    }

    std::string Rest()
    {
        SkipSpaces();
        return std::string(text.substr(position));
    }

private:
    std::string_view text;
    size_t position = 0;
};

// Each format gets a fresh cursor, so a partial match consumes nothing for the next try. The comma
// expressions let SkipSpaces run inside the chain.
LogLine ReadLogLine(std::string_view text)
{
    LogLine line{true, 0, false, {}};
    int source = 0, column = 0;

    Cursor mesa(text);
    mesa.SkipSpaces();
    if (mesa.TakeNumber(source) && mesa.Take(':') && mesa.TakeNumber(line.line) && mesa.Take('(') &&
        mesa.TakeNumber(column) && mesa.Take(')') && mesa.Take(':') && (mesa.SkipSpaces(), true) &&
        mesa.TakeSeverity(line.warning) && mesa.Take(':')) {
        line.message = mesa.Rest();
        return line;
    }

    Cursor glslang(text);
    glslang.SkipSpaces();
    if (glslang.TakeSeverity(line.warning) && glslang.Take(':') && (glslang.SkipSpaces(), true) &&
        glslang.TakeNumber(source) && glslang.Take(':') && glslang.TakeNumber(line.line) && glslang.Take(':')) {
        line.message = glslang.Rest();
        return line;
    }

    Cursor nvidia(text);
    nvidia.SkipSpaces();
    // No ':' is taken after the severity, so "0(12) : error C1008: undefined variable" keeps
    // "C1008: undefined variable" as its message.
    if (nvidia.TakeNumber(source) && nvidia.Take('(') && nvidia.TakeNumber(line.line) && nvidia.Take(')') &&
        (nvidia.SkipSpaces(), true) && nvidia.Take(':') && (nvidia.SkipSpaces(), true) &&
        nvidia.TakeSeverity(line.warning)) {
        line.message = nvidia.Rest();
        return line;
    }

    // The result is built fresh, so nothing written by a failed attempt survives.
    return {false, 0, false, std::string(text)};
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
        std::string_view text = log.substr(start, end - start);
        // On the last line start passes log.size(), which ends the loop.
        start = end + 1;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.remove_suffix(1);
        if (text.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const LogLine line = ReadLogLine(text);
        if (line.warning)
            continue;
        errors.push_back({line.located && line.line > 0 ? line.line : fallbackLine, line.message});
    }
    // An empty or warning-only log still yields one error, so a failed compile always has a
    // message.
    if (errors.empty())
        errors.push_back({fallbackLine, std::string(what) + " does not compile"});
    return errors;
}
