// Prints a digest of the grid and the tracers after chosen steps of a fixed run:
// the demo's inflow driving the tank, its three obstacles painted, the sphere
// taken away halfway and the tracers scattered anew. Built natively and to
// WebAssembly, the two must print the same lines: the same steps give the same
// bits whichever vector paths each build takes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "FlowingGrid.h"
#include "KeyboardFeatures.h"
#include "ParticleAdvection.h"

namespace {

constexpr int Steps = 240;
constexpr int SphereRemovedAt = 120;  // its cells become fluid at rest again
constexpr int ScatteredAt = 180;
constexpr int Checkpoints[] = {1, 2, 10, 60, 119, 120, 121, 179, 180, 181, Steps};

// FNV-1a over bytes, 64 bits: a change in any bit shows.
class Digest {
public:
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 0x100000001B3u;
    }
    void Add(float x, float y, float z)
    {
        const float xyz[3] = {x, y, z};
        Add(xyz, sizeof xyz);
    }
    unsigned long long Value() const { return value; }

private:
    std::uint64_t value = 0xCBF29CE484222325u;
};

template <typename Inside>
void Paint(FluidFlow& flow, Inside inside, CellKind kind)
{
    for (int z = 1; z < FluidFlow::GridSize - 1; ++z) {
        for (int y = 1; y < FluidFlow::GridSize - 1; ++y) {
            for (int x = 1; x < FluidFlow::GridSize - 1; ++x) {
                if (!inside(x, y, z)) continue;
                const int i = flow.CellIndex(x, y, z);
                FluidFlow::SetCell(flow.currentCells[i], kind);
                FluidFlow::SetCell(flow.nextCells[i], kind);
            }
        }
    }
}

// The padding floats (w) are left out: nothing defines them.
void PrintDigests(int step, const FluidFlow& flow, const ParticleAdvection& tracer)
{
    Digest cells, velocity, density, particles;
    cells.Add(flow.currentCells, sizeof(LatticeCell) * FluidFlow::CellCount);
    for (int c = 0; c < FluidFlow::CellCount; ++c)
        velocity.Add(flow.velocityField[c].x, flow.velocityField[c].y, flow.velocityField[c].z);
    density.Add(flow.densityField, sizeof(float) * FluidFlow::CellCount);
    for (std::uint32_t i = 0; i < tracer.count; ++i) {
        particles.Add(tracer.positions[i].x, tracer.positions[i].y, tracer.positions[i].z);
        particles.Add(tracer.previousPositions[i].x, tracer.previousPositions[i].y, tracer.previousPositions[i].z);
    }
    particles.Add(tracer.colors, sizeof(std::uint32_t) * tracer.count);
    std::printf("step %3d cells %016llx velocity %016llx density %016llx tracers %016llx\n", step, cells.Value(),
                velocity.Value(), density.Value(), particles.Value());
}

}  // namespace

int main()
{
    static FluidFlow flow;
    static ParticleAdvection tracer;
    if (!flow.Create() || !tracer.Create(flow)) {
        std::fprintf(stderr, "simulation-bits: the grid or the tracers could not be allocated\n");
        return 1;
    }
    Paint(flow, InHorizontalWall, Solid);
    Paint(flow, InVerticalWall, Solid);
    Paint(flow, InSphere, Solid);
    int checkpoint = 0;
    for (int step = 1; step <= Steps; ++step) {
        if (step == SphereRemovedAt) Paint(flow, InSphere, Fluid);
        if (step == ScatteredAt) tracer.Scatter();
        for (const InflowCell& cell : InflowCells)
            Drive(flow, cell.x, cell.y, cell.z, cell.velocity);
        flow.Step();
        tracer.Advance();
        if (step == Checkpoints[checkpoint]) {
            PrintDigests(step, flow, tracer);
            ++checkpoint;
        }
    }
    tracer.Release();
    flow.Release();
    return 0;
}
