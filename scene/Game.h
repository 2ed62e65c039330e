// The scene: creates the grid, the tracers and its GPU objects, steps the
// simulation and draws every frame.
#pragma once

#include "d3d9.h"

class Game {
public:
    static constexpr int CubeFaceCount = 6;

    // The destructor gives nothing back: everything goes through Release.
    virtual ~Game() = default;

    // Creates the grid, the tracers, the vertex declaration, the cube render
    // target with its faces and the overlay texture. On a failure it tells the
    // user, keeps what it created and returns false.
    virtual bool Init();
    // One frame: camera, keys, one lattice and one tracer step, every draw.
    // Always true.
    virtual bool Frame();
    // Frees the grid's and the tracers' arrays and releases the GPU objects, each
    // only when held; safe without Init, after a failed one and when repeated.
    virtual void Release();

    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    IDirect3DCubeTexture9* cubeTarget = nullptr;             // 512-pixel cube render target; nothing draws into it
    IDirect3DSurface9* cubeFaces[CubeFaceCount] = {};        // level 0, faces +X, −X, +Y, −Y, +Z, −Z
    IDirect3DTexture9* overlayTexture = nullptr;
};

// Sets every sampler of the device to no texture: stages 0 to 15, then the four
// vertex-texture samplers.
void UnbindTextures();
