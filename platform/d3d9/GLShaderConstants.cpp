// One stage's constant registers with change stamps.
#include "GLShaderConstants.h"

#include <cstring>

// Every register starts at zero with stamp 0, the starting clock, so Upload sends nothing until
// some Set has run.
GLShaderConstants::GLShaderConstants(int registerCount)
    : values(registerCount, std::array<float, 4>{}), stamps(registerCount, 0)
{
}

bool GLShaderConstants::Set(UINT startRegister, const float* data, UINT vector4fCount)
{
    // The count is checked against the space left after the start rather than added to it, so a
    // huge vector4fCount cannot wrap around; a start equal to the size passes only with a count of
    // 0.
    if (data == nullptr || startRegister > values.size() || vector4fCount > values.size() - startRegister)
        return false;
    // One tick per call, so all registers written here share one stamp newer than any uploadedAt
    // already recorded.
    ++clock;
    for (UINT i = 0; i < vector4fCount; ++i) {
        std::memcpy(values[startRegister + i].data(), data + 4 * i, sizeof(float) * 4);
        stamps[startRegister + i] = clock;
    }
    return true;
}

void GLShaderConstants::Upload(const std::vector<GLint>& locations, std::uint64_t* uploadedAt) const
{
    if (clock <= *uploadedAt)
        return;
    const std::size_t count = values.size();
    for (std::size_t first = 0; first < count;) {
        // locations needs one entry per register.
        if (stamps[first] <= *uploadedAt || locations[first] < 0) {
            ++first;
            continue;
        }
        // One call for each run of changed registers that the program uses.
        std::size_t end = first + 1;
        while (end < count && stamps[end] > *uploadedAt && locations[end] >= 0)
            ++end;
        // With a count, glUniform4fv fills consecutive array elements from locations[first]. If
        // registers 2 to 5 changed and register 4 is unused, this makes one call for 2–3 and one
        // for 5.
        glUniform4fv(locations[first], static_cast<GLsizei>(end - first), values[first].data());
        first = end;
    }
    *uploadedAt = clock;
}
