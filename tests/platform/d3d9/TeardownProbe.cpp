// A program that ends as tankflow does: its window is destroyed first (the
// message loop ends on WM_DESTROY), then the device and the objects it still
// holds are released. Run by DeviceTeardownTest as a child process under the video
// driver the environment names. Exit codes: 0 released cleanly, 1 references
// left, 2 no video, 3 no module (d3d9.so did not load or gave no Direct3D object),
// 4 no GL window or no device (no GL 3.3 context from this driver).
#include "Direct3DModule.h"
#include "Win32Sdl.h"

#include <cstdio>

int main()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 2;
    }
    Direct3DCreate9Function create = LoadDirect3DCreate9();
    IDirect3D9* direct3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
    if (direct3d == nullptr) {
        std::fprintf(stderr, "no module: d3d9.so did not load or gave no Direct3D object\n");
        return 3;
    }
    Win32Window windowRecord{SDL_CreateWindow("teardown probe", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)};
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (windowRecord.sdlWindow == nullptr ||
        direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &windowRecord, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &parameters, &device) != D3D_OK ||
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK) {
        std::fprintf(stderr, "no device: %s\n", SDL_GetError());
        return 4;
    }
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff404040, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);

    SDL_DestroyWindow(windowRecord.sdlWindow);
    windowRecord.sdlWindow = nullptr;
    // A GL window of the probe's own from here to the exit keeps the GL library
    // loaded, so that the leak checker can still name the system libraries whose
    // leftovers it finds; the device's window was the last GL window until now.
    SDL_CreateWindow("teardown probe: GL library kept", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    texture->Release();  // still bound: goes with the device
    const ULONG deviceReferences = device->Release();
    const ULONG direct3dReferences = direct3d->Release();
    std::printf("released: device %lu, direct3d %lu\n", static_cast<unsigned long>(deviceReferences),
                static_cast<unsigned long>(direct3dReferences));
    return deviceReferences == 0 && direct3dReferences == 0 ? 0 : 1;
}
