#include "graphics/texture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "core/pathutil.h"
#include "core/trace.h"
#include "core/vfs.h"
#include "graphics/bitmap.h"
#include "graphics/pixelformat.h"

Texture gTextureTable[TEXTURE_TABLE_SIZE];
uint32_t gTextureCount = 0;
uint32_t gTextureMaxWidth = TEXTURE_DEFAULT_MAX_SIZE;
uint32_t gTextureMaxHeight = TEXTURE_DEFAULT_MAX_SIZE;
uint32_t gMipmapsNextLoad = 0;
uint32_t gMipmapsDefault = 0;
int gTextureFrames = 0;
uint32_t gTextureMemory = 0;

namespace {

// Textures that have a device texture, for the memory trace.
Texture* sLiveTextures[TEXTURE_TABLE_SIZE];
uint32_t sLiveTextureCount = 0;

// The folders and extensions a texture name is searched with, in this order.
const char* const kSearchFolders[] = {nullptr /* the name's own */, "", "textures/", "tmap/"};
const char* const kSearchExtensions[] = {"dds", "tga", "jpg", "bmp"};

// The texture's own file-name rule: behind the last '/', else behind the last '\'.
const char* FileNameAfterSlash(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash ? backslash + 1 : path;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

void CopyCut(char* destination, const char* text, size_t size) {
    std::snprintf(destination, size, "%s", text);
}

bool InTable(const Texture* texture) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(texture);
    const uintptr_t first = reinterpret_cast<uintptr_t>(&gTextureTable[0]);
    const uintptr_t end = reinterpret_cast<uintptr_t>(&gTextureTable[TEXTURE_TABLE_SIZE]);
    return at >= first && at < end;
}

uint32_t TextureBytes(const Texture* texture) {
    const PixelFormatInfo* record = PixelFormat_Find(texture->deviceFormat);
    uint32_t level = texture->width * texture->height * (record ? record->bitsPerPixel : 0) / 8;
    uint32_t bytes = level;
    for (uint32_t i = 1; i < texture->levelCount; ++i) {
        level /= 4;
        bytes += level;
    }
    return bytes;
}

// A device size: a power of two no larger than the source when the device requires one,
// the device maximum, square when required, then the user limit.
void FitSize(uint32_t* width, uint32_t* height, const D3DCAPS8& caps) {
    uint32_t w = *width ? *width : 1;
    uint32_t h = *height ? *height : 1;
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        uint32_t powerWidth = caps.MaxTextureWidth;
        while (powerWidth > 1 && w < powerWidth)
            powerWidth >>= 1;
        uint32_t powerHeight = caps.MaxTextureHeight;
        while (powerHeight > 1 && h < powerHeight)
            powerHeight >>= 1;
        w = powerWidth;
        h = powerHeight;
    }
    if (caps.MaxTextureWidth && w > caps.MaxTextureWidth)
        w = caps.MaxTextureWidth;
    if (caps.MaxTextureHeight && h > caps.MaxTextureHeight)
        h = caps.MaxTextureHeight;
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        w = h = (w > h ? w : h);
    if (w > gTextureMaxWidth)
        w = gTextureMaxWidth;
    if (h > gTextureMaxHeight)
        h = gTextureMaxHeight;
    *width = w ? w : 1;
    *height = h ? h : 1;
}

// Frees the texture's source bitmap. It is a child of the texture and listed while it
// lives: when the texture's scope was freed (children first) it is gone already.
void DropSource(Bitmap** source) {
    Bitmap* bitmap = *source;
    *source = nullptr;
    if (bitmap && Resources_IsListed(bitmap))
        Resources_DeleteHeld(bitmap);
}

