// The font as a device resource: loading the .fnt file and its texture, the metrics, the
// state blocks and the release. Printing and measuring are in graphics/fontprint.cpp.
#include "graphics/font.h"

#include <cstdio>

#include "core/appstate.h"
#include "core/memtrack.h"
#include "core/pathutil.h"
#include "core/vfs.h"
#include "graphics/texture.h"

CFont gFontBig;
CFont gFontSmall;
CFont gFontTip;
CFont gFontTip2;
CFont gDefaultFont;
CFont gDebugFont;

namespace {

// Not among the state names the device header offers yet; the number is the platform's.
const D3DRENDERSTATETYPE kIndexedVertexBlendEnable = static_cast<D3DRENDERSTATETYPE>(167);

} // namespace

CFont::CFont() {
    SetName("CFont");
    // The glyph buffer is part of the font: the registry must never delete it on its own,
    // even when the font is made after start-up (when every new resource is owned).
    if (vertexBuffer.owned != RESOURCE_NOT_OWNED) {
        vertexBuffer.owned = RESOURCE_NOT_OWNED;
        Resources_UpdateList(&vertexBuffer);
    }
}

CFont::~CFont() {
    CFont::Release();
}

HRESULT CFont::Load(const char* path) {
    // A second load replaces the first without keeping its texture reference.
    CFont::Release();
    ClearMetrics();
    BeginCreate();
    SetName("CFont(%s)", path);

    uint32_t size = 0;
    uint8_t* bytes = static_cast<uint8_t*>(MemTrack_LoadFile(path, &size));
    FntFile file;
    const bool read = bytes && FntFile_Read(bytes, size, &file);
    MemTrack_Free(bytes);
    if (!read) {
        CreateDeviceObjects(0);
        return E_FAIL;
    }

    char folder[VFS_PATH_LENGTH];
    GetDirectoryPart(folder, path, sizeof folder);
    char texturePath[VFS_PATH_LENGTH];
    const int length =
        std::snprintf(texturePath, sizeof texturePath, "%s%s", folder, file.textureName);
    if (length > 0 && static_cast<size_t>(length) < sizeof texturePath) {
        gMipmapsNextLoad = 0; // fonts are drawn texel for texel: one level
        texture = LoadTexture(texturePath);
    }
    SetMetrics(file, texture ? texture->width : 0);

    vertexBuffer.Create(FONT_VERTEX_COUNT, SCREENVERTEX_FVF, sizeof(ScreenVertex),
                        D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    return CreateDeviceObjects(1);
}

void CFont::ClearMetrics() {
    heightMetric = lineGap = extraAdvance = spaceWidth = 0.0f;
    textureWidth = textureHeight = 0;
    for (int code = 0; code < FNT_GLYPH_COUNT; ++code) {
        glyph[code] = FntGlyphRect{0.0f, 0.0f, 0.0f, 0.0f};
        advance[code] = offsetX[code] = 0.0f;
    }
}

void CFont::SetMetrics(const FntFile& file, uint32_t loadedTextureWidth) {
    // 1 normally; 2 or 4 when a size cap loaded the texture smaller than the font was made
    // for. A file that claims a smaller texture than the one loaded would give 0 and
    // divide by it, so the factor is at least 1.
    int32_t factor = 1;
    if (loadedTextureWidth > 0 && file.textureWidth > 0)
        factor = file.textureWidth / static_cast<int32_t>(loadedTextureWidth);
    if (factor < 1)
        factor = 1;
    const float divisor = static_cast<float>(factor);

    heightMetric = static_cast<float>(file.cellHeight) / divisor;
    lineGap = static_cast<float>(file.lineGap) / divisor;
    extraAdvance = static_cast<float>(file.extraAdvance) / divisor;
    spaceWidth = static_cast<float>(file.cellHeight) * 0.5f / divisor;
    textureWidth = static_cast<uint32_t>(file.textureWidth > 0 ? file.textureWidth / factor : 1);
    textureHeight = static_cast<uint32_t>(file.textureHeight > 0 ? file.textureHeight / factor : 1);
    // A very flat texture divided by a large factor would leave no row.
    if (textureWidth == 0)
        textureWidth = 1;
    if (textureHeight == 0)
        textureHeight = 1;

    const float width = static_cast<float>(textureWidth);
    const float oneTexelUp = 1.0f / static_cast<float>(textureHeight);
    for (int code = 0; code < FNT_GLYPH_COUNT; ++code) {
        glyph[code] = file.glyph[code];
        advance[code] = (glyph[code].uMax - glyph[code].uMin) * width;
        offsetX[code] = 0.0f;
        // Each cell has a spare row below it that must not be drawn.
        glyph[code].vMax -= oneTexelUp;
    }
}

void CFont::RecordStates() {
    IDirect3DDevice8* device = gD3DDevice;
    device->SetTexture(0, texture ? texture->GetDeviceTexture() : nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_VERTEXBLEND, 0);
    device->SetRenderState(kIndexedVertexBlendEnable, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

HRESULT CFont::RestoreDeviceObjects() {
    IDirect3DDevice8* device = gD3DDevice;
    if (!device)
        return 0;
    InvalidateDeviceObjects();
    // Both blocks hold the same states: the first is refreshed with the caller's values
    // before each print and puts them back after it, the second sets the font's.
    DWORD* blocks[] = {&savedStateBlock, &drawStateBlock};
    for (DWORD* block : blocks) {
        HRESULT result = device->BeginStateBlock();
        if (FAILED(result))
            return result;
        RecordStates();
        result = device->EndStateBlock(block);
        if (FAILED(result)) {
            *block = 0;
            return result;
        }
    }
    return 0;
}

HRESULT CFont::InvalidateDeviceObjects() {
    IDirect3DDevice8* device = gD3DDevice;
    DWORD* blocks[] = {&savedStateBlock, &drawStateBlock};
    for (DWORD* block : blocks) {
        if (*block && device)
            device->DeleteStateBlock(*block);
        *block = 0;
    }
    return 0;
}

void CFont::Release() {
    ReleaseTexture(texture);
    texture = nullptr;
    CDeviceResource::Release();
}
