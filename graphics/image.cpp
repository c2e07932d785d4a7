/*
 * Builds a device surface, fills it from a kept picture and copies it to the back buffer. Create
 * and Load record size, format and flags; RestoreDeviceObjects turns them into a surface and
 * refills it through UpdateFromBitmap when there is a picture. ReadBack goes the other way, from
 * surface to picture, using the same Lock that serves GetPixel. A lock may hold either the surface
 * itself or a temporary copy, so each path that releases the surface calls Unlock first.
 */
#include "graphics/image.h"

#include <cstdio>
#include <cstring>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "graphics/bitmap.h"
#include "graphics/texture.h"

namespace {

// An unknown format gives 0 bytes, which makes GetPixel return 0 and ReadBack copy empty rows.
uint32_t BytesPerPixel(const PixelFormatInfo* record) {
    return record ? record->bitsPerPixel / 8 : 0;
}

void ReleaseSurface(IDirect3DSurface8** surface) {
    if (*surface) {
        (*surface)->Release();
        *surface = nullptr;
    }
}

// The picture is a child of the image and listed while it lives: when the image's scope
// was freed (children first) it is gone already.
void DropSource(Bitmap** source) {
    Bitmap* bitmap = *source;
    *source = nullptr;
    if (bitmap && Resources_IsListed(bitmap))
        Resources_DeleteHeld(bitmap);
}

} // namespace

Image::Image() {
    SetName("Image");
}

Image::~Image() {
    Unlock();
    ReleaseSurface(&surface);
    DropSource(&source);
    CDeviceResource::Release();
}

HRESULT Image::RestoreDeviceObjects() {
    Unlock();
    ReleaseSurface(&surface);
    if (!gD3DDevice)
        return E_INVALIDARG;
    // The back buffer's format replaces the requested one because CopyRects does not convert
    // between formats. The record must follow it, since GetPixel and ReadBack take their pixel
    // size from there.
    format = gBackBufferFormat;
    formatRecord = PixelFormat_Find(format);
    if (screenSized) {
        width = (uint32_t)gScreenWidth;
        height = (uint32_t)gScreenHeight;
    }
    // Surfaces are tried in order: a plain render target, a lockable one, then an image surface.
    // Only the second sets lockable; the other two are read and filled through a temporary
    // surface.
    lockable = 0;
    if (!surfaceOnly) {
        if (!wantsLockable && FAILED(gD3DDevice->CreateRenderTarget(
                                  width, height, format, D3DMULTISAMPLE_NONE, FALSE, &surface)))
            surface = nullptr;
        if (!surface) {
            if (SUCCEEDED(gD3DDevice->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE,
                                                         TRUE, &surface)) &&
                surface)
                lockable = 1;
            else
                surface = nullptr;
        }
    }
    if (!surface) {
        HRESULT result = gD3DDevice->CreateImageSurface(width, height, format, &surface);
        if (FAILED(result) || !surface) {
            surface = nullptr;
            // The fatal path closes the window, which frees every resource: this one is
            // not touched afterwards.
            return App_Fatal(FAILED(result) ? result : E_FAIL);
        }
    }
    if (source) {
        HRESULT result = UpdateFromBitmap();
        if (FAILED(result))
            return App_Fatal(result);
    }
    return 0;
}

// The picture is kept, unlike in Release, so that the next restore can fill the new surface from
// it.
HRESULT Image::InvalidateDeviceObjects() {
    Unlock();
    ReleaseSurface(&surface);
    return 0;
}

void Image::Release() {
    Unlock();
    ReleaseSurface(&surface);
    DropSource(&source);
    CDeviceResource::Release();
}

HRESULT Image::Create(uint32_t newWidth, uint32_t newHeight, int wantsLockableSurface,
                      int surfaceOnlyFlag, D3DFORMAT newFormat) {
    BeginCreate();
    SetName("Image(%ix%i)", (int)newWidth, (int)newHeight);
    fileName[0] = 0;
    width = newWidth;
    height = newHeight;
    wantsLockable = wantsLockableSurface ? 1 : 0;
    surfaceOnly = surfaceOnlyFlag ? 1 : 0;
    format = newFormat;
    formatRecord = PixelFormat_Find(format);
    return CreateDeviceObjects(1);
}

