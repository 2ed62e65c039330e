// Reading the back buffer through IDirect3DSurface9::LockRect.
#include "BackBufferImage.h"

#include <cstring>

bool ReadBackBuffer(IDirect3DDevice9* device, BackBufferImage& image)
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (device == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
        backBuffer == nullptr) {
        image.width = image.height = 0;
        image.pixels.clear();
        return false;
    }
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    // Only A8R8G8B8 is copied, since pixels holds one 32-bit word per pixel; any other format
    // skips the lock and empties the image.
    const bool read = SUCCEEDED(backBuffer->GetDesc(&desc)) && desc.Format == D3DFMT_A8R8G8B8 &&
                      SUCCEEDED(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        image.width = static_cast<int>(desc.Width);
        image.height = static_cast<int>(desc.Height);
        // Rows go one at a time because locked.Pitch may exceed the row: at 640 wide rowBytes is
        // 2560, and any padding past it is dropped.
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.width],
                        static_cast<const unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                        rowBytes);
        backBuffer->UnlockRect();
    } else {
        image.width = image.height = 0;
        image.pixels.clear();
    }
    // The back buffer is released on both branches, after any unlock.
    backBuffer->Release();
    return read;
}
