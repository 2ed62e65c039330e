// Applying the keys Z, X, C, V and B to the grid and the tracers.
#include "KeyboardFeatures.h"

#include "Simulation.h"
#include "Win32.h"

std::uint32_t previousKeyBits = 0;
bool inflowEnabled = false;
bool horizontalWallEnabled = false;
bool verticalWallEnabled = false;
bool sphereEnabled = false;

namespace {

constexpr SHORT KeyDownBit = 0x80;  // of GetKeyState's result

// Every edit goes to both buffers, currentCells first: the step never copies kinds.
void PaintCell(int i, bool solid)
{
    const CellKind kind = solid ? Solid : Fluid;
    FluidFlow::SetCell(fluidFlow.currentCells[i], kind);
    FluidFlow::SetCell(fluidFlow.nextCells[i], kind);
}

void DriveInflow()
{
    // Runs every frame while the inflow is on, not only when X goes down, so the five cells get
    // the Fluid kind and their velocity back after each step.
    for (const InflowCell& inflow : InflowCells) {
        const int i = fluidFlow.CellIndex(inflow.x, inflow.y, inflow.z);
        LatticeCell& current = fluidFlow.currentCells[i];
        LatticeCell& next = fluidFlow.nextCells[i];
        current.kind = Fluid;
        next.kind = Fluid;
        FluidFlow::ImposeVelocity(current, inflow.velocity);
        FluidFlow::ImposeVelocity(next, inflow.velocity);
    }
}

}  // namespace

void PaintObstacles()
{
    if (fluidFlow.currentCells == nullptr)
        return;
    for (int z = 0; z < fluidFlow.nz; ++z) {
        for (int y = 0; y < fluidFlow.ny; ++y) {
            for (int x = 0; x < fluidFlow.nx; ++x) {
                const int i = fluidFlow.CellIndex(x, y, z);
                // A cell in both walls, such as (12, 8, 10), follows only horizontalWallEnabled.
                // The sphere lies in neither wall, since x = 12 and y = 8 are 5 and 7 cells from
                // its centre, so no cell is painted twice.
                if (InHorizontalWall(x, y, z))
                    PaintCell(i, horizontalWallEnabled);
                else if (InVerticalWall(x, y, z))
                    PaintCell(i, verticalWallEnabled);
                if (InSphere(x, y, z))
                    PaintCell(i, sphereEnabled);
            }
        }
    }
}

void ApplyKeyboardFeatures()
{
    std::uint32_t keys = 0;
    for (const FeatureKey& key : FeatureKeyCodes) {
        if (GetKeyState(key.virtualKey) & KeyDownBit)
            keys |= key.bit;
    }
    // Bits down now but not in the previous frame, so a held key counts once: previous 0x05 and
    // now 0x07 give 0x02 & 0x07 = 0x02, X alone.
    const std::uint32_t pressed = (previousKeyBits ^ keys) & keys;

    if (pressed & ResetKeyBit) {
        particleAdvection.Scatter();
        fluidFlow.Reset();
    }
    previousKeyBits = keys;

    if (pressed & InflowKeyBit)
        inflowEnabled = !inflowEnabled;
    if (pressed & HorizontalWallKeyBit)
        horizontalWallEnabled = !horizontalWallEnabled;
    if (pressed & VerticalWallKeyBit)
        verticalWallEnabled = !verticalWallEnabled;
    if (pressed & SphereKeyBit)
        sphereEnabled = !sphereEnabled;

    // A grid whose allocation failed has no cells to edit.
    if (inflowEnabled && fluidFlow.currentCells != nullptr)
        DriveInflow();
    // Z belongs to RepaintKeyBits, so every reset is followed by a repaint of the obstacle
    // regions; this comes after the toggles, so the new flags are used.
    if (pressed & RepaintKeyBits)
        PaintObstacles();
}
