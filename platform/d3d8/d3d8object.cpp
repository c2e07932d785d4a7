// The Direct3D object over SDL's video subsystem: one adapter per display, the modes SDL
// lists for it, and the formats and depth buffers the OpenGL device can give.
#include "platform/d3d8/d3d8.h"

#include "platform/d3d8/d3d8gl.h"
#include "platform/d3d8/d3d8resource.h"
#include "platform/d3d8/d3d8state.h"
#include "platform/d3d8/d3d8window.h"
#include "platform/win32/sdlwindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

D3DFORMAT FormatFromSdl(Uint32 pixelFormat) {
    // X8R8G8B8 is tested by bytes as well as bits because SDL counts only the used bits: its
    // 32-bit format without alpha has 24 bits in 4 bytes. Formats with alpha end up here too, and
    // the alpha is dropped.
    if (SDL_BYTESPERPIXEL(pixelFormat) == 4 || SDL_BITSPERPIXEL(pixelFormat) == 24)
        return D3DFMT_X8R8G8B8;
    if (SDL_BITSPERPIXEL(pixelFormat) == 16)
        return D3DFMT_R5G6B5;
    if (SDL_BITSPERPIXEL(pixelFormat) == 15)
        return D3DFMT_X1R5G5B5;
    return D3DFMT_UNKNOWN;
}

// Used for both listed modes and the desktop mode, so the two report sizes and formats by the same
// rules.
D3DDISPLAYMODE ModeFromSdl(const SDL_DisplayMode& sdlMode) {
    D3DDISPLAYMODE mode;
    mode.Width = (UINT)sdlMode.w;
    mode.Height = (UINT)sdlMode.h;
    mode.RefreshRate = (UINT)sdlMode.refresh_rate;
    mode.Format = FormatFromSdl(sdlMode.format);
    if (mode.Width == 0 || mode.Height == 0) {
        // SDL's offscreen driver has one mode of 0 x 0; the window is the screen there.
        int width = 0, height = 0;
        // With no window to ask, the size stays as SDL gave it.
        if (D3D8_AnyWindowSize(&width, &height)) {
            mode.Width = (UINT)width;
            mode.Height = (UINT)height;
        }
    }
    // Callers never see D3DFMT_UNKNOWN: a layout that has no match above, such as an 8-bit
    // palette, is reported as 32-bit.
    if (mode.Format == D3DFMT_UNKNOWN)
        mode.Format = D3DFMT_X8R8G8B8;
    return mode;
}

