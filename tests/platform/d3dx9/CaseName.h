// Names a case of a table-driven test after its `what` text, letters and digits only.
#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}
