// Failed allocations inside the layer: every call that allocates returns
// E_OUTOFMEMORY and leaves nothing behind, whichever of its allocations fails;
// no exception leaves an interface. Allocations fail on request, and only those
// of the module's own code: the GL driver's (its shader compiler is built
// without exceptions) are not the layer's to handle.
#include "AllocationHook.h"
#include "DeviceFixture.h"
#include "GLStreamBuffer.h"

#include <dlfcn.h>
#include <epoxy/gl.h>

#include <cstring>
#include <functional>

namespace {

// Counted on the test's thread only, for the module's allocations only.
int allocationsUntilFailure = 0;
const void* moduleBase = nullptr;  // where d3d9.so is loaded

bool FailCountedAllocation(std::size_t, const void* caller)
{
    Dl_info info{};
    return allocationsUntilFailure > 0 && dladdr(caller, &info) != 0 && info.dli_fbase == moduleBase &&
           --allocationsUntilFailure == 0;
}

using DeviceAllocationTest = DeviceFixture;

}  // namespace

// Each call is made with its first, second, third … allocation failing until it
// makes it through: before that it must say E_OUTOFMEMORY, return no object and
// keep no reference to the device.
TEST_F(DeviceAllocationTest, EachFailedAllocationGivesOutOfMemoryAndLeavesNothing)
{
    Dl_info module{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(LoadDirect3DCreate9()), &module), 0);
    moduleBase = module.dli_fbase;
    SetAllocationHook(FailCountedAllocation);
    CreateDevice();
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    device->AddRef();
    const ULONG deviceReferences = device->Release();
    IDirect3DTexture9* texture = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    IDirect3DVertexDeclaration9* created = nullptr;
    D3DLOCKED_RECT locked{};
    struct Call {
        const char* name;
        std::function<HRESULT()> call;
        std::function<bool()> nothingMade;  // after a failure
        std::function<bool()> whole;        // after success
        std::function<void()> release;
    };
    const Call calls[] = {
        {"CreateTexture",
         [&] { return device->CreateTexture(64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr); },
         [&] { return texture == nullptr; }, [&] { return texture->GetLevelCount() == 7; },
         [&] { texture->Release(); texture = nullptr; }},
        {"CreateCubeTexture",
         [&] {
             return device->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube,
                                              nullptr);
         },
         [&] { return cube == nullptr; },
         [&] {
             for (int face = 0; face < 6; ++face) {
                 IDirect3DSurface9* surface = nullptr;
                 if (cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface) != D3D_OK)
                     return false;
                 surface->Release();
             }
             return true;
         },
         [&] { cube->Release(); cube = nullptr; }},
        {"CreateVertexDeclaration", [&] { return device->CreateVertexDeclaration(TestVertexElements, &created); },
         [&] { return created == nullptr; }, [&] { return created != nullptr; },
         [&] { created->Release(); created = nullptr; }},
        {"LockRect of the back buffer", [&] { return backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY); },
         [&] { return backBuffer->UnlockRect() == D3DERR_INVALIDCALL; },
         [&] { return locked.pBits != nullptr && locked.Pitch == 640 * 4; }, [&] { backBuffer->UnlockRect(); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        int failures = 0;
        HRESULT result = E_OUTOFMEMORY;
        for (int failing = 1; result == E_OUTOFMEMORY && failing < 100; ++failing) {
            allocationsUntilFailure = failing;
            result = c.call();
            const bool failed = allocationsUntilFailure == 0;
            allocationsUntilFailure = 0;
            if (result == E_OUTOFMEMORY) {
                EXPECT_TRUE(failed) << "out of memory without a failed allocation";
                EXPECT_TRUE(c.nothingMade());
                ++failures;
            }
        }
        ASSERT_EQ(result, D3D_OK);
        EXPECT_GT(failures, 0) << "the call allocates nothing";
        EXPECT_TRUE(c.whole()) << "made through, but not whole";
        c.release();
        // No reference to the device is left behind.
        device->AddRef();
        EXPECT_EQ(device->Release(), deviceReferences);
    }
    backBuffer->Release();
    SetAllocationHook(nullptr);
}

// The ring buffer's storage is replaced only when GL gives it: after an upload
// too large for the driver, the next ones land where they should.
TEST_F(DeviceAllocationTest, StreamBufferKeepsWorkingAfterStorageGLRefuses)
{
    CreateDevice();
    GLStreamBuffer buffer(GL_ARRAY_BUFFER, 1024);
    const unsigned char first[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::size_t offset = 0;
    ASSERT_TRUE(buffer.Upload(first, sizeof first, 4, &offset));
    // Larger than any buffer Mesa makes (its sizes are 32-bit): refused before
    // the data would be read.
    EXPECT_FALSE(buffer.Upload(first, std::size_t{1} << 33, 4, &offset));
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int upload = 0; upload < 80; ++upload) {  // beyond the first buffer's 1024 bytes
        SCOPED_TRACE(upload);
        unsigned char data[16];
        for (unsigned char& byte : data)
            byte = static_cast<unsigned char>(upload);
        ASSERT_TRUE(buffer.Upload(data, sizeof data, 4, &offset));
        unsigned char back[16] = {};
        glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), sizeof back, back);
        EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    }
}
