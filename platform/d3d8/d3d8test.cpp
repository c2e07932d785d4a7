/*
 * Holds the settings that tests impose on the Direct3D layer and answers the layer's questions
 * about caps, formats, memory and display modes from them. The setters write file-level state, and
 * the D3D8_ functions read it, falling back to built-in answers where no override is set. Display
 * modes come first from the list a test has set, then from the environment, whose text goes
 * through the same parser that tests can call. The identity of the main thread is kept here too,
 * apart from the controls, so resetting them does not forget it.
 */
#include "platform/d3d8/d3d8test.h"

#include "platform/d3d8/d3d8state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// These defaults are written out again in D3D8Test_ResetControls, and the two must stay equal. The
// values follow the field order of SD3D8TestControls.
SD3D8TestControls gControls = {D3D_OK, 0, false, {}, 0, 8};
std::thread::id gMainThread;
bool gMainThreadKnown = false;
std::vector<D3DDISPLAYMODE> gTestModes; // set by D3D8Test_SetDisplayModes

// One decimal number of 1 to 5 digits at *text; moves past it.
bool ReadNumber(const char** text, UINT* value) {
    const char* p = *text;
    UINT v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 5) {
        v = v * 10 + (UINT)(*p - '0');
        ++p;
        ++digits;
    }
    // A digit left over after five means the number is too long: "123456" fails rather than being
    // read as 12345. On failure neither the text position nor the value is changed.
    if (digits == 0 || (*p >= '0' && *p <= '9'))
        return false;
    *text = p;
    *value = v;
    return true;
}

