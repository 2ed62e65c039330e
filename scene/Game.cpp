// The scene's resources: creation at start-up and release at exit.
#include "Game.h"

#include <cstdlib>

#include "DecipherResource.h"
#include "EmbeddedResources.h"
#include "Render.h"
#include "SafeRelease.h"
#include "SceneVertex.h"
#include "Simulation.h"
#include "d3dx9.h"

namespace {

// "頂点宣言の作成に失敗しました."
constexpr char VertexDeclarationFailedText[] = "\x92\xb8\x93_\x90\xe9\x8c\xbe\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd.";
// "テクスチャを作成できませんでした."
constexpr char CubeTextureFailedText[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.";
// "テクスチャがロードできませんでした."
constexpr char OverlayFailedText[] = "\x83" "e\x83N\x83X\x83`\x83\x83\x82\xaa\x83\x8d\x81[\x83h\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.";

constexpr UINT CubeEdgeLength = 512;  // pixels

constexpr D3DCUBEMAP_FACES CubeFaceOrder[Game::CubeFaceCount] = {
    D3DCUBEMAP_FACE_POSITIVE_X,
    D3DCUBEMAP_FACE_NEGATIVE_X,
    D3DCUBEMAP_FACE_POSITIVE_Y,
    D3DCUBEMAP_FACE_NEGATIVE_Y,
    D3DCUBEMAP_FACE_POSITIVE_Z,
    D3DCUBEMAP_FACE_NEGATIVE_Z,
};

}  // namespace

bool Game::Init()
{
    // Neither result is examined: a grid or tracer that could not be allocated
    // stays empty, and the frame then steps and draws nothing of it.
    fluidFlow.Create();
    particleAdvection.Create(fluidFlow);

    IDirect3DDevice9* device = render.device;
    if (FAILED(device->CreateVertexDeclaration(SceneVertexElements, &vertexDeclaration))) {
        MessageBoxA(nullptr, VertexDeclarationFailedText, nullptr, MB_OK);
        return false;
    }

    if (FAILED(device->CreateCubeTexture(CubeEdgeLength, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, &cubeTarget, nullptr))) {
        MessageBoxA(nullptr, CubeTextureFailedText, nullptr, MB_OK);
        return false;
    }
    // A face that cannot be had stays null, which Release skips.
    for (int face = 0; face < CubeFaceCount; ++face)
        cubeTarget->GetCubeMapSurface(CubeFaceOrder[face], 0, &cubeFaces[face]);

    // The plain image is freed whatever the outcome, so that a rejected image
    // leaks nothing either.
    unsigned char* image = DecipherResource(overlayImage, overlayImageLength);
    const HRESULT loaded = image != nullptr
        ? D3DXCreateTextureFromFileInMemory(device, image, static_cast<UINT>(overlayImageLength), &overlayTexture)
        : E_OUTOFMEMORY;
    std::free(image);
    if (FAILED(loaded)) {
        MessageBoxA(nullptr, OverlayFailedText, nullptr, MB_OK);
        return false;
    }
    return true;
}

void Game::Release()
{
    fluidFlow.Release();
    particleAdvection.Release();
    for (IDirect3DSurface9*& face : cubeFaces)
        SafeRelease(face);
    SafeRelease(cubeTarget);
    SafeRelease(overlayTexture);
    SafeRelease(vertexDeclaration);
}
