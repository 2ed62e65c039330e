// The renderer: owns the Direct3D interface, the one device and the one effect
// through which every draw is made, and remembers the back-buffer size.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "d3d9.h"
#include "d3dx9.h"

class Render {
public:
    virtual ~Render();

    // Loads "d3d9.dll", checks for vertex shader 2.0 on adapter 0, creates the
    // device on `hwnd` and the effect from the embedded source. On a failure it
    // tells the user (owner `hwnd`) except when the module does not load, keeps
    // what it created and returns false.
    bool Init(std::int32_t width, std::int32_t height, HWND hwnd, bool windowed);
    // Gives back the effect, the device, the Direct3D interface and the module, in
    // that order, each only when held; safe after a failed Init and when repeated.
    void Release();

    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXEffect* effect = nullptr;
    std::int32_t width = 0;   // back buffer, pixels
    std::int32_t height = 0;
    HMODULE d3d9Module = nullptr;
};

extern Render render;
