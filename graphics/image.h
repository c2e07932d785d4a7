// Image: a surface the size of a picture or of the screen that is copied to the back
// buffer (the pause picture, the frozen game frame under menus, the screen capture for
// level icons, a picture in the level editor). Its picture is kept as a Bitmap so that a
// device reset can refill it; an image without one comes back blank.
#pragma once

#include <cstdint>

#include "graphics/deviceresource.h"
#include "graphics/pixelformat.h"
#include "platform/d3d8/d3d8.h"

class Bitmap;

#define IMAGE_FILE_NAME_LENGTH 64

class Image : public CDeviceResource {
public:
    Bitmap* source = nullptr; // the picture; null for a plain surface
    D3DFORMAT format = D3DFMT_UNKNOWN;
    const PixelFormatInfo* formatRecord = nullptr;
    IDirect3DSurface8* surface = nullptr; // null while there is none
    uint32_t screenSized = 0;             // 1: takes the back-buffer size at every restore
    uint32_t lockable = 0;                // 1: the surface is a lockable render target
    uint32_t wantsLockable = 0;           // 1: a plain (non-lockable) render target is not tried
    uint32_t surfaceOnly = 0;             // 1: no render target at all, only an image surface
    uint32_t lockPitch = 0;
    uint8_t* lockBits = nullptr;
    IDirect3DSurface8* lockSurface = nullptr; // the surface itself, or a temporary copy
    uint32_t width = 0;
    uint32_t height = 0;
    char fileName[IMAGE_FILE_NAME_LENGTH] = {};

    Image();
    ~Image() override;

    HRESULT RestoreDeviceObjects() override;
    HRESULT InvalidateDeviceObjects() override; // releases the surface
    void Release() override;

    // A plain surface; the format is replaced by the back-buffer format at restore.
    virtual HRESULT Create(uint32_t newWidth, uint32_t newHeight, int wantsLockableSurface,
                           int surfaceOnlyFlag, D3DFORMAT newFormat);
    // A picture file, searched like a texture file. flag sets both the wants-lockable and
    // the surface-only flags; unused is not read. Returns the reader's error.
    virtual HRESULT Load(const char* path, int flag, int unused, D3DFORMAT newFormat);

    void SetScreenSized(int on) { screenSized = on ? 1 : 0; }
    // Copies the whole surface to the back buffer, top-left corner at (x, y).
    void Draw(int x, int y);
    // Read-only lock of the whole surface (through a temporary copy unless the surface is
    // a lockable render target).
    HRESULT Lock();
    void Unlock();
    // The raw pixel of the last lock.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    // Copies the surface into the image's own bitmap, so that it survives a reset.
    void ReadBack();
    // Fills the surface from the bitmap.
    HRESULT UpdateFromBitmap();

    IDirect3DSurface8* GetSurface() const { return surface; }
};