// Runs write(desc, locked) on each level of the device texture while it is locked whole; a
// level that cannot be described or locked is passed over.
template <class FWrite>
void WriteEachLevel(IDirect3DTexture8* deviceTexture, uint32_t levelCount, FWrite write) {
    for (uint32_t level = 0; level < levelCount; ++level) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        if (FAILED(deviceTexture->GetLevelDesc(level, &desc)) ||
            FAILED(deviceTexture->LockRect(level, &locked, nullptr, 0)))
            continue;
        write(desc, locked);
        deviceTexture->UnlockRect(level);
    }
}

} // namespace

// --- Texture -----------------------------------------------------------------------------

Texture::Texture() = default;

Texture::~Texture() {
    Release();
}

HRESULT Texture::RestoreDeviceObjects() {
    if (resident)
        Restore();
    return 0;
}

HRESULT Texture::InvalidateDeviceObjects() {
    if (resident && deviceTexture) {
        TextureMemory_Sub(this);
        deviceTexture->Release();
        deviceTexture = nullptr;
    }
    return 0;
}

void Texture::Release() {
    if (referenceCount != 0) {
        // Releasing a shared texture (its owning scope is freed) releases it for all its
        // users: ReleaseTexture comes back here with the count at 0.
        referenceCount = 1;
        ReleaseTexture(this);
        return;
    }
    if (frameFlag && nextFrame) {
        ReleaseTexture(nextFrame);
        nextFrame = nullptr;
    }
    if (deviceTexture) {
        TextureMemory_Sub(this);
        deviceTexture->Release();
        deviceTexture = nullptr;
    }
    fileName[0] = 0;
    DropSource(&source);
    CDeviceResource::Release();
}

HRESULT Texture::Restore() {
    if (deviceTexture) {
        TextureMemory_Sub(this);
        deviceTexture->Release();
        deviceTexture = nullptr;
    }
    if (source && !source->pixels)
        return E_FAIL;
    if (!gD3DDevice)
        return E_INVALIDARG;
    FitFormat();
    levelCount =
        (mipmapRequest && !(usage & D3DUSAGE_RENDERTARGET)) ? Texture_MipCount(width, height) : 1;
    const D3DPOOL pool = (usage & D3DUSAGE_RENDERTARGET) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    IDirect3DTexture8* created = nullptr;
    HRESULT result =
        gD3DDevice->CreateTexture(width, height, levelCount, usage, deviceFormat, pool, &created);
    if (FAILED(result) || !created) {
        if (SUCCEEDED(result))
            result = E_FAIL;
        // The fatal path closes the window, which frees every resource: this one is not
        // touched afterwards.
        return App_Fatal(result);
    }
    deviceTexture = created;
    TextureMemory_Add(this);
    if (source)
        return UpdateFromBitmap();
    // An image file kept in memory would be filled here through the D3DX file loader; no
    // texture keeps one (fileImage is always null), so the fill is left out.
    return Fill();
}

HRESULT Texture::Create(uint32_t newWidth, uint32_t newHeight, D3DFORMAT format, uint32_t colour) {
    BeginCreate();
    SetName("Texture(%ix%i)", (int)newWidth, (int)newHeight);
    DropSource(&source);
    fileName[0] = 0;
    fillColour = colour;
    sourceFormat = deviceFormat = format;
    sourceWidth = width = newWidth;
    sourceHeight = height = newHeight;
    return CreateDeviceObjects(1);
}

HRESULT Texture::CreateFromMemory(const uint8_t* data, uint32_t size, D3DFORMAT format) {
    BeginCreate();
    SetName("Texture(%s)", "memory");
    fileName[0] = 0;
    mipmapRequest = gMipmapsNextLoad;
    gMipmapsNextLoad = gMipmapsDefault;
    DropSource(&source);

    // Framed like a file load, so that the bitmap is listed as the texture's child while
    // it lives.
    Bitmap* bitmap = new Bitmap;
    bitmap->BeginCreate();
    bitmap->LoadFromMemory(data, size);
    bitmap->CreateDeviceObjects(bitmap->width != 0);
    if (bitmap->width == 0) {
        delete bitmap;
        sourceWidth = sourceHeight = width = height = 0;
        sourceFormat = deviceFormat = D3DFMT_UNKNOWN;
        CreateDeviceObjects(0);
        return E_FAIL;
    }
    source = bitmap;
    sourceWidth = width = bitmap->width;
    sourceHeight = height = bitmap->height;
    sourceFormat = bitmap->format;
    deviceFormat = format ? format : bitmap->format;
    CreateDeviceObjects(1);
    return S_OK;
}

