// Mass, largest speed and non-finite values of the grid and the tracers.
#include "FlowMeasures.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The range is half-open: coordinate 0 is inside and size is not.
bool Inside(int coordinate, int size)
{
    return 0 <= coordinate && coordinate < size;
}

// By the exponent bits alone: the check runs every frame over some 450 000 floats,
// and integer tests vectorise where std::isfinite's float compares may not.
std::size_t NonFinite(float value)
{
    // An exponent of all ones marks infinity or NaN. The 0 or 1 it returns is added straight into
    // the counts.
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0x7F800000u ? 1 : 0;
}

std::size_t NonFinite(const ParticlePosition* positions, std::uint32_t count)
{
    std::size_t found = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        found += NonFinite(positions[i].x) + NonFinite(positions[i].y) + NonFinite(positions[i].z);
    return found;
}

}  // namespace

double LatticeMass(const FluidFlow& flow)
{
    // The sum is kept in double so that adding many small floats loses little to rounding.
    double mass = 0;
    for (int z = 0; z < flow.nz; ++z) {
        for (int y = 0; y < flow.ny; ++y) {
            for (int x = 0; x < flow.nx; ++x) {
                // Population d reached this cell from the neighbour at position minus e. Where
                // that neighbour lies outside the grid, nothing was delivered: at x = 0 a
                // direction with e[0] = 1 comes from x = -1 and is skipped.
                const LatticeCell& cell = flow.currentCells[flow.CellIndex(x, y, z)];
                for (int d = 0; d < LatticeDirectionCount; ++d) {
                    const std::int32_t* e = LatticeDirections[d];
                    if (Inside(x - e[0], flow.nx) && Inside(y - e[1], flow.ny) && Inside(z - e[2], flow.nz))
                        mass += cell.populations[d];
                }
            }
        }
    }
    return mass;
}

float LargestSpeed(const FluidFlow& flow)
{
    // The product is taken in int, which is enough for grids whose cell count fits in int.
    const int cellCount = flow.nx * flow.ny * flow.nz;
    float largest = 0;
    for (int i = 0; i < cellCount; ++i) {
        const VelocityEntry& v = flow.velocityField[i];
        // std::fmax ignores a NaN argument, so a NaN speed leaves largest unchanged.
        // CountNonFinite reports such values instead.
        largest = std::fmax(largest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    return largest;
}

std::size_t CountNonFinite(const FluidFlow& flow, const ParticleAdvection& tracer)
{
    // Each cell contributes four values to check: its density and the three parts of its velocity.
    const int cellCount = flow.nx * flow.ny * flow.nz;
    std::size_t found = 0;
    for (int i = 0; i < cellCount; ++i) {
        const VelocityEntry& v = flow.velocityField[i];
        found += NonFinite(flow.densityField[i]) + NonFinite(v.x) + NonFinite(v.y) + NonFinite(v.z);
    }
    // Both tracer arrays are checked for tracer.count entries each, three values per entry.
    return found + NonFinite(tracer.positions, tracer.count) + NonFinite(tracer.previousPositions, tracer.count);
}
