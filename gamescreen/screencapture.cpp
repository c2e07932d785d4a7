// The screen capture: copies of the back buffer kept in a screen-sized image (the frozen
// frame under the in-game menus and the source of the level icon), and the icon writer
// that reads it.
#include "gamescreen/gameresources.h"

#include "core/d3dapp.h"
#include "core/memtrack.h"
#include "graphics/image.h"
#include "graphics/pixelformat.h"

// Keeps copies of the back buffer in two images of the screen's size and the back buffer's format.
// CaptureScreen copies into gScreenCapture and then calls ReadBack on it; SaveLevelThumbnail
// builds on that by capturing, locking the image, letting LevelIcon_Downsample fetch unpacked
// pixels through ReadCapturePixel, and writing the result. The pause image is only copied into
// here. Until the matching Create function has run, a capture returns without copying.
Image* gScreenCapture = nullptr;

namespace {

struct SCaptureReader {
    Image* image;
    const PixelFormatInfo* format;
};

// The context must be the SCaptureReader of SaveLevelThumbnail, which hands out this callback only
// while the capture is locked.
uint32_t ReadCapturePixel(void* context, int x, int y) {
    const SCaptureReader* reader = static_cast<const SCaptureReader*>(context);
    return PixelFormat_Unpack(
        reader->image->GetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
        reader->format);
}

} // namespace

void ScreenCapture_Create() {
    ScreenCapture_Delete();
    gScreenCapture = new Image();
    gScreenCapture->SetScreenSized(1);
    gScreenCapture->Create(static_cast<uint32_t>(gScreenWidth),
                           static_cast<uint32_t>(gScreenHeight), 0, 0, gBackBufferFormat);
}

void ScreenCapture_Delete() {
    delete gScreenCapture;
    gScreenCapture = nullptr;
}

void CaptureScreen() {
    if (!gScreenCapture || !gD3DDevice)
        return;
    // CopyRects neither stretches nor converts formats, so this relies on ScreenCapture_Create
    // having used the screen's size and gBackBufferFormat.
    if (gBackBuffer && gScreenCapture->GetSurface()) {
        RECT whole = {0, 0, gScreenWidth, gScreenHeight};
        POINT origin = {0, 0};
        gD3DDevice->CopyRects(gBackBuffer, &whole, 1, gScreenCapture->GetSurface(), &origin);
    }
    gScreenCapture->ReadBack();
}

void SaveLevelThumbnail(const char* path) {
    // Replaces whatever picture gScreenCapture held before, so a frozen frame kept there is lost.
    CaptureScreen();
    Image* capture = gScreenCapture;
    // The icon reads a fixed band of an 800 x 600 frame; a smaller capture has no such band.
    if (!capture || !capture->GetSurface() || capture->width < LEVEL_ICON_SOURCE_WIDTH ||
        capture->height < LEVEL_ICON_SOURCE_HEIGHT)
        return;
    SCaptureReader reader = {capture, PixelFormat_Find(capture->format)};
    if (!reader.format)
        return;
    uint8_t* pixels = static_cast<uint8_t*>(MemTrack_Alloc(LEVEL_ICON_PIXEL_BYTES));
    if (!pixels)
        return;
    // A failed lock writes no file, but control still reaches the free below.
    if (capture->Lock() == D3D_OK) {
        LevelIcon_Downsample(ReadCapturePixel, &reader, pixels);
        capture->Unlock();
        LevelIcon_WriteFile(path, pixels);
    }
    MemTrack_Free(pixels);
}

Image* gPauseImage = nullptr;

void PauseImage_Create() {
    PauseImage_Delete();
    gPauseImage = new Image();
    gPauseImage->SetScreenSized(1);
    gPauseImage->Create(static_cast<uint32_t>(gScreenWidth), static_cast<uint32_t>(gScreenHeight),
                        0, 0, gBackBufferFormat);
}

void PauseImage_Delete() {
    delete gPauseImage;
    gPauseImage = nullptr;
}

void PauseImage_Capture() {
    if (!gPauseImage || !gD3DDevice || !gBackBuffer || !gPauseImage->GetSurface())
        return;
    RECT whole = {0, 0, gScreenWidth, gScreenHeight};
    POINT origin = {0, 0};
    gD3DDevice->CopyRects(gBackBuffer, &whole, 1, gPauseImage->GetSurface(), &origin);
}