HRESULT Texture::Load(const char* path, D3DFORMAT format) {
    if (!path)
        return E_FAIL;
    BeginCreate();
    SetName("Texture(%s)", path);
    CopyCut(fileName, FileNameAfterSlash(path), sizeof(fileName));
    mipmapRequest = gMipmapsNextLoad;
    gMipmapsNextLoad = gMipmapsDefault;
    DropSource(&source);

    char ddsPath[VFS_PATH_LENGTH];
    CopyCut(ddsPath, path, sizeof(ddsPath));
    const bool haveDds =
        SetExtension(ddsPath, "dds", sizeof(ddsPath)) && gFileSystem.Exists(ddsPath);
    const char* readPath = nullptr;
    if (haveDds) {
        // A failing .dds is not followed by a try of the name itself.
        readPath = ddsPath;
    } else if (gFileSystem.Exists(path)) {
        readPath = path;
    } else if (!StartsWithNoCase(path, "Textures")) {
        CreateDeviceObjects(0);
        char retry[VFS_PATH_LENGTH];
        std::snprintf(retry, sizeof(retry), "Textures/%s", FileNameAfterSlash(path));
        return Load(retry, D3DFMT_UNKNOWN);
    }

    Bitmap* bitmap = nullptr;
    if (readPath) {
        bitmap = new Bitmap;
        if (SUCCEEDED(bitmap->Load(readPath))) {
            source = bitmap;
            sourceWidth = width = bitmap->width;
            sourceHeight = height = bitmap->height;
            sourceFormat = bitmap->format;
            deviceFormat = format ? format : (haveDds ? D3DFMT_A8R8G8B8 : bitmap->format);
        }
    }
    if (!source) {
        delete bitmap;
        sourceWidth = sourceHeight = width = height = 0;
        sourceFormat = deviceFormat = D3DFMT_UNKNOWN;
    }
    if (width != 0) {
        CreateDeviceObjects(1);
        return S_OK;
    }
    CreateDeviceObjects(0);
    return E_FAIL;
}

void Texture::SetResident(int on) {
    const uint32_t wanted = on ? 1 : 0;
    if (wanted == resident)
        return;
    if (!wanted) {
        InvalidateDeviceObjects();
        resident = 0;
    } else {
        resident = 1;
        RestoreDeviceObjects();
    }
}

void Texture::FitFormat() {
    D3DCAPS8 caps = {};
    if (gD3DDevice)
        gD3DDevice->GetDeviceCaps(&caps);
    deviceFormat =
        source ? PixelFormat_ClosestForSource(sourceFormat) : PixelFormat_Closest(sourceFormat);
    // A format table that was never probed offers nothing; every device takes A8R8G8B8.
    if (deviceFormat == D3DFMT_UNKNOWN && gSupportedFormats.count == 0)
        deviceFormat = D3DFMT_A8R8G8B8;
    width = sourceWidth;
    height = sourceHeight;
    FitSize(&width, &height, caps);
}

HRESULT Texture::UpdateFromBitmap() {
    if (!deviceTexture || !source)
        return 0;
    auto writeLevel = [this](const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked) {
        source->SetTarget(desc.Format, desc.Width, desc.Height);
        source->WriteTarget(static_cast<uint8_t*>(locked.pBits), (uint32_t)locked.Pitch);
    };
    WriteEachLevel(deviceTexture, levelCount, writeLevel);
    return 0;
}

