// Reading a count or a frame number from text: decimal digits only, no sign, no
// blanks, no more than an int holds.
#pragma once

#include <charconv>
#include <string_view>

inline bool ParseWholeNumber(std::string_view text, int& value)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end;
}
