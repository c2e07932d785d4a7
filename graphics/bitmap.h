// The CPU-side image: the pixels of one image file in the file's own pixel format, an
// optional 256-entry palette, and the nearest-pixel resampler that writes them into any
// texture or surface format through A8R8G8B8. Textures and images keep one as the
// source they are refilled from after a device reset.
//
// Bitmap is a device resource without device objects: Load frames its reader with
// BeginCreate / CreateDeviceObjects, so a bitmap read while a texture or an image is
// being created belongs to it and is released with it. Its device state is 1 after a
// successful load (it stays listed) and 0 after a failed one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/deviceresource.h"
#include "graphics/pixelformat.h"
#include "platform/base/win32.h"

class CJpegStream;
class ImageReader;

class Bitmap : public CDeviceResource {
public:
    static constexpr uint32_t kDdsHeaderSize = 124;
    static constexpr uint32_t kPaletteSize = 256;
    // Readers refuse larger images; no device of the game takes textures this large.
    static constexpr uint32_t kMaxDimension = 16384;

    uint8_t* pixels = nullptr;    // rows top first (tracked heap), 4 spare bytes; DDS: the file
    uint8_t* ddsPixels = nullptr; // level 0 of a DDS file image, else null
    uint8_t ddsHeader[kDdsHeaderSize] = {};
    uint32_t* palette = nullptr; // 256 A8R8G8B8 entries (tracked heap), or null
    uint32_t paletteSize = 0;
    D3DFORMAT targetFormat = D3DFMT_UNKNOWN;
    const PixelFormatInfo* targetFormatRecord = nullptr;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t bytesPerPixel = 0;
    // A palettised image reports A8R8G8B8, the format its palette entries convert as,
    // so that a texture made from it gets colour channels; its pixels stay 1-byte indices.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    const PixelFormatInfo* formatRecord = nullptr;

    Bitmap();
    ~Bitmap() override;

    // Frees pixels and palette (the bitmap is empty afterwards), then the base Release.
    void Release() override;

    // Picks the reader by the extension (without case): dds, tga, jpg, ps2t, bmp.
    // E_NOTIMPL without or with another extension; E_FAIL when the file cannot be
    // opened or is refused.
    HRESULT Load(const char* path);
    HRESULT LoadTGA(const char* path);
    HRESULT LoadBMP(const char* path);
    HRESULT LoadDDS(const char* path);
    HRESULT LoadJPG(const char* path);
    HRESULT LoadPS2T(const char* path);

    // The readers over bytes in memory (the file readers read the whole file first; the
    // JPEG reader streams the file through the same decoder).
    HRESULT LoadTGAFromBytes(const uint8_t* data, size_t size);
    HRESULT LoadBMPFromBytes(const uint8_t* data, size_t size);
    HRESULT LoadPS2TFromBytes(const uint8_t* data, size_t size);
    // Copies the bytes: a DDS bitmap keeps the whole file image.
    HRESULT LoadDDSFromBytes(const uint8_t* data, size_t size);
    HRESULT LoadJPGFromBytes(const uint8_t* data, size_t size);

    // Uncompressed true-colour TGA bytes only (image type 2).
    HRESULT LoadTGAFromMemory(const uint8_t* data, uint32_t size);
    // LoadTGAFromMemory with a failure reported as 0: the caller judges by the width.
    HRESULT LoadFromMemory(const uint8_t* data, uint32_t size);

    // A zero-filled buffer of width x height pixels of the format (plus 4 bytes), or the
    // pixels as they are when size and format are unchanged. Null when it cannot be had.
    uint8_t* Allocate(uint32_t newWidth, uint32_t newHeight, D3DFORMAT newFormat);

    // One source pixel; a palette entry for a palettised image; 0 outside the image.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;

    void SetTarget(D3DFORMAT format, uint32_t width, uint32_t height);
    void MapTargetPixel(uint32_t targetX, uint32_t targetY, float* sourceX, float* sourceY) const;
    // One target pixel in the target format (nearest source pixel).
    uint32_t SampleTarget(uint32_t targetX, uint32_t targetY) const;
    // Writes the whole target image; rows start pitch bytes apart. A DDS level of the
    // target's size is copied without resampling. Returns 0.
    HRESULT WriteTarget(uint8_t* destination, uint32_t pitch) const;

    // Mip levels of a DDS file image that lie wholly inside the file (up to the header's
    // count); 0 for other images.
    uint32_t DdsLevelCount() const { return ddsLevels_; }

private:
    // Frees pixels and palette without touching the device state: the readers start from
    // an empty bitmap inside a creation.
    void FreePixels();
    HRESULT LoadJPGFromStream(CJpegStream* stream);
    HRESULT ReadTrueColourTGA(ImageReader& reader, uint32_t imageType, uint32_t depth,
                              uint32_t descriptor, uint32_t imageWidth, uint32_t imageHeight);
    void SetFormat(D3DFORMAT newFormat);
    const uint8_t* DdsLevel(uint32_t level, uint32_t* levelWidth, uint32_t* levelHeight) const;

    size_t pixelBytes_ = 0; // size of the pixel buffer without the 4 spare bytes
    uint32_t ddsLevels_ = 0;
};