HRESULT Image::Load(const char* path, int flag, int /*unused*/, D3DFORMAT newFormat) {
    if (!path)
        return E_FAIL;
    BeginCreate();
    SetName("Image(%s)", path);
    std::snprintf(fileName, sizeof(fileName), "%s", path);
    char found[TEXTURE_FILE_NAME_LENGTH];
    // The search works on its own copy of the path, so the resource name and fileName keep the
    // path that was asked for.
    std::snprintf(found, sizeof(found), "%s", path);
    Texture_FindFile(found, sizeof(found));

    Bitmap* bitmap = new Bitmap;
    const HRESULT result = bitmap->Load(found);
    // The new picture is discarded and the reader's error returned; a picture from an earlier load
    // is still in place at this point.
    if (FAILED(result)) {
        delete bitmap;
        CreateDeviceObjects(0);
        return result;
    }
    // The old picture goes only once the new one has been read.
    DropSource(&source);
    source = bitmap;
    // A format of 0 means the picture's own. Either choice lasts until RestoreDeviceObjects puts
    // the back buffer's format in its place.
    format = newFormat ? newFormat : bitmap->format;
    formatRecord = PixelFormat_Find(format);
    width = bitmap->width;
    height = bitmap->height;
    wantsLockable = surfaceOnly = flag ? 1 : 0;
    CreateDeviceObjects(1);
    return S_OK;
}

void Image::Draw(int x, int y) {
    if (!surface || !gBackBuffer || !gD3DDevice)
        return;
    // Only the part that lies on the back buffer is copied.
    RECT from = {0, 0, (LONG)width, (LONG)height};
    // CopyRects does not clip, so the source rectangle is cut by hand. At x = -10 an image 100
    // wide is copied from column 10 to screen column 0, 90 columns in all.
    POINT to = {x, y};
    if (to.x < 0) {
        from.left = -to.x;
        to.x = 0;
    }
    if (to.y < 0) {
        from.top = -to.y;
        to.y = 0;
    }
    // On a screen 640 wide, an image 100 wide at x = 600 keeps its first 40 columns.
    if (to.x + (from.right - from.left) > gScreenWidth)
        from.right = from.left + (gScreenWidth - to.x);
    if (to.y + (from.bottom - from.top) > gScreenHeight)
        from.bottom = from.top + (gScreenHeight - to.y);
    // An image wholly off the screen ends up with an empty or reversed rectangle: at x = -120 a
    // width of 100 gives left 120 and right 100.
    if (from.right <= from.left || from.bottom <= from.top)
        return;
    gD3DDevice->CopyRects(surface, &from, 1, gBackBuffer, &to);
}

HRESULT Image::Lock() {
    // Ends an earlier lock first, so its temporary copy is freed and the new lock sees the
    // surface's present contents.
    Unlock();
    if (!surface || !gD3DDevice)
        return E_FAIL;
    lockSurface = surface;
    if (!lockable) {
        // Only a lockable render target is read in place; any other surface through a copy.
        IDirect3DSurface8* copy = nullptr;
        HRESULT result = gD3DDevice->CreateImageSurface(width, height, format, &copy);
        if (FAILED(result) || !copy) {
            lockSurface = nullptr;
            return FAILED(result) ? result : E_FAIL;
        }
        // A null rectangle list copies the whole surface. The copy is a snapshot: later drawing to
        // the surface does not show in it until the next Lock.
        result = gD3DDevice->CopyRects(surface, nullptr, 0, copy, nullptr);
        if (FAILED(result)) {
            copy->Release();
            lockSurface = nullptr;
            return result;
        }
        // From here on the copy belongs to the lock, and Unlock releases it.
        lockSurface = copy;
    }
    D3DLOCKED_RECT locked = {};
    RECT whole = {0, 0, (LONG)width, (LONG)height};
    HRESULT result = lockSurface->LockRect(&locked, &whole, D3DLOCK_READONLY);
    if (FAILED(result)) {
        // Only a temporary copy is released here; the image's own surface stays.
        if (lockSurface != surface)
            lockSurface->Release();
        lockSurface = nullptr;
        return result;
    }
    lockPitch = (uint32_t)locked.Pitch;
    lockBits = static_cast<uint8_t*>(locked.pBits);
    return 0;
}

