// Textures and the texture manager. A Texture holds one Direct3D texture and the CPU
// bitmap it is made from, so that it can be made again after every device reset. The
// manager shares textures by file name: LoadTexture hands out a counted reference to one
// of TEXTURE_TABLE_SIZE table entries and ReleaseTexture gives it back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/deviceresource.h"
#include "platform/d3d8/d3d8.h"

class Bitmap;

#define TEXTURE_TABLE_SIZE 1024
#define TEXTURE_FILE_NAME_LENGTH 64
#define TEXTURE_DEFAULT_MAX_SIZE 2048

class Texture : public CDeviceResource {
public:
    Bitmap* source = nullptr;           // belongs to the texture (read while it was the scope)
    const uint8_t* fileImage = nullptr; // an image file kept in memory; no texture keeps one
    uint32_t fileImageSize = 0;
    uint32_t usage = 0;      // CreateTexture usage; render target: 1 level, default pool
    uint32_t fillColour = 0; // A8R8G8B8 colour of a texture made by Create
    D3DFORMAT deviceFormat = D3DFMT_UNKNOWN;
    IDirect3DTexture8* deviceTexture = nullptr; // null while there is none
    uint32_t resident = 1;                      // 0: released, and stays released across resets
    D3DFORMAT sourceFormat = D3DFMT_UNKNOWN;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    uint32_t width = 0; // size of the device texture (after FitFormat)
    uint32_t height = 0;
    char fileName[TEXTURE_FILE_NAME_LENGTH] = {}; // file-name part of the loaded path
    uint32_t referenceCount = 0;                  // the manager's; 0 outside the table
    uint32_t mipmapRequest = 0;                   // non-zero: a full mip chain
    uint32_t levelCount = 0;
    // The numbered-frames mode of the manager (gTextureFrames), which nothing switches on:
    // the loaded frames after this one, and on the first frame their count.
    uint32_t frameFlag = 0;
    uint32_t frameCount = 0;
    Texture* nextFrame = nullptr;
    uint32_t frameReserved[3] = {};

    Texture();
    ~Texture() override;

    HRESULT RestoreDeviceObjects() override;    // Restore when resident; always 0
    HRESULT InvalidateDeviceObjects() override; // releases the device texture; 0
    void Release() override;

    // Makes and fills the device texture from the source bitmap (or the fill colour).
    virtual HRESULT Restore();
    // A texture without a source image, filled with one colour.
    virtual HRESULT Create(uint32_t newWidth, uint32_t newHeight, D3DFORMAT format,
                           uint32_t colour);
    // Source image from uncompressed true-colour TGA bytes.
    virtual HRESULT CreateFromMemory(const uint8_t* data, uint32_t size, D3DFORMAT format);
    // Reads the source image from a file (format 0: none). E_FAIL when it cannot be read.
    virtual HRESULT Load(const char* fileNameOrPath, D3DFORMAT format);

    void SetResident(int on);
    // Chooses the device format and size for the current device.
    void FitFormat();
    // Refills every level from the source bitmap. Always 0.
    HRESULT UpdateFromBitmap();
    // Fills every level with the fill colour.
    HRESULT Fill();

    IDirect3DTexture8* GetDeviceTexture() const { return deviceTexture; }
};

extern Texture gTextureTable[TEXTURE_TABLE_SIZE];
extern uint32_t gTextureCount; // index of the last entry in use + 1
extern uint32_t gTextureMaxWidth, gTextureMaxHeight;
extern uint32_t gMipmapsNextLoad; // mipmap request of the next Load / CreateFromMemory
extern uint32_t gMipmapsDefault;  // what gMipmapsNextLoad is reset to after each (0)
extern int gTextureFrames;        // 1: LoadTexture chains the numbered frames after a name
extern uint32_t gTextureMemory;   // bytes of the live device textures (trace output only)

// A shared, counted texture; null when the file cannot be found or read, or when every
// table entry is in use.
Texture* LoadTexture(const char* fileName);
// Drops one reference; at 0 the texture is released. Null, 0xCDCDCDCD and textures
// outside the table are ignored.
void ReleaseTexture(Texture* texture);

// Finds the file for a texture name: the name itself, else its folder, no folder,
// "textures/" and "tmap/" with the extensions dds, tga, jpg, bmp. The buffer holds
// nameSize bytes; the path found replaces the name (a path that would not fit is not
// taken). 1 when found.
int Texture_FindFile(char* name, size_t nameSize);
// Levels of a full mip chain for a size.
uint32_t Texture_MipCount(uint32_t width, uint32_t height);
void Texture_SetMaxSize(uint32_t width, uint32_t height);
void Texture_ResetMaxSize();

// The accounting of device-texture memory (trace output only).
void TextureMemory_Add(Texture* texture);
void TextureMemory_Sub(Texture* texture);