// An adapter number is SDL's display index, checked against the current display count on each
// call. The methods answer D3DERR_INVALIDCALL for a bad adapter or pointer and D3DERR_NOTAVAILABLE
// for a well-formed question whose answer is no. The private destructor leaves Release as the way
// to destroy the object.
class CD3D8Object : public IDirect3D8 {
public:
    // The first reference belongs to whoever receives the object from Direct3DCreate8.
    CD3D8Object() : m_references(1) {}

    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        // Kept in a local because the member is gone once the object has deleted itself.
        ULONG left = --m_references;
        if (left == 0)
            delete this; // SDL's video stays up for the windows
        return left;
    }

    UINT GetAdapterCount() override {
        // SDL reports failure as a negative number; as 0 it makes every adapter number out of
        // range.
        int count = SDL_GetNumVideoDisplays();
        return count > 0 ? (UINT)count : 0;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                 D3DADAPTER_IDENTIFIER8* identifier) override {
        if (adapter >= GetAdapterCount() || !identifier)
            return D3DERR_INVALIDCALL;
        // Fields not filled in below, the version and vendor numbers among them, read as zero.
        std::memset(identifier, 0, sizeof(*identifier));
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* name = SDL_GetDisplayName((int)adapter);
        // snprintf cuts a long name to the field and still ends it with a null; either SDL name
        // may be null, hence the substitutes.
        std::snprintf(identifier->Driver, sizeof(identifier->Driver), "OpenGL (%s)",
                      driver ? driver : "?");
        std::snprintf(identifier->Description, sizeof(identifier->Description), "%s",
                      name ? name : "Display");
        // The adapter number keeps the identifiers of two displays apart.
        identifier->DeviceIdentifier.Data1 = adapter;
        identifier->WHQLLevel = (flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
        return D3D_OK;
    }

    UINT GetAdapterModeCount(UINT adapter) override {
        if (adapter >= GetAdapterCount())
            return 0;
        UINT testCount = 0;
        // A test list replaces SDL's modes for every adapter. EnumAdapterModes must choose its
        // source the same way, or an index valid here would run past the other list.
        if (D3D8_TestDisplayModes(&testCount))
            return testCount;
        int count = SDL_GetNumDisplayModes((int)adapter);
        return count > 0 ? (UINT)count : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, UINT index, D3DDISPLAYMODE* mode) override {
        // An unknown adapter has a mode count of 0, so this one comparison refuses it along with
        // an index past the end.
        if (!mode || index >= GetAdapterModeCount(adapter))
            return D3DERR_INVALIDCALL;
        UINT testCount = 0;
        if (const D3DDISPLAYMODE* testModes = D3D8_TestDisplayModes(&testCount)) {
            *mode = testModes[index];
            return D3D_OK;
        }
        SDL_DisplayMode sdlMode;
        if (SDL_GetDisplayMode((int)adapter, (int)index, &sdlMode) != 0)
            return D3DERR_INVALIDCALL;
        *mode = ModeFromSdl(sdlMode);
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (!mode || adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        return D3D8_DesktopMode(adapter, mode);
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL || !D3D8_DisplayFormatOffered(displayFormat))
            return D3DERR_NOTAVAILABLE;
        // The back buffer may differ from the display only by adding alpha: X8R8G8B8 takes
        // A8R8G8B8, while R5G6B5 takes nothing but itself.
        bool sameFormat = backBufferFormat == displayFormat ||
                          (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
        if (!sameFormat)
            return D3DERR_NOTAVAILABLE;
        if (windowed) {
            // A window shares the desktop's format.
            D3DDISPLAYMODE desktop;
            if (FAILED(D3D8_DesktopMode(adapter, &desktop)) || desktop.Format != displayFormat)
                return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL || !D3D8_DisplayFormatOffered(adapterFormat))
            return D3DERR_NOTAVAILABLE;
        // Usage is looked at before the resource type, and depth before render target, so a
        // request with both flags is answered as a depth buffer.
        if (usage & D3DUSAGE_DEPTHSTENCIL) {
            return resourceType == D3DRTYPE_SURFACE && D3D8_DepthFormatOffered(checkFormat)
                       ? D3D_OK
                       : D3DERR_NOTAVAILABLE;
        }
        // The resource type plays no part in this answer: a texture and a surface get the same
        // one.
        if (usage & D3DUSAGE_RENDERTARGET) {
            return checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8
                       ? D3D_OK
                       : D3DERR_NOTAVAILABLE;
        }
        // Textures keep their texels in memory in the Direct3D layout and convert them
        // on upload; CreateTexture takes exactly these formats. Image surfaces take every
        // layout kept in memory.
        if (resourceType == D3DRTYPE_TEXTURE)
            return D3D8_TextureFormatOffered(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        // A size of 0 bytes per pixel marks a layout that is not kept in memory.
        if (resourceType == D3DRTYPE_SURFACE)
            return D3D8_BytesPerPixel(checkFormat) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
        // Resource types other than textures and surfaces, such as volumes and cube textures, are
        // refused.
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL || !D3D8_DisplayFormatOffered(adapterFormat))
            return D3DERR_NOTAVAILABLE;
        // A8R8G8B8 is named separately because it can be a render target without being a display
        // format.
        bool target =
            D3D8_DisplayFormatOffered(renderTargetFormat) || renderTargetFormat == D3DFMT_A8R8G8B8;
        // The two formats are judged apart: any offered depth format goes with any accepted
        // target.
        return target && D3D8_DepthFormatOffered(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
        if (adapter >= GetAdapterCount() || !caps)
            return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        D3D8_GetCaps(adapter, caps);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override {
        D3D8_AssertMainThread("CreateDevice");
        if (!device || !parameters || adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        // From here on every early return leaves the caller's device pointer null; the argument
        // check above returns without touching it.
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        DWORD processing = behaviorFlags &
                           (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
        // Exactly one processing flag must be set. None gives 0 and two give a combined value, and
        // neither equals any of the three.
        if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
            processing != D3DCREATE_MIXED_VERTEXPROCESSING)
            return D3DERR_INVALIDCALL;
        if ((behaviorFlags & D3DCREATE_PUREDEVICE) &&
            processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
            return D3DERR_INVALIDCALL;
        // The device window in the parameters wins; the focus window serves only when that is
        // null.
        HWND handle = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
        SDL_Window* window = D3D8_WindowFromHwnd(handle);
        if (!window)
            return D3DERR_INVALIDCALL;
        // The device takes its own reference on this object, so the caller may release the two in
        // either order.
        return D3D8_CreateGlDevice(this, adapter, window, parameters, device);
    }

private:
    ~CD3D8Object() override = default;
    // Starts at 1 and reaches 0 only in the Release that deletes the object.
    ULONG m_references;
};

} // namespace

// Shared by GetAdapterDisplayMode and the windowed check in CheckDeviceType, so a display format
// taken from the first passes the desktop comparison in the second while the desktop mode is
// unchanged. On failure mode is left untouched.
HRESULT D3D8_DesktopMode(UINT adapter, D3DDISPLAYMODE* mode) {
    SDL_DisplayMode sdlMode;
    if (SDL_GetDesktopDisplayMode((int)adapter, &sdlMode) != 0)
        return D3DERR_INVALIDCALL;
    *mode = ModeFromSdl(sdlMode);
    return D3D_OK;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    // Checked first, so a caller with the wrong version gets null before video is started.
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    if (!Platform_InitVideo())
        return nullptr;
    // Records the calling thread as the one D3D8_AssertMainThread expects in CreateDevice, so this
    // function belongs on the thread that will make the device.
    D3D8_NoteMainThread();
    // Windows made from now on get a visual with the depth and stencil the device needs.
    D3D8_SetGlAttributes();
    Platform_SetGlAttributeHook(D3D8_SetGlAttributes);
    return new CD3D8Object();
}
