/*
 * Keeps a device's Direct3D state in plain memory, so that it can be set and read back without any
 * graphics API. Reset puts everything at its defaults and needs to run before the getters return
 * meaningful values. After that, the setters and getters check their index and pointer, answer
 * D3DERR_INVALIDCALL on a bad one and otherwise copy a value in or out. Render states are held as
 * DWORDs, so those that are really floats pass through the two bit-conversion helpers.
 */
#include "platform/d3d8/d3d8state.h"

#include <cstring>

namespace {

D3DMATRIX Identity() {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

// Copies the bits instead of converting the number, as Direct3D passes float states inside a
// DWORD: 0x3F800000 gives 1.0f, while a cast would give about 1.07 billion. memcpy does this
// without breaking the aliasing rules.
float D3D8_FloatFromState(DWORD value) {
    float result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

DWORD D3D8_StateFromFloat(float value) {
    DWORD result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

// A result of 0 means the format has no known pixel size here, as with the depth formats, so
// callers must check for it before using it as a size. The formats with 15 or fewer used bits in a
// 16-bit word still take 2 bytes.
UINT D3D8_BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8:
        return 1;
    default:
        return 0;
    }
}

void SD3D8StateShadow::Reset(UINT backBufferWidth, UINT backBufferHeight, BOOL autoDepthStencil) {
    // Clearing first gives 0 to every state that is not named below, so reading one back is well
    // defined.
    std::memset(renderStates, 0, sizeof(renderStates));
    DWORD* rs = renderStates;
    // Depth testing starts enabled only when the device creates its own depth buffer.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    // The float states are stored as bit patterns; a plain assignment would store the integer 1
    // for 1.0f, which reads back as a tiny fraction.
    rs[D3DRS_FOGSTART] = D3D8_StateFromFloat(0.0f);
    rs[D3DRS_FOGEND] = D3D8_StateFromFloat(1.0f);
    rs[D3DRS_FOGDENSITY] = D3D8_StateFromFloat(1.0f);
    rs[D3DRS_ZBIAS] = 0;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILREF] = 0;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = D3D8_StateFromFloat(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = D3D8_StateFromFloat(0.0f);
    rs[D3DRS_POINTSIZE_MAX] = D3D8_StateFromFloat(64.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    for (DWORD stage = 0; stage < D3D8_TEXTURESTAGE_COUNT; ++stage) {
        DWORD* ss = stageStates[stage];
        // The size is taken from the array and not from ss, which is a pointer and would clear
        // only the first few bytes.
        std::memset(ss, 0, sizeof(stageStates[stage]));
        // Only stage 0 combines by default: texture x diffuse, alpha from the texture.
        ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set with its own number, so stage 1 uses set 1
        // until told otherwise.
        ss[D3DTSS_TEXCOORDINDEX] = stage;
        ss[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ss[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DTSS_MAXANISOTROPY] = 1;
        ss[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ss[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        textureTransforms[stage] = Identity();
    }

    world = view = projection = Identity();
    // The viewport covers the whole back buffer with the full depth range from 0 to 1, which is
    // why Reset needs the dimensions.
    viewport = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    std::memset(&material, 0, sizeof(material));
    std::memset(lights, 0, sizeof(lights));
    std::memset(lightEnabled, 0, sizeof(lightEnabled));
    vertexShader = 0;
}

HRESULT SD3D8StateShadow::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The cast to an unsigned type lets one comparison reject negative values too. Only the range
    // is checked: a number inside it that names no state is stored and can be read back, and the
    // value itself is not examined.
    if ((DWORD)state >= D3D8_RENDERSTATE_COUNT)
        return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT SD3D8StateShadow::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    if ((DWORD)state >= D3D8_RENDERSTATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT SD3D8StateShadow::SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Both indices are checked before the array is touched, since a large type would otherwise
    // land in another stage's row.
    if (stage >= D3D8_TEXTURESTAGE_COUNT || (DWORD)type >= D3D8_TEXTURESTAGESTATE_COUNT)
        return D3DERR_INVALIDCALL;
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT SD3D8StateShadow::GetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                        DWORD* value) const {
    if (stage >= D3D8_TEXTURESTAGE_COUNT || (DWORD)type >= D3D8_TEXTURESTAGESTATE_COUNT || !value)
        return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

// Returns a pointer into the shadow itself, so writing through it changes the state, and the
// pointer stays valid as long as the shadow does. Texture matrices are found by their distance
// from D3DTS_TEXTURE0: D3DTS_TEXTURE0 + 1 gives textureTransforms[1]. Any other state gives null,
// which callers have to handle.
D3DMATRIX* SD3D8StateShadow::Transform(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_WORLD)
        return &world;
    if (state == D3DTS_VIEW)
        return &view;
    if (state == D3DTS_PROJECTION)
        return &projection;
    if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D8_TEXTURESTAGE_COUNT)
        return &textureTransforms[state - D3DTS_TEXTURE0];
    return nullptr;
}

HRESULT SD3D8StateShadow::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (index >= D3D8_LIGHT_COUNT || !light)
        return D3DERR_INVALIDCALL;
    // The whole structure is copied, so the caller's light may go away afterwards. Whether the
    // light is enabled is kept apart and does not change here.
    lights[index] = *light;
    return D3D_OK;
}

HRESULT SD3D8StateShadow::GetLight(DWORD index, D3DLIGHT8* light) const {
    if (index >= D3D8_LIGHT_COUNT || !light)
        return D3DERR_INVALIDCALL;
    *light = lights[index];
    return D3D_OK;
}

HRESULT SD3D8StateShadow::LightEnable(DWORD index, BOOL enable) {
    if (index >= D3D8_LIGHT_COUNT)
        return D3DERR_INVALIDCALL;
    // Any nonzero value is stored as TRUE, so enabling with 5 reads back as 1.
    lightEnabled[index] = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT SD3D8StateShadow::GetLightEnable(DWORD index, BOOL* enable) const {
    if (index >= D3D8_LIGHT_COUNT || !enable)
        return D3DERR_INVALIDCALL;
    *enable = lightEnabled[index];
    return D3D_OK;
}
