// JPEG through the decoder: rows of R8G8B8, top first, each pixel blue, green, red.
#include "core/vfs.h"
#include "graphics/bitmap.h"
#include "graphics/jpegimage.h"
#include "graphics/jpegstream.h"

HRESULT Bitmap::LoadJPGFromStream(CJpegStream* stream) {
    FreePixels();
    const HRESULT result =
        Jpeg_DecodeRows(stream, [this](uint32_t imageWidth, uint32_t imageHeight) {
            return Allocate(imageWidth, imageHeight, D3DFMT_R8G8B8);
        });
    if (result != S_OK) {
        FreePixels();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Bitmap::LoadJPGFromBytes(const uint8_t* data, size_t size) {
    CJpegMemoryStream stream(data, size);
    return LoadJPGFromStream(&stream);
}

HRESULT Bitmap::LoadJPG(const char* path) {
    FreePixels();
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return E_FAIL;
    CJpegFileStream stream(file); // closes the file
    return LoadJPGFromStream(&stream);
}