HRESULT Texture::Fill() {
    if (!deviceTexture)
        return 0;
    auto fillLevel = [this](const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked) {
        const PixelFormatInfo* record = PixelFormat_Find(desc.Format);
        const uint32_t bytes = record ? record->bitsPerPixel / 8 : 0;
        const uint32_t value = PixelFormat_Pack(fillColour, record);
        for (uint32_t y = 0; y < desc.Height && bytes; ++y) {
            uint8_t* row = static_cast<uint8_t*>(locked.pBits) + (size_t)y * (uint32_t)locked.Pitch;
            for (uint32_t x = 0; x < desc.Width; ++x)
                for (uint32_t b = 0; b < bytes; ++b)
                    row[x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    };
    WriteEachLevel(deviceTexture, levelCount, fillLevel);
    return 0;
}

// --- The manager -------------------------------------------------------------------------

namespace {

// The number in a file name ("spin07.tga": 7, written with 2 digits), found as the last run
// of digits before the extension in the part after the last folder separator.
bool FindFrameNumber(const char* name, size_t* start, size_t* digits, unsigned long* number) {
    const char* fileName = name;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            fileName = c + 1;
    const char* dot = std::strrchr(fileName, '.');
    size_t end = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    size_t first = end;
    while (first > static_cast<size_t>(fileName - name) &&
           std::isdigit(static_cast<unsigned char>(name[first - 1])))
        --first;
    if (first == end || end - first > 9)
        return false;
    *start = first;
    *digits = end - first;
    *number = std::strtoul(name + first, nullptr, 10);
    return true;
}

// Numbered-frames mode: the frames after a loaded one ("spin01", "spin02", ...) are loaded
// as a chain through nextFrame until a number has no file; the first frame counts them.
// Each frame is a counted entry of its own, released with the frame before it.
void LoadFollowingFrames(Texture* first, const char* name) {
    size_t start, digits;
    unsigned long number;
    if (!FindFrameNumber(name, &start, &digits, &number))
        return;
    gTextureFrames = 0; // a following frame starts no chain of its own
    Texture* previous = first;
    first->frameCount = 1;
    for (unsigned long next = number + 1; first->frameCount < TEXTURE_TABLE_SIZE; ++next) {
        char frameName[TEXTURE_FILE_NAME_LENGTH];
        const int written =
            std::snprintf(frameName, sizeof(frameName), "%.*s%0*lu%s", static_cast<int>(start),
                          name, static_cast<int>(digits), next, name + start + digits);
        if (written < 0 || static_cast<size_t>(written) >= sizeof(frameName) ||
            !gFileSystem.Exists(frameName))
            break;
        Texture* frame = LoadTexture(frameName);
        if (!frame)
            break;
        previous->nextFrame = frame;
        previous->frameFlag = 1;
        previous = frame;
        ++first->frameCount;
    }
    gTextureFrames = 1;
}

} // namespace

Texture* LoadTexture(const char* requested) {
    if (!requested)
        return nullptr;
    // The requested name is matched before any search, against the file each entry read.
    for (uint32_t i = 0; i < gTextureCount; ++i) {
        Texture& entry = gTextureTable[i];
        if (entry.referenceCount != 0 && SameFileName(requested, entry.fileName)) {
            ++entry.referenceCount;
            return &entry;
        }
    }
    char name[TEXTURE_FILE_NAME_LENGTH];
    CopyCut(name, requested, sizeof(name));
    Texture_FindFile(name, sizeof(name));

    // The table counts as full only when no entry is free: with the last entry in use, a
    // freed entry below it is still reused rather than the load refused.
    uint32_t index = 0;
    while (index < gTextureCount && gTextureTable[index].referenceCount != 0)
        ++index;
    if (index >= TEXTURE_TABLE_SIZE)
        return nullptr;
    Texture& entry = gTextureTable[index];
    if (FAILED(entry.Load(name, D3DFMT_UNKNOWN)))
        return nullptr;
    entry.referenceCount = 1;
    entry.frameFlag = 0;
    if (index == gTextureCount)
        ++gTextureCount;
    if (gTextureFrames)
        LoadFollowingFrames(&entry, name);
    return &entry;
}

void ReleaseTexture(Texture* texture) {
    if (!texture || reinterpret_cast<uintptr_t>(texture) == 0xCDCDCDCDu)
        return;
    if (texture->referenceCount == 0)
        return;
    if (--texture->referenceCount != 0)
        return;
    texture->Release();
    if (InTable(texture) && static_cast<uint32_t>(texture - gTextureTable) + 1 == gTextureCount) {
        while (gTextureCount > 0 && gTextureTable[gTextureCount - 1].referenceCount == 0)
            --gTextureCount;
    }
}

int Texture_FindFile(char* name, size_t nameSize) {
    if (!name || nameSize == 0)
        return 0;
    if (gFileSystem.Exists(name))
        return 1;
    char folder[TEXTURE_FILE_NAME_LENGTH];
    GetDirectoryPart(folder, name, sizeof(folder));
    char file[TEXTURE_FILE_NAME_LENGTH];
    CopyCut(file, GetFileName(name), sizeof(file));
    for (const char* searchFolder : kSearchFolders) {
        const char* prefix = searchFolder ? searchFolder : folder;
        for (const char* extension : kSearchExtensions) {
            char path[TEXTURE_FILE_NAME_LENGTH];
            const int length = std::snprintf(path, sizeof(path), "%s%s", prefix, file);
            if (length < 0 || (size_t)length >= sizeof(path) ||
                !SetExtension(path, extension, sizeof(path)) || std::strlen(path) >= nameSize)
                continue;
            if (gFileSystem.Exists(path)) {
                std::memcpy(name, path, std::strlen(path) + 1);
                return 1;
            }
        }
    }
    return 0;
}

uint32_t Texture_MipCount(uint32_t width, uint32_t height) {
    uint32_t widthLevels = 0, heightLevels = 0;
    for (uint32_t k = 0; k < 16; ++k) {
        if ((1u << k) <= width)
            ++widthLevels;
        if ((1u << k) <= height)
            ++heightLevels;
    }
    return widthLevels < heightLevels ? widthLevels : heightLevels;
}

void Texture_SetMaxSize(uint32_t width, uint32_t height) {
    gTextureMaxWidth = width;
    gTextureMaxHeight = height;
}

void Texture_ResetMaxSize() {
    Texture_SetMaxSize(TEXTURE_DEFAULT_MAX_SIZE, TEXTURE_DEFAULT_MAX_SIZE);
}

void TextureMemory_Add(Texture* texture) {
    if (!texture)
        return;
    for (uint32_t i = 0; i < sLiveTextureCount; ++i) {
        if (sLiveTextures[i] == texture)
            return;
    }
    if (sLiveTextureCount < TEXTURE_TABLE_SIZE)
        sLiveTextures[sLiveTextureCount++] = texture;
    gTextureMemory += TextureBytes(texture);
    DebugTrace("texture memory +%u = %u (%s)\n", (unsigned)TextureBytes(texture),
               (unsigned)gTextureMemory, texture->name);
}

void TextureMemory_Sub(Texture* texture) {
    if (!texture)
        return;
    for (uint32_t i = 0; i < sLiveTextureCount; ++i) {
        if (sLiveTextures[i] != texture)
            continue;
        std::memmove(&sLiveTextures[i], &sLiveTextures[i + 1],
                     (sLiveTextureCount - i - 1) * sizeof(sLiveTextures[0]));
        --sLiveTextureCount;
        const uint32_t bytes = TextureBytes(texture);
        gTextureMemory = gTextureMemory > bytes ? gTextureMemory - bytes : 0;
        DebugTrace("texture memory -%u = %u (%s)\n", (unsigned)bytes, (unsigned)gTextureMemory,
                   texture->name);
        return;
    }
}