// Other depths, 24 among them, give D3DFMT_UNKNOWN, which the parser takes as a malformed entry.
D3DFORMAT FormatOfBits(UINT bits) {
    switch (bits) {
    case 32:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

// The environment's list, read once; empty when unset or malformed (said on stderr).
const std::vector<D3DDISPLAYMODE>& EnvironmentModes() {
    // The static is initialised on the first call, so later changes to the environment variable
    // have no effect, even after D3D8Test_ResetControls.
    static const std::vector<D3DDISPLAYMODE> modes = [] {
        std::vector<D3DDISPLAYMODE> list;
        const char* text = std::getenv("TILTORA_TEST_DISPLAY_MODES");
        if (!text || !*text)
            return list;
        // The parser writes into existing elements, so the list is sized to the maximum first and
        // cut to the real count afterwards. A failed parse leaves count 0, which empties it.
        list.resize(D3D8TEST_MAX_DISPLAY_MODES);
        UINT count = 0;
        if (!D3D8Test_ParseDisplayModes(text, list.data(), (UINT)list.size(), &count))
            std::fprintf(stderr, "TILTORA_TEST_DISPLAY_MODES: not a list of modes, ignored\n");
        list.resize(count);
        return list;
    }();
    return modes;
}

} // namespace

void D3D8Test_SetDeviceLoss(HRESULT state) {
    gControls.deviceLoss = state;
}

void D3D8Test_FailResets(int count) {
    // A negative count is stored as 0, meaning no forced failures.
    gControls.failResets = count > 0 ? count : 0;
}

void D3D8Test_SetCaps(const D3DCAPS8* caps) {
    gControls.capsOverridden = caps != nullptr;
    if (caps)
        gControls.caps = *caps;
}

void D3D8Test_SetTextureMemory(UINT bytes) {
    gControls.textureMemory = bytes;
}

void D3D8Test_SetStencilBits(int bits) {
    gControls.stencilBits = bits;
}

void D3D8Test_SetDisplayModes(const D3DDISPLAYMODE* modes, UINT count) {
    // A null list becomes an empty range whatever the count, which brings the environment's modes
    // back into use.
    gTestModes.assign(modes, modes + (modes ? count : 0));
}

bool D3D8Test_ParseDisplayModes(const char* text, D3DDISPLAYMODE* modes, UINT capacity,
                                UINT* count) {
    *count = 0;
    UINT parsed = 0;
    const char* p = text;
    // Each pass reads one entry. "800x600x16@60" gives 800 by 600, D3DFMT_R5G6B5 and 60;
    // "1280x1024" keeps the preset 32 bits and refresh rate 0.
    while (*p) {
        D3DDISPLAYMODE mode = {0, 0, 0, D3DFMT_UNKNOWN};
        UINT bits = 32;
        if (!ReadNumber(&p, &mode.Width) || *p++ != 'x' || !ReadNumber(&p, &mode.Height))
            return false;
        if (*p == 'x') {
            ++p;
            if (!ReadNumber(&p, &bits))
                return false;
        }
        if (*p == '@') {
            ++p;
            if (!ReadNumber(&p, &mode.RefreshRate))
                return false;
        }
        mode.Format = FormatOfBits(bits);
        // The capacity is tested before the write below, so one entry too many fails the list
        // instead of running past the array.
        if (mode.Width == 0 || mode.Height == 0 || mode.Format == D3DFMT_UNKNOWN ||
            parsed >= capacity)
            return false;
        modes[parsed++] = mode;
        // A comma counts only when something follows it, so "800x600," is rejected. Entries stored
        // before a failure remain in modes, but *count stays 0.
        if (*p == ',' && p[1])
            ++p;
        else if (*p)
            return false;
    }
    *count = parsed;
    return parsed > 0;
}

// The returned pointer refers to the vector's own storage. When it comes from a test's list, it is
// valid only until that list is set again or reset.
const D3DDISPLAYMODE* D3D8_TestDisplayModes(UINT* count) {
    const std::vector<D3DDISPLAYMODE>& modes = gTestModes.empty() ? EnvironmentModes() : gTestModes;
    *count = (UINT)modes.size();
    return modes.empty() ? nullptr : modes.data();
}

void D3D8Test_ResetControls() {
    gControls = SD3D8TestControls{D3D_OK, 0, false, {}, 0, 8};
    gTestModes.clear();
}

const SD3D8TestControls& D3D8_Controls() {
    return gControls;
}

// Each call uses up one failure: after D3D8Test_FailResets(2), two calls return true and the third
// returns false.
bool D3D8_TakeResetFailure() {
    if (gControls.failResets <= 0)
        return false;
    --gControls.failResets;
    return true;
}

void D3D8_EndDeviceLoss() {
    gControls.deviceLoss = D3D_OK;
}

void D3D8_GetCaps(UINT adapter, D3DCAPS8* caps) {
    if (gControls.capsOverridden) {
        *caps = gControls.caps;
        // The override is one structure for every adapter, so the ordinal is replaced with the one
        // asked for.
        caps->AdapterOrdinal = adapter;
        return;
    }
    // Fields not assigned below report 0. The shader versions are among them, which tells callers
    // that only the fixed-function pipeline is available.
    std::memset(caps, 0, sizeof(*caps));
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->CursorCaps = D3DCURSORCAPS_COLOR;
    // Transform and lighting run in OpenGL. Not a pure device: every Get works.
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                              D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE;
    caps->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                       D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_ZBIAS;
    caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x1FFF;
    caps->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                      D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    caps->TextureCaps =
        D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                              D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                              D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 2048;
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = 2048;
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1e10f;
    caps->GuardBandLeft = caps->GuardBandTop = -8192.0f;
    caps->GuardBandRight = caps->GuardBandBottom = 8192.0f;
    // Lowering the stencil bits control does not change this value; D3D8_DepthFormatOffered is
    // what applies that control.
    caps->StencilCaps = 0xFF;
    caps->FVFCaps = 8; // texture coordinate sets
    caps->MaxTextureBlendStages = 8;
    // Fewer than the blend stages above: a stage needs no texture of its own, so eight stages may
    // share two textures.
    caps->MaxSimultaneousTextures = 2;
    caps->VertexProcessingCaps =
        D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps->MaxActiveLights = 8;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    // The largest index that fits in 16 bits.
    caps->MaxVertexIndex = 0xFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 256;
}

// Zero in the control means no override, so a test cannot report zero memory. The built-in figure
// is 134217728 bytes.
UINT D3D8_AvailableTextureMem() {
    // OpenGL does not say; a figure of a card of the time, rounded as drivers report it.
    return gControls.textureMemory ? gControls.textureMemory : 128u * 1024u * 1024u;
}

bool D3D8_DepthFormatOffered(D3DFORMAT format) {
    if (format == D3DFMT_D16 || format == D3DFMT_D24X8)
        return true;
    // Only the stencil format depends on the control; any setting below 8 withdraws it and leaves
    // the two formats above.
    return format == D3DFMT_D24S8 && gControls.stencilBits >= 8;
}

// Accepts the same three formats that FormatOfBits produces, so each mode the parser accepts
// passes here.
bool D3D8_DisplayFormatOffered(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// A later call replaces the recorded thread with its own caller.
void D3D8_NoteMainThread() {
    gMainThread = std::this_thread::get_id();
    gMainThreadKnown = true;
}

void D3D8_AssertMainThread(const char* call) {
    // Until a thread has been noted nothing is checked. The flag is needed because a default
    // thread id matches no running thread, so comparing with it would stop the program on the
    // first call.
    if (gMainThreadKnown && std::this_thread::get_id() != gMainThread) {
        std::fprintf(stderr, "Direct3D: %s called off the main thread\n", call);
        std::abort();
    }
}
