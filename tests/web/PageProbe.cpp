// What the page tests read of the running program, linked only into the test
// build of the page: the key state, the keyboard features' switches and the
// grid cells they paint, the flow's speed, the camera, GL's error flag and the
// back buffer; and a way to abort it. Each is called from the page's
// JavaScript between frames, while the program waits at Present for the
// browser.
#include "KeyboardFeatures.h"
#include "OrbitCamera.h"
#include "Render.h"
#include "Simulation.h"
#include "Win32.h"

#include <GLES3/gl3.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {

// Whether the program reads the virtual key as held (GetKeyState).
EMSCRIPTEN_KEEPALIVE int tankflow_probe_key_down(int virtualKey)
{
    return GetKeyState(virtualKey) < 0 ? 1 : 0;
}

// Bit 0 inflow, bit 1 horizontal wall, bit 2 vertical wall, bit 3 sphere.
EMSCRIPTEN_KEEPALIVE int tankflow_probe_switches()
{
    return (inflowEnabled ? 1 : 0) | (horizontalWallEnabled ? 2 : 0) | (verticalWallEnabled ? 4 : 0) |
           (sphereEnabled ? 8 : 0);
}

EMSCRIPTEN_KEEPALIVE int tankflow_probe_cell_solid(int x, int y, int z)
{
    return fluidFlow.currentCells[fluidFlow.CellIndex(x, y, z)].kind == Solid ? 1 : 0;
}

// The largest speed of the velocity field, in cells per time step.
EMSCRIPTEN_KEEPALIVE float tankflow_probe_max_speed()
{
    float largest = 0.0f;
    for (int i = 0; i < FluidFlow::CellCount; ++i) {
        const VelocityEntry& v = fluidFlow.velocityField[i];
        largest = std::max(largest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    return largest;
}

// 0 yaw shown, 1 target yaw, 2 frames before the auto-orbit resumes, 3 dragging.
EMSCRIPTEN_KEEPALIVE double tankflow_probe_camera(int what)
{
    switch (what) {
    case 0:  return orbitCamera.cameraYaw;
    case 1:  return orbitCamera.targetYaw;
    case 2:  return orbitCamera.idleFrames;
    default: return orbitCamera.dragging ? 1 : 0;
    }
}

// GL's first pending error (0 for none), taken off the context.
EMSCRIPTEN_KEEPALIVE int tankflow_probe_gl_error()
{
    return static_cast<int>(glGetError());
}

// The back buffer as LockRect reads it: width × height A8R8G8B8 pixels (bytes
// B, G, R, A), top row first; null when it cannot be read.
EMSCRIPTEN_KEEPALIVE const unsigned char* tankflow_probe_back_buffer()
{
    static std::vector<unsigned char> pixels;
    IDirect3DSurface9* surface = nullptr;
    if (render.device == nullptr ||
        render.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT locked{};
    const unsigned char* result = nullptr;
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        const std::size_t row = static_cast<std::size_t>(render.width) * 4;
        pixels.resize(row * static_cast<std::size_t>(render.height));
        for (int y = 0; y < render.height; ++y)
            std::memcpy(&pixels[row * static_cast<std::size_t>(y)],
                        static_cast<const unsigned char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                        row);
        surface->UnlockRect();
        result = pixels.data();
    }
    surface->Release();
    return result;
}

// Stops the program as a failed assertion or a corrupt heap would.
EMSCRIPTEN_KEEPALIVE void tankflow_probe_abort()
{
    std::abort();
}

}  // extern "C"
