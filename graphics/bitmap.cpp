/*
 * Holds one image in its stored pixel format and resamples it into the format and size a caller
 * asks for. Load picks a reader by extension and reports the outcome through the device state,
 * Allocate provides zeroed pixel memory, and FreePixels brings the bitmap back to empty. For
 * output SetTarget must come first; WriteTarget then fetches source pixels through GetPixel,
 * brings them to A8R8G8B8 and packs them into the target format. A DDS level of exactly the target
 * size skips the resampling.
 */
#include "graphics/bitmap.h"

#include <cctype>
#include <cstring>

#include "core/memtrack.h"
#include "core/vfs.h"
#include "graphics/imagereader.h"

namespace {

// Both strings must end together, so ".tg" does not match ".tga".
bool SameExtension(const char* extension, const char* wanted) {
    for (; *extension && *wanted; ++extension, ++wanted) {
        if (std::tolower(static_cast<unsigned char>(*extension)) !=
            std::tolower(static_cast<unsigned char>(*wanted)))
            return false;
    }
    return *extension == 0 && *wanted == 0;
}

// 0.48 as a 32-bit float, as the resampler has always used it: 4 pixels to 2 take
// source pixels 0 and 2.
constexpr float kSampleOffset = 0.48f;

// Lowest byte first: 0x1234 written as two bytes is stored as 34, 12.
void StorePixel(uint8_t* out, uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// An empty file succeeds with no bytes; a failed open, a failed allocation or a short read returns
// false and leaves the vector empty.
bool Image_ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    CVFile* file = gFileSystem.Open(path, "rb");
    if (!file)
        return false;
    const uint32_t size = file->GetSize();
    bool ok = true;
    // resize can throw when memory runs out; catching it here lets the file still be closed below.
    try {
        bytes->resize(size);
    } catch (...) {
        ok = false;
    }
    if (ok && size > 0)
        ok = file->Read(bytes->data(), size) == size;
    gFileSystem.Close(file);
    if (!ok)
        bytes->clear();
    return ok;
}

Bitmap::Bitmap() {
    SetName("Bitmap");
}

Bitmap::~Bitmap() {
    // Release (which also ends the registry part) runs when the device state is not 0;
    // a bitmap filled by Allocate has state 0 and still owns its pixels.
    if (deviceState != RESOURCE_STATE_NONE)
        Release();
    else
        FreePixels();
}

void Bitmap::Release() {
    FreePixels();
    CDeviceResource::Release();
}

// The target chosen with SetTarget and the device state are left as they are.
void Bitmap::FreePixels() {
    MemTrack_Free(pixels);
    MemTrack_Free(palette);
    pixels = nullptr;
    palette = nullptr;
    ddsPixels = nullptr;
    paletteSize = 0;
    pixelBytes_ = 0;
    ddsLevels_ = 0;
    width = height = 0;
    bitsPerPixel = bytesPerPixel = 0;
    format = D3DFMT_UNKNOWN;
    formatRecord = nullptr;
}

void Bitmap::SetFormat(D3DFORMAT newFormat) {
    format = newFormat;
    formatRecord = PixelFormat_Find(newFormat);
}

uint8_t* Bitmap::Allocate(uint32_t newWidth, uint32_t newHeight, D3DFORMAT newFormat) {
    // Reused pixels keep their old contents; only a new buffer is zeroed. A palettised image is
    // excluded because it reports A8R8G8B8 while holding one byte per pixel.
    if (pixels && !ddsPixels && !palette && newWidth == width && newHeight == height &&
        newFormat == format)
        return pixels;
    FreePixels();
    const PixelFormatInfo* record = PixelFormat_Find(newFormat);
    // Worked out in 64 bits so that accepted sizes cannot wrap: 16384 x 16384 at 4 bytes is 2^30.
    // A format without a record counts as 0 bytes per pixel.
    const uint64_t bytes =
        static_cast<uint64_t>(newWidth) * newHeight * (record ? record->bitsPerPixel / 8 : 0);
    if (newWidth > kMaxDimension || newHeight > kMaxDimension || bytes > SIZE_MAX - 4)
        return nullptr;
    pixels = static_cast<uint8_t*>(MemTrack_Alloc(static_cast<size_t>(bytes) + 4));
    if (!pixels)
        return nullptr;
    std::memset(pixels, 0, static_cast<size_t>(bytes) + 4);
    pixelBytes_ = static_cast<size_t>(bytes);
    width = newWidth;
    height = newHeight;
    SetFormat(newFormat);
    bitsPerPixel = record ? record->bitsPerPixel : 0;
    bytesPerPixel = bitsPerPixel / 8;
    return pixels;
}

uint32_t Bitmap::GetPixel(uint32_t x, uint32_t y) const {
    if (!pixels || x >= width || y >= height)
        return 0;
    const size_t index = static_cast<size_t>(y) * width + x;
    if (ddsPixels)
        return ReadLE32(ddsPixels + index * bytesPerPixel);
    if (palette)
        return palette[pixels[index]];
    // Readers keep 4 spare bytes after the pixels, so a whole word can be read.
    const uint32_t word = ReadLE32(pixels + index * bytesPerPixel);
    // At 24 bits the mask is 0xFFFFFF, and the last pixel's word reaches one byte into the spare
    // ones. 32 bits need their own branch because shifting a 32-bit value by 32 is undefined.
    return bitsPerPixel < 32 ? word & ((1u << bitsPerPixel) - 1) : word;
}

void Bitmap::SetTarget(D3DFORMAT newFormat, uint32_t newWidth, uint32_t newHeight) {
    targetFormat = newFormat;
    targetFormatRecord = PixelFormat_Find(newFormat);
    targetWidth = newWidth;
    targetHeight = newHeight;
}

void Bitmap::MapTargetPixel(uint32_t targetX, uint32_t targetY, float* sourceX,
                            float* sourceY) const {
    // Enlarging 2 pixels to 4 gives 0.24, 0.74, 1.24 and 1.74, which SampleTarget truncates to
    // source pixels 0, 0, 1, 1.
    const double offset = static_cast<double>(kSampleOffset);
    *sourceX = targetWidth ? static_cast<float>((targetX + offset) * width / targetWidth) : 0.0f;
    *sourceY = targetHeight ? static_cast<float>((targetY + offset) * height / targetHeight) : 0.0f;
}

uint32_t Bitmap::SampleTarget(uint32_t targetX, uint32_t targetY) const {
    float sourceX = 0.0f;
    float sourceY = 0.0f;
    MapTargetPixel(targetX, targetY, &sourceX, &sourceY);
    // The float store can round a coordinate just below the edge up onto it.
    uint32_t x = static_cast<uint32_t>(sourceX);
    uint32_t y = static_cast<uint32_t>(sourceY);
    if (width && x >= width)
        x = width - 1;
    if (height && y >= height)
        y = height - 1;
    uint32_t colour = GetPixel(x, y);
    // Palette entries are A8R8G8B8 already; other pixels are still in the image's own format.
    if (!palette)
        colour = PixelFormat_Unpack(colour, formatRecord);
    return PixelFormat_Pack(colour, targetFormatRecord);
}

// Levels lie one after another at 4 bytes per pixel. For an 8 x 4 image level 1 (4 x 2) starts at
// byte 128 and level 2 (2 x 1) at byte 160.
const uint8_t* Bitmap::DdsLevel(uint32_t level, uint32_t* levelWidth, uint32_t* levelHeight) const {
    uint32_t w = width;
    uint32_t h = height;
    const uint8_t* at = ddsPixels;
    for (uint32_t i = 0; i < level; ++i) {
        at += static_cast<size_t>(w) * h * 4;
        w /= 2;
        h /= 2;
    }
    *levelWidth = w;
    *levelHeight = h;
    return at;
}

HRESULT Bitmap::WriteTarget(uint8_t* destination, uint32_t pitch) const {
    // Without a known target format nothing is written, yet the result is still 0.
    const uint32_t targetBytes = targetFormatRecord ? targetFormatRecord->bitsPerPixel / 8 : 0;
    if (!destination || targetBytes == 0)
        return 0;
    if (ddsPixels) {
        for (uint32_t level = 0; level < ddsLevels_; ++level) {
            uint32_t levelWidth = 0;
            uint32_t levelHeight = 0;
            const uint8_t* source = DdsLevel(level, &levelWidth, &levelHeight);
            if (levelWidth != targetWidth || levelHeight != targetHeight)
                continue;
            for (uint32_t y = 0; y < targetHeight; ++y) {
                uint8_t* out = destination + static_cast<size_t>(y) * pitch;
                for (uint32_t x = 0; x < targetWidth; ++x) {
                    const uint32_t argb =
                        ReadLE32(source + (static_cast<size_t>(y) * levelWidth + x) * 4);
                    StorePixel(out, PixelFormat_Pack(argb, targetFormatRecord), targetBytes);
                    out += targetBytes;
                }
            }
            return 0;
        }
    }
    // Also reached by a DDS image that has no level of the target's size; it is then resampled
    // from level 0.
    for (uint32_t y = 0; y < targetHeight; ++y) {
        uint8_t* out = destination + static_cast<size_t>(y) * pitch;
        for (uint32_t x = 0; x < targetWidth; ++x) {
            StorePixel(out, SampleTarget(x, y), targetBytes);
            out += targetBytes;
        }
    }
    return 0;
}

HRESULT Bitmap::Load(const char* path) {
    // A path without a dot returns before BeginCreate, so the bitmap keeps its present contents.
    // An unknown extension goes through the failure branch below and empties it.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return E_NOTIMPL;
    BeginCreate();
    HRESULT result = E_NOTIMPL;
    if (SameExtension(dot, ".dds"))
        result = LoadDDS(path);
    else if (SameExtension(dot, ".tga"))
        result = LoadTGA(path);
    else if (SameExtension(dot, ".jpg"))
        result = LoadJPG(path);
    else if (SameExtension(dot, ".ps2t"))
        result = LoadPS2T(path);
    else if (SameExtension(dot, ".bmp"))
        result = LoadBMP(path);
    // Frees whatever a reader left half done, so a failed load ends with no pixels and device
    // state 0.
    if (result < 0) {
        FreePixels();
        CreateDeviceObjects(0);
        return result;
    }
    CreateDeviceObjects(1);
    return S_OK;
}
