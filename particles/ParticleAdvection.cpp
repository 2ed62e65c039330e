// Scattering, advecting and respawning the tracer particles.
#include "ParticleAdvection.h"

#include <cmath>
#include <new>

#include "ParticleStep.h"
#include "Random15.h"

namespace {

constexpr std::align_val_t ArrayAlignment{16};  // bytes, for every array of the tracer

template <typename T>
T* AllocateArray(std::uint32_t count)
{
    return static_cast<T*>(::operator new(sizeof(T) * count, ArrayAlignment, std::nothrow));
}

template <typename T>
void FreeArray(T*& array)
{
    if (array == nullptr)
        return;
    ::operator delete(array, ArrayAlignment);
    array = nullptr;
}

// A coordinate in [2, 24): 2 + 22 * r / 32768, exact as a float.
float DrawCoordinate()
{
    return 2.0f + 22.0f * (static_cast<float>(random15.Next()) * (1.0f / 32768.0f));
}

// Red follows x, green y and blue z: 8 * (cell + 8) per channel, opaque.
// Only for positions inside the grid.
std::uint32_t ColorFromPosition(const ParticlePosition& p)
{
    const auto channel = [](float c) { return (8u * (static_cast<std::uint32_t>(c) + 8u)) & 0xFFu; };
    return 0xFF000000u | channel(p.x) << 16 | channel(p.y) << 8 | channel(p.z);
}

void CopyPosition(ParticlePosition& to, const ParticlePosition& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
}

}  // namespace

ParticleAdvection::~ParticleAdvection()
{
    Release();
}

bool ParticleAdvection::Create(const FluidFlow& fluidGrid)
{
    Release();
    count = 0;
    if (fluidGrid.velocityField == nullptr)
        return false;
    positions = AllocateArray<ParticlePosition>(ParticleCount);
    previousPositions = AllocateArray<ParticlePosition>(ParticleCount);
    colors = AllocateArray<std::uint32_t>(ParticleCount);
    if (positions == nullptr || previousPositions == nullptr || colors == nullptr) {
        Release();
        return false;
    }
    velocityField = fluidGrid.velocityField;
    grid = &fluidGrid;
    count = ParticleCount;
    Scatter();
    return true;
}

void ParticleAdvection::Scatter()
{
    if (positions == nullptr)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        ParticlePosition& position = positions[i];
        position.x = DrawCoordinate();
        position.y = DrawCoordinate();
        position.z = DrawCoordinate();
        colors[i] = ColorFromPosition(position);
    }
}

void ParticleAdvection::Respawn(std::uint32_t i)
{
    ParticlePosition& position = positions[i];
    position.x = DrawCoordinate();
    position.y = DrawCoordinate();
    position.z = DrawCoordinate();
    CopyPosition(previousPositions[i], position);
    colors[i] = ColorFromPosition(position);
}

void ParticleAdvection::Advance()
{
    if (positions == nullptr)
        return;
    for (int c = 0; c < FluidFlow::CellCount; ++c)
        solidCells[c] = grid->currentCells[c].kind == Solid;
    for (std::uint32_t i = AdvanceInBlocks(); i < count; ++i)
        AdvanceOne(i);
}

void ParticleAdvection::AdvanceOne(std::uint32_t i)
{
    ParticlePosition& position = positions[i];
    // The respawned cell is not tested again: it may be a wall or obstacle,
    // whose zero velocity keeps the particle there for the test below.
    if (!InInterior(position))
        Respawn(i);
    const VelocityEntry& velocity = velocityField[CellIndexOf(*grid, position)];
    float dx = velocity.x * VelocityScale * StepScale;
    float dy = velocity.y * VelocityScale * StepScale;
    float dz = velocity.z * VelocityScale * StepScale;
    const float lengthSquared = dx * dx + dy * dy + dz * dz;
    if (lengthSquared > MaxStepLengthSquared) {
        const float reciprocalLength = 1.0f / std::sqrt(lengthSquared);
        dx = dx * reciprocalLength * MaxStepLength;
        dy = dy * reciprocalLength * MaxStepLength;
        dz = dz * reciprocalLength * MaxStepLength;
    }
    CopyPosition(previousPositions[i], position);
    position.x += dx;
    position.y += dy;
    position.z += dz;
    RespawnWhileSolid(i);
}

// A position outside the grid has no cell to look up; it counts as not Solid,
// and the range test of the next Advance respawns it.
bool ParticleAdvection::InSolidCell(const ParticlePosition& p) const
{
    return InGrid(p) && solidCells[CellIndexOf(*grid, p)] != 0;
}

void ParticleAdvection::RespawnWhileSolid(std::uint32_t i)
{
    while (InSolidCell(positions[i]))
        Respawn(i);
}

void ParticleAdvection::Release()
{
    FreeArray(positions);
    FreeArray(previousPositions);
    FreeArray(colors);
}
