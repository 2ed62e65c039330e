// One stage's constant registers (c0 … cN-1, four floats each) as the device
// holds them, with a change stamp per register so that each program is sent only
// the registers changed since it last drew.
#pragma once

#include "d3d9.h"

#include "GLApi.h"

#include <array>
#include <cstdint>
#include <vector>

class GLShaderConstants {
public:
    explicit GLShaderConstants(int registerCount);

    // False, changing nothing, when the range leaves the registers.
    bool Set(UINT startRegister, const float* data, UINT vector4fCount);

    // Sends the registers changed after *uploadedAt to the uniform array whose
    // element locations are given (-1: not used by the program), then advances
    // *uploadedAt. The program must be in use.
    void Upload(const std::vector<GLint>& locations, std::uint64_t* uploadedAt) const;


private:
    std::vector<std::array<float, 4>> values;
    std::vector<std::uint64_t> stamps;  // clock value of each register's last change
    std::uint64_t clock = 0;
};