// May be called without a lock. It has to run before surface is released or replaced: the
// comparison below tells a temporary copy from the image's own surface, and with a changed pointer
// the surface itself would be released as if it were a copy.
void Image::Unlock() {
    if (!lockSurface)
        return;
    lockSurface->UnlockRect();
    if (lockSurface != surface)
        lockSurface->Release();
    lockSurface = nullptr;
    // With the pointer cleared, GetPixel returns 0 until the next lock.
    lockBits = nullptr;
}

// Returns 0 without a lock or outside the image, which a caller cannot tell from a pixel whose
// value is 0.
uint32_t Image::GetPixel(uint32_t x, uint32_t y) const {
    if (!lockBits || x >= width || y >= height)
        return 0;
    const uint32_t bytes = BytesPerPixel(formatRecord);
    // Rows are lockPitch bytes apart, which can be more than the pixels fill. With a pitch of 2560
    // and 4-byte pixels, (3, 2) lies at 5120 + 12 = 5132.
    const uint8_t* at = lockBits + (size_t)y * lockPitch + (size_t)x * bytes;
    switch (bytes) {
    case 1:
        return at[0];
    case 2:
        // The lowest byte comes first: the bytes 0x34 0x12 give 0x1234.
        return (uint32_t)at[0] | ((uint32_t)at[1] << 8);
    case 3:
        return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16);
    case 4:
        return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) |
               ((uint32_t)at[3] << 24);
    default:
        return 0;
    }
}

void Image::ReadBack() {
    if (!source) {
        // The picture is made a child of the image (not of whatever scope is current), so
        // that it lives exactly as long as the image that refills from it.
        const ResourceScope current = gDeviceResources.currentScope;
        gDeviceResources.currentScope = Resources_ScopeOf(this);
        source = new Bitmap;
        source->BeginCreate();
        source->CreateDeviceObjects(1);
        // The caller's scope must be put back, or resources created later would become children of
        // this image.
        gDeviceResources.currentScope = current;
    }
    uint8_t* pixels = source->Allocate(width, height, format);
    if (!pixels || !surface || FAILED(Lock()))
        return;
    const size_t rowBytes = (size_t)width * BytesPerPixel(formatRecord);
    // Copied row by row because the bitmap's rows are packed while the surface's may be padded: 5
    // pixels of 3 bytes take 15 bytes, whatever the pitch is.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels + y * rowBytes, lockBits + (size_t)y * lockPitch, rowBytes);
    Unlock();
}

HRESULT Image::UpdateFromBitmap() {
    if (!surface || !source || !gD3DDevice)
        return E_FAIL;
    // Size and format come from the surface itself, so the temporary one below matches it exactly,
    // as CopyRects needs.
    D3DSURFACE_DESC desc = {};
    HRESULT result = surface->GetDesc(&desc);
    if (FAILED(result))
        return result;
    IDirect3DSurface8* target = surface;
    if (!lockable) {
        target = nullptr;
        result = gD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &target);
        if (FAILED(result) || !target)
            return FAILED(result) ? result : E_FAIL;
    }
    D3DLOCKED_RECT locked = {};
    result = target->LockRect(&locked, nullptr, 0);
    if (SUCCEEDED(result)) {
        // The target's format and size have to be set before WriteTarget writes the pixels through
        // the locked pointer.
        source->SetTarget(desc.Format, desc.Width, desc.Height);
        source->WriteTarget(static_cast<uint8_t*>(locked.pBits), (uint32_t)locked.Pitch);
        target->UnlockRect();
    }
    if (target != surface) {
        // The copy happens only if the temporary surface was filled, but that surface is released
        // in either case. The result is that of the last step tried.
        if (SUCCEEDED(result))
            result = gD3DDevice->CopyRects(target, nullptr, 0, surface, nullptr);
        target->Release();
    }
    return result;
}
