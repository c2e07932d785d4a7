// The Direct3D 8 device over an OpenGL 2.1 compatibility context (fixed function). Every
// state lives in the Direct3D shadow and is turned into OpenGL state just before a draw,
// so the OpenGL defaults never show through. The traps of the mapping:
// - pixel centres: Direct3D puts them on integer coordinates, OpenGL half a pixel further,
//   so pre-transformed vertices go through a pixel projection shifted by half a pixel;
// - depth: Direct3D's clip z runs 0..1, OpenGL's -1..1; the projection is corrected;
// - rows: OpenGL counts them from the bottom; viewports and read-backs are flipped;
// - culling: Direct3D names the winding that is removed as seen on screen.
#include "platform/d3d8gl.h"

#include "platform/d3d8devicebase.h"
#include "platform/d3d8test.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

// SDL reads these attributes when it creates an OpenGL window and when it creates a context, so
// they must be set before either; a later call changes nothing that already exists. The sizes are
// minimums, not exact demands.
void D3D8_SetGlAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

namespace {

// Shared by the depth, alpha and stencil tests. A value outside the list passes everything, just
// as D3DCMP_ALWAYS does.
GLenum CompareFunc(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DBLEND_BOTHSRCALPHA and D3DBLEND_BOTHINVSRCALPHA stand for two factors at once, so they fall
// to GL_ONE here and ApplyState replaces the pair.
GLenum BlendFactor(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// The names cross over: Direct3D's INCRSAT stops at the limit as GL_INCR does, while its INCR
// wraps and needs GL_INCR_WRAP. In an 8-bit buffer holding 255, INCRSAT leaves 255 and INCR gives
// 0.
GLenum StencilOp(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// One argument of a texture stage as an OpenGL combiner source and operand.
void CombinerArgument(DWORD argument, bool alpha, GLenum* source, GLenum* operand) {
    // The complement and alpha-replicate flags lie outside the mask and are handled below, so
    // D3DTA_TEXTURE | D3DTA_COMPLEMENT still finds its case.
    switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR: // the combiner has no specular input; the colour sum adds it later
        *source = GL_PRIMARY_COLOR;
        break;
    case D3DTA_TEXTURE:
        *source = GL_TEXTURE;
        break;
    case D3DTA_TFACTOR:
        *source = GL_CONSTANT;
        break;
    default: // D3DTA_CURRENT (at stage 0 the diffuse colour, as OpenGL's previous is)
        *source = GL_PREVIOUS;
        break;
    }
    bool complement = (argument & D3DTA_COMPLEMENT) != 0;
    // The alpha half takes only alpha operands, and alpha replicate makes the colour half read
    // alpha in all three channels. Complement feeds 1 - x: an alpha of 0.25 arrives as 0.75.
    if (alpha || (argument & D3DTA_ALPHAREPLICATE))
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets the RGB or alpha half of a unit's combiner from a stage operation.
void SetCombiner(bool alpha, DWORD op, DWORD arg1, DWORD arg2) {
    // These tables pick the OpenGL names of the chosen half. glTexEnv works on the unit last
    // selected with glActiveTexture, so the caller must select it first, as ApplyStages does.
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum sources[3] = {alpha ? (GLenum)GL_SRC0_ALPHA : (GLenum)GL_SRC0_RGB,
                               alpha ? (GLenum)GL_SRC1_ALPHA : (GLenum)GL_SRC1_RGB,
                               alpha ? (GLenum)GL_SRC2_ALPHA : (GLenum)GL_SRC2_RGB};
    const GLenum operands[3] = {alpha ? (GLenum)GL_OPERAND0_ALPHA : (GLenum)GL_OPERAND0_RGB,
                                alpha ? (GLenum)GL_OPERAND1_ALPHA : (GLenum)GL_OPERAND1_RGB,
                                alpha ? (GLenum)GL_OPERAND2_ALPHA : (GLenum)GL_OPERAND2_RGB};
    GLenum source, operand;
    GLenum mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    DWORD a = arg1, b = arg2;
    DWORD blendSource = 0xFFFFFFFF; // third argument of an interpolation
    switch (op) {
    case D3DTOP_DISABLE: // alpha only: the current value passes through
        mode = GL_REPLACE;
        a = D3DTA_CURRENT;
        break;
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        // GL_REPLACE reads only the first slot, so the second argument moves there.
        a = arg2;
        break;
    case D3DTOP_MODULATE2X:
        scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4.0f;
        break;
    case D3DTOP_ADD:
        mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        // Gives a + b - 0.5, so an argument of 0.5 leaves the other unchanged.
        mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_ADDSIGNED2X:
        mode = GL_ADD_SIGNED;
        scale = 2.0f;
        break;
    case D3DTOP_SUBTRACT:
        mode = GL_SUBTRACT;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
        // GL_INTERPOLATE gives a * t + b * (1 - t), with t from the third slot. At a diffuse alpha
        // of 0.25 the result is a quarter of arg1 and three quarters of arg2.
        mode = GL_INTERPOLATE;
        blendSource = D3DTA_DIFFUSE;
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        mode = GL_INTERPOLATE;
        blendSource = D3DTA_TEXTURE;
        break;
    case D3DTOP_BLENDFACTORALPHA:
        mode = GL_INTERPOLATE;
        blendSource = D3DTA_TFACTOR;
        break;
    case D3DTOP_BLENDCURRENTALPHA:
        mode = GL_INTERPOLATE;
        blendSource = D3DTA_CURRENT;
        break;
    case D3DTOP_DOTPRODUCT3:
        // GL_DOT3_RGBA writes the dot product to all four channels, so the alpha half's mode has
        // no effect while the colour half uses it.
        mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    default: // D3DTOP_MODULATE and the operations the game does not use
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, (GLint)mode);
    CombinerArgument(a, alpha, &source, &operand);
    glTexEnvi(GL_TEXTURE_ENV, sources[0], (GLint)source);
    glTexEnvi(GL_TEXTURE_ENV, operands[0], (GLint)operand);
    CombinerArgument(b, alpha, &source, &operand);
    glTexEnvi(GL_TEXTURE_ENV, sources[1], (GLint)source);
    glTexEnvi(GL_TEXTURE_ENV, operands[1], (GLint)operand);
    if (blendSource != 0xFFFFFFFF) {
        // The weight is an alpha value in the colour half too, hence true for both halves.
        CombinerArgument(blendSource, true, &source, &operand);
        glTexEnvi(GL_TEXTURE_ENV, sources[2], (GLint)source);
        glTexEnvi(GL_TEXTURE_ENV, operands[2], (GLint)operand);
    }
    // Written even when it is 1; otherwise a 2X or 4X from an earlier draw would go on brightening
    // this unit.
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

// Byte layout of a flexible vertex format.
struct SVertexLayout {
    bool pretransformed;
    UINT normal, diffuse, specular; // offsets, 0 = absent (position always comes first)
    UINT textureCount;
    UINT texture[8];
    UINT textureSize[8]; // floats per coordinate set
    UINT size;
};

// Walks the fields in the fixed order of a Direct3D vertex, with size as the running offset.
// Position, rhw, diffuse and one two-float texture set give diffuse 16, texture 20 and size 28.
// The layout is zeroed first because an offset of 0 means absent. On false it may be partly filled
// and must not be used.
bool DecodeVertexFormat(DWORD fvf, SVertexLayout* layout) {
    std::memset(layout, 0, sizeof(*layout));
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ)
        layout->size = 12;
    else if (position == D3DFVF_XYZRHW)
        layout->size = 16;
    else
        return false; // blend weights are not offered
    layout->pretransformed = position == D3DFVF_XYZRHW;
    if (fvf & D3DFVF_NORMAL) {
        layout->normal = layout->size;
        layout->size += 12;
    }
    // The point size takes up its four bytes so that later offsets are right, but its own offset
    // is not kept.
    if (fvf & D3DFVF_PSIZE)
        layout->size += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = layout->size;
        layout->size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = layout->size;
        layout->size += 4;
    }
    layout->textureCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold more than the eight entries of the arrays.
    if (layout->textureCount > 8)
        return false;
    for (UINT i = 0; i < layout->textureCount; ++i) {
        // Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const UINT kSizes[4] = {2, 3, 4, 1};
        layout->textureSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout->texture[i] = layout->size;
        layout->size += 4 * layout->textureSize[i];
    }
    return true;
}

// Four triangles are 12 vertices in a list but 6 in a strip or fan. An unknown type returns 0 and
// leaves mode alone, and Draw then refuses the call.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives, GLenum* mode) {
    switch (type) {
    case D3DPT_POINTLIST:
        *mode = GL_POINTS;
        return primitives;
    case D3DPT_LINELIST:
        *mode = GL_LINES;
        return primitives * 2;
    case D3DPT_LINESTRIP:
        *mode = GL_LINE_STRIP;
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        *mode = GL_TRIANGLES;
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
        *mode = GL_TRIANGLE_STRIP;
        return primitives + 2;
    case D3DPT_TRIANGLEFAN:
        *mode = GL_TRIANGLE_FAN;
        return primitives + 2;
    default:
        return 0;
    }
}

// Uses memcpy because vertex data may lie at any address and need not be aligned for a direct
// read.
DWORD ReadDword(const BYTE* p) {
    DWORD value;
    std::memcpy(&value, p, 4);
    return value;
}

float ReadFloat(const BYTE* p) {
    float value;
    std::memcpy(&value, p, 4);
    return value;
}

// b = a x b for row-vector matrices.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // With row vectors the left matrix acts first, so the order of the arguments matters to the
    // callers.
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

// Draws straight into the window through an OpenGL context that it owns and deletes; the window is
// only borrowed. The Direct3D state sits in the inherited m_state. Draw decodes the vertex format,
// has ApplyState translate that state, then sends the vertices one by one. Methods that issue
// OpenGL commands first make the context current, or are called by one that has.
class CD3D8GlDevice : public CD3D8DeviceBase {
public:
    CD3D8GlDevice(IDirect3D8* owner, UINT adapter, SDL_Window* window, SDL_GLContext context)
        : CD3D8DeviceBase(owner, adapter, false), m_window(window), m_context(context) {}

    // Runs once after construction. If it fails, the creator releases the device, and the
    // destructor removes the texture made here.
    HRESULT Initialise(D3DPRESENT_PARAMETERS* parameters) {
        MakeCurrent();
        // Stages without a texture read opaque white, as Direct3D's do, so a stage that
        // modulates by the texture passes the diffuse colour on.
        const GLubyte white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_whiteTexture);
        glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
        // The default minifying filter expects mipmaps; with a single level the texture would be
        // incomplete and the unit would act as if texturing were off.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        return ApplyParameters(parameters);
    }

    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
        if (!mode)
            return D3DERR_INVALIDCALL;
        if (!m_parameters.Windowed) {
            *mode = {m_parameters.BackBufferWidth, m_parameters.BackBufferHeight,
                     m_parameters.FullScreen_RefreshRateInHz, m_parameters.BackBufferFormat};
            return D3D_OK;
        }
        return D3D8_DesktopMode(m_adapter, mode);
    }

protected:
    void CheckThread(const char* call) override { D3D8_AssertMainThread(call); }

    // Validates the parameters, fills in missing ones in place and puts the window into the
    // matching mode. The swap effect and depth format are checked before the window is touched, so
    // refusing them leaves it as it was.
    HRESULT PrepareParameters(D3DPRESENT_PARAMETERS* parameters) override {
        if (parameters->SwapEffect < D3DSWAPEFFECT_DISCARD ||
            parameters->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
            return D3DERR_INVALIDCALL;
        if (parameters->EnableAutoDepthStencil &&
            !D3D8_DepthFormatOffered(parameters->AutoDepthStencilFormat))
            return D3DERR_INVALIDCALL;
        D3DDISPLAYMODE desktop;
        if (FAILED(D3D8_DesktopMode(m_adapter, &desktop)))
            return D3DERR_INVALIDCALL;
        if (parameters->Windowed) {
            // Full screen is left before the size is read, so a missing width or height is taken
            // after the change.
            if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN)
                SDL_SetWindowFullscreen(m_window, 0);
            // A window takes its client size and the desktop's format where none is given.
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(m_window, &width, &height);
            if (parameters->BackBufferWidth == 0)
                parameters->BackBufferWidth = (UINT)width;
            if (parameters->BackBufferHeight == 0)
                parameters->BackBufferHeight = (UINT)height;
            if (parameters->BackBufferFormat == D3DFMT_UNKNOWN)
                parameters->BackBufferFormat = desktop.Format;
            // OpenGL draws into the window itself, so the window takes the back buffer's
            // size (leaving full screen, SDL may keep the full-screen size).
            if ((UINT)width != parameters->BackBufferWidth ||
                (UINT)height != parameters->BackBufferHeight)
                SDL_SetWindowSize(m_window, (int)parameters->BackBufferWidth,
                                  (int)parameters->BackBufferHeight);
            return D3D_OK;
        }
        // Full screen has no client size to fall back on, so a zero dimension is refused. A
        // display mode carries no alpha, so D3DFMT_A8R8G8B8 is looked up as D3DFMT_X8R8G8B8.
        if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0 ||
            !D3D8_DisplayFormatOffered(parameters->BackBufferFormat == D3DFMT_A8R8G8B8
                                           ? D3DFMT_X8R8G8B8
                                           : parameters->BackBufferFormat))
            return D3DERR_INVALIDCALL;
        SDL_DisplayMode mode;
        std::memset(&mode, 0, sizeof(mode));
        mode.w = (int)parameters->BackBufferWidth;
        mode.h = (int)parameters->BackBufferHeight;
        mode.refresh_rate = (int)parameters->FullScreen_RefreshRateInHz;
        // Full screen takes this mode's size; leaving it gives the window its own back.
        SDL_SetWindowDisplayMode(m_window, &mode);
        // The display mode must be set before this switch, which uses it.
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0)
            return D3DERR_INVALIDCALL;
        return D3D_OK;
    }

    void ParametersApplied(const D3DPRESENT_PARAMETERS& parameters) override {
        // The swap interval applies to the current context, so this one must be current before it
        // is set.
        MakeCurrent();
        // A window presents at once; full screen waits for the vertical blank unless told
        // otherwise.
        const bool immediate = parameters.Windowed || parameters.FullScreen_PresentationInterval ==
                                                          D3DPRESENT_INTERVAL_IMMEDIATE;
        SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    }

    // The new cursor is complete before the old one is touched, so a failure leaves the old one in
    // use.
    HRESULT SetCursorImage(UINT hotSpotX, UINT hotSpotY, CD3D8Surface* surface) override {
        // SDL's ARGB8888 is Direct3D's A8R8G8B8: the same 32-bit values.
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
            surface->Pixels(), (int)surface->Width(), (int)surface->Height(), 32,
            (int)surface->Pitch(), SDL_PIXELFORMAT_ARGB8888);
        if (!image)
            return E_FAIL;
        SDL_Cursor* cursor = SDL_CreateColorCursor(image, (int)hotSpotX, (int)hotSpotY);
        // The image only wraps the Direct3D surface's pixels, so freeing it leaves them alone.
        SDL_FreeSurface(image);
        if (!cursor)
            return E_FAIL; // the video driver has no cursors (offscreen)
        // Checked while m_cursor is still the old cursor: if that one is in use, the new one must
        // take its place before the old is freed below.
        bool active = m_cursor && SDL_GetCursor() == m_cursor;
        if (m_cursorShown || active)
            SDL_SetCursor(cursor);
        if (m_cursor)
            SDL_FreeCursor(m_cursor);
        m_cursor = cursor;
        return D3D_OK;
    }

    void CursorShown(BOOL shown) override {
        if (!m_cursor)
            return;
        if (shown) {
            SDL_SetCursor(m_cursor);
            SDL_ShowCursor(SDL_ENABLE);
        } else if (SDL_GetCursor() == m_cursor) {
            // Hand the pointer back to the window's own cursor.
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
    }

    void ShowFrame() override {
        MakeCurrent();
        SDL_GL_SwapWindow(m_window);
    }

    // Limits each clear with the scissor test, because glClear ignores the viewport. The write
    // masks stay changed afterwards; ApplyState sets them again before the next draw. A count of 0
    // clears nothing.
    void ClearRects(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR color, float z,
                    DWORD stencil) override {
        MakeCurrent();
        // Clear writes every channel whatever the write masks of the states say.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor((float)((color >> 16) & 0xFF) / 255.0f, (float)((color >> 8) & 0xFF) / 255.0f,
                     (float)(color & 0xFF) / 255.0f, (float)((color >> 24) & 0xFF) / 255.0f);
        glClearDepth(z);
        glClearStencil((GLint)(stencil & 0xFF));
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET)
            mask |= GL_COLOR_BUFFER_BIT;
        if (flags & D3DCLEAR_ZBUFFER)
            mask |= GL_DEPTH_BUFFER_BIT;
        if (flags & D3DCLEAR_STENCIL)
            mask |= GL_STENCIL_BUFFER_BIT;
        glEnable(GL_SCISSOR_TEST);
        for (DWORD i = 0; i < count; ++i) {
            const D3DRECT& r = rects[i];
            // y2 is the lower edge, and OpenGL counts from the bottom: in a window 480 high, rows
            // 10 to 30 start at 480 - 30 = 450 and are 20 high.
            glScissor(r.x1, DrawableHeight() - r.y2, r.x2 - r.x1, r.y2 - r.y1);
            glClear(mask);
        }
        // Left on, the scissor would cut later draws to the last rectangle, as ApplyState does not
        // set it.
        glDisable(GL_SCISSOR_TEST);
    }

    bool AcceptsVertexFormat(DWORD fvf) const override {
        SVertexLayout layout;
        return DecodeVertexFormat(fvf, &layout);
    }

    // Checks the call, applies the state and sends the vertices in immediate mode, so data is read
    // before the return and need not outlive the call. A refused draw returns before any OpenGL
    // command.
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                 UINT stride) override {
        SVertexLayout layout;
        GLenum mode = GL_TRIANGLES;
        UINT vertices = VertexCount(type, primitiveCount, &mode);
        // m_state.vertexShader is read as vertex format bits. A stride larger than the layout just
        // skips bytes; a smaller one would read fields from the next vertex and run past the data
        // at the last one.
        if (vertices == 0 || !DecodeVertexFormat(m_state.vertexShader, &layout) ||
            stride < layout.size)
            return D3DERR_INVALIDCALL;
        // Transformed vertices are lit by the device's lights, which this device does not
        // draw yet: such a draw fails rather than showing the wrong colours.
        if (!layout.pretransformed && m_state.renderStates[D3DRS_LIGHTING])
            return D3DERR_INVALIDCALL;
        MakeCurrent();
        // Must come before glBegin, since state cannot be changed between glBegin and glEnd. It
        // also sets m_activeUnits, which the loop reads.
        ApplyState(layout);
        const BYTE* vertex = static_cast<const BYTE*>(data);
        const bool colourSum = m_state.renderStates[D3DRS_SPECULARENABLE] != 0;
        glBegin(mode);
        for (UINT i = 0; i < vertices; ++i, vertex += stride) {
            // Without a diffuse field the vertex is opaque white. The value is ARGB, so shifts by
            // 16, 8 and 0 bring red, green and blue into the low byte, which the casts keep.
            DWORD diffuse = layout.diffuse ? ReadDword(vertex + layout.diffuse) : 0xFFFFFFFF;
            glColor4ub((GLubyte)(diffuse >> 16), (GLubyte)(diffuse >> 8), (GLubyte)diffuse,
                       (GLubyte)(diffuse >> 24));
            if (colourSum) {
                // Black adds nothing to the sum; sending it replaces the secondary colour an
                // earlier draw may have left.
                DWORD specular = layout.specular ? ReadDword(vertex + layout.specular) : 0;
                glSecondaryColor3ub((GLubyte)(specular >> 16), (GLubyte)(specular >> 8),
                                    (GLubyte)specular);
            }
            if (layout.normal)
                glNormal3f(ReadFloat(vertex + layout.normal), ReadFloat(vertex + layout.normal + 4),
                           ReadFloat(vertex + layout.normal + 8));
            for (UINT unit = 0; unit < m_activeUnits; ++unit) {
                // The low half numbers the coordinate set and the high half holds flags. Two units
                // may share one set; a set the vertex lacks leaves the unit's current coordinates
                // unchanged.
                DWORD set = m_state.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
                if (set >= layout.textureCount)
                    continue;
                const BYTE* t = vertex + layout.texture[set];
                // Missing components take OpenGL's defaults, so a two-float set (u, v) is sent as
                // (u, v, 0, 1).
                float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                for (UINT k = 0; k < layout.textureSize[set]; ++k)
                    c[k] = ReadFloat(t + 4 * k);
                glMultiTexCoord4f(GL_TEXTURE0 + unit, c[0], c[1], c[2], c[3]);
            }
            // The position goes last, because glVertex takes the colour, normal and texture
            // coordinates current at that moment.
            float x = ReadFloat(vertex), y = ReadFloat(vertex + 4), z = ReadFloat(vertex + 8);
            if (layout.pretransformed) {
                // w = 1 / rhw: texture coordinates interpolate with depth as Direct3D does.
                float rhw = ReadFloat(vertex + 12);
                // OpenGL's divide by w undoes the multiplication below: rhw 0.5 and x 100 give w 2
                // and x 200, and 200 / 2 is 100 again. A zero rhw has no reciprocal and counts as
                // 1.
                float w = rhw != 0.0f ? 1.0f / rhw : 1.0f;
                glVertex4f(x * w, y * w, z * w, w);
            } else {
                glVertex3f(x, y, z);
            }
        }
        glEnd();
        return D3D_OK;
    }

private:
    // Reached through Release. The default cursor is put back before ours is freed, and the
    // texture is deleted while the context is current; then the context is detached and deleted.
    // The window is left to its owner.
    ~CD3D8GlDevice() override {
        if (m_cursor) {
            if (SDL_GetCursor() == m_cursor)
                SDL_SetCursor(SDL_GetDefaultCursor());
            SDL_FreeCursor(m_cursor);
        }
        MakeCurrent();
        if (m_whiteTexture)
            glDeleteTextures(1, &m_whiteTexture);
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }

    void MakeCurrent() {
        if (SDL_GL_GetCurrentContext() != m_context)
            SDL_GL_MakeCurrent(m_window, m_context);
    }

    // Asked anew at each use, since the window can change size between calls.
    int DrawableHeight() {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        return height;
    }

    // Translates the Direct3D state before each draw. Values are written without checking whether
    // they changed, so masks left by ClearRects or settings of an earlier draw do not carry over.
    // ApplyStages comes last and fixes the unit count for Draw.
    void ApplyState(const SVertexLayout& layout) {
        const DWORD* rs = m_state.renderStates;
        const D3DVIEWPORT8& vp = m_state.viewport;
        // With a drawable 480 high, a viewport at Y 100 and 200 high starts at 480 - 300 = 180
        // from the bottom.
        glViewport((GLint)vp.X, DrawableHeight() - (GLint)(vp.Y + vp.Height), (GLsizei)vp.Width,
                   (GLsizei)vp.Height);

        D3DMATRIX projection;
        std::memset(&projection, 0, sizeof(projection));
        if (layout.pretransformed) {
            // Screen pixels to clip space: a Direct3D pixel centre (integer coordinate)
            // lands on OpenGL's (half-integer), rows run downwards, z stays 0..1.
            // Direct3D fills a pixel whose centre lies on a top edge, OpenGL (rows
            // counted upwards) one on a bottom edge; lifting every row by a fraction of
            // a pixel, above the rasteriser's snapping, settles those ties the Direct3D way.
            const float kTopEdgeBias = 1.0f / 64.0f;
            // Pre-transformed z is already a final depth, so MinZ and MaxZ must not scale it
            // again.
            glDepthRange(0.0, 1.0);
            projection._11 = 2.0f / (float)vp.Width;
            // With X 0 and width 640, x = 0 gives 1 / 640 - 1, which the viewport turns into 0.5,
            // the centre of the first pixel.
            projection._41 = (0.5f - (float)vp.X) * 2.0f / (float)vp.Width - 1.0f;
            projection._22 = -2.0f / (float)vp.Height;
            // With Y 0 and height 480, y = 0 lands 479.5 + 1 / 64 rows from the bottom: the centre
            // of the top row, lifted by the bias.
            projection._42 = 1.0f - (0.5f - kTopEdgeBias - (float)vp.Y) * 2.0f / (float)vp.Height;
            // After the divide z becomes 2z - 1: 0.25 turns into -0.5, and the depth range brings
            // it back to 0.25. The constant terms are multiplied by the vertex's w, so they come
            // through the divide intact.
            projection._33 = 2.0f;
            projection._43 = -1.0f;
            projection._44 = 1.0f;
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        } else {
            // Direct3D's clip z of 0..w becomes OpenGL's -w..w.
            glDepthRange(vp.MinZ, vp.MaxZ);
            D3DMATRIX fix;
            std::memset(&fix, 0, sizeof(fix));
            fix._11 = fix._22 = fix._44 = 1.0f;
            // Together with _43 this gives 2z - w, so z = 0 goes to -w and z = w goes to w.
            fix._33 = 2.0f;
            fix._43 = -1.0f;
            // The left matrix acts first, so the correction follows the projection; in the same
            // way, world comes before view below.
            projection = Multiply(m_state.projection, fix);
            D3DMATRIX modelView = Multiply(m_state.world, m_state.view);
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(&modelView._11);
        }
        // Row-vector matrices in row-major memory are OpenGL's column-vector ones.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection._11);
        glMatrixMode(GL_MODELVIEW);

        glDisable(GL_LIGHTING);
        // Without a depth surface the test stays off. OpenGL then writes no depth either, whatever
        // glDepthMask says.
        SetEnabled(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE && m_depthStencil);
        glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        if (rs[D3DRS_ZBIAS]) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // A larger bias must bring a face nearer, and nearer means a smaller depth, hence the
            // minus. The slope factor stays 0, so the offset is the same at any angle.
            glPolygonOffset(0.0f, -(float)rs[D3DRS_ZBIAS]);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        SetEnabled(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
        // The reference is a byte in Direct3D and a fraction in OpenGL: 128 becomes about 0.502.
        glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (float)(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

        SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
        GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]);
        GLenum destination = BlendFactor(rs[D3DRS_DESTBLEND]);
        // These two source settings fix both factors and override D3DRS_DESTBLEND.
        if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
            source = GL_SRC_ALPHA;
            destination = GL_ONE_MINUS_SRC_ALPHA;
        } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
            source = GL_ONE_MINUS_SRC_ALPHA;
            destination = GL_SRC_ALPHA;
        }
        glBlendFunc(source, destination);
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
        SetEnabled(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);

        // Direct3D names the winding it removes as seen on screen; OpenGL the one it keeps
        // in window coordinates, which run the same way on screen.
        if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // D3DCULL_CW makes counter-clockwise faces the front, so the clockwise ones are
            // removed as back faces.
            glFrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_CCW : GL_CW);
        }
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                         : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                   : GL_FILL);
        glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);

        SetEnabled(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0 && m_depthStencil);
        // The reference is cut to the 8 bits requested for the stencil buffer. D3DRS_STENCILMASK
        // affects just the comparison; writes have their own mask below.
        glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), (GLint)(rs[D3DRS_STENCILREF] & 0xFF),
                      rs[D3DRS_STENCILMASK]);
        glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                    StencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

        DWORD write = rs[D3DRS_COLORWRITEENABLE];
        glColorMask((write & D3DCOLORWRITEENABLE_RED) ? GL_TRUE : GL_FALSE,
                    (write & D3DCOLORWRITEENABLE_GREEN) ? GL_TRUE : GL_FALSE,
                    (write & D3DCOLORWRITEENABLE_BLUE) ? GL_TRUE : GL_FALSE,
                    (write & D3DCOLORWRITEENABLE_ALPHA) ? GL_TRUE : GL_FALSE);

        // The specular colour is added after texturing when enabled (unlit vertices).
        SetEnabled(GL_COLOR_SUM, rs[D3DRS_SPECULARENABLE] != 0);
        // Fog is worked out from eye-space depth, which pre-transformed vertices lack, as their
        // model-view matrix is the identity. Modes other than linear table fog draw without fog.
        if (!layout.pretransformed && rs[D3DRS_FOGENABLE] &&
            rs[D3DRS_FOGTABLEMODE] == D3DFOG_LINEAR) {
            glEnable(GL_FOG);
            glFogi(GL_FOG_MODE, GL_LINEAR);
            // The fog distances are stored as float bits in a DWORD, so a plain integer conversion
            // would give wrong distances.
            glFogf(GL_FOG_START, D3D8_FloatFromState(rs[D3DRS_FOGSTART]));
            glFogf(GL_FOG_END, D3D8_FloatFromState(rs[D3DRS_FOGEND]));
            DWORD c = rs[D3DRS_FOGCOLOR];
            GLfloat colour[4] = {(float)((c >> 16) & 0xFF) / 255.0f,
                                 (float)((c >> 8) & 0xFF) / 255.0f, (float)(c & 0xFF) / 255.0f,
                                 1.0f};
            glFogfv(GL_FOG_COLOR, colour);
        } else {
            glDisable(GL_FOG);
        }
        ApplyStages();
    }

    // Sets up one texture unit for each active stage and counts them in m_activeUnits, which tells
    // Draw how many units need coordinates.
    void ApplyStages() {
        const DWORD factor = m_state.renderStates[D3DRS_TEXTUREFACTOR];
        const GLfloat constant[4] = {
            (float)((factor >> 16) & 0xFF) / 255.0f, (float)((factor >> 8) & 0xFF) / 255.0f,
            (float)(factor & 0xFF) / 255.0f, (float)((factor >> 24) & 0xFF) / 255.0f};
        m_activeUnits = 0;
        const UINT units = 2; // what the caps offer (MaxSimultaneousTextures)
        for (UINT unit = 0; unit < units; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            const DWORD* ss = m_state.stageStates[unit];
            // A stage whose colour is disabled ends the cascade.
            bool active = ss[D3DTSS_COLOROP] != D3DTOP_DISABLE && m_activeUnits == unit;
            if (!active) {
                glDisable(GL_TEXTURE_2D);
                continue;
            }
            ++m_activeUnits;
            // The combiner runs only while the unit has a texture target enabled and a complete
            // texture bound, even for a stage that uses just the diffuse colour.
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
            SetCombiner(false, ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2]);
            SetCombiner(true, ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2]);
        }
        // Leaves unit 0 selected, as in a new context, so that later texture calls do not land on
        // the last stage's unit.
        glActiveTexture(GL_TEXTURE0);
    }

    static void SetEnabled(GLenum capability, bool enabled) {
        if (enabled)
            glEnable(capability);
        else
            glDisable(capability);
    }

    // Reads one rectangle of the back buffer into an image surface of its format.
    bool ReadBackBuffer(const RECT& r, CD3D8Surface* destination, POINT at) override {
        // The rectangle counts rows from the top, and its top-left corner goes to `at`. Nothing is
        // clipped here, so the caller must see that it fits the destination.
        MakeCurrent();
        const GLsizei width = r.right - r.left, height = r.bottom - r.top;
        const UINT bytes = D3D8_BytesPerPixel(destination->Format());
        GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
        // The transfer format makes OpenGL deliver the destination's own layout: 5-6-5 words, or
        // B, G, R, A bytes for four-byte formats. Other sizes are refused before anything is read.
        if (destination->Format() == D3DFMT_R5G6B5) {
            format = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
        } else if (bytes != 4) {
            return false;
        }
        std::vector<BYTE> rows((size_t)width * height * bytes);
        // The buffer has no padding between rows. With the default alignment of 4, a row of three
        // 16-bit pixels would take 8 bytes instead of 6, and the read could run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(r.left, DrawableHeight() - r.bottom, width, height, format, type, rows.data());
        // OpenGL's first row is the bottom one.
        for (GLsizei row = 0; row < height; ++row) {
            // The destination's pitch may exceed a row of pixels, so rows are copied one by one.
            // With a height of 3, row 0 comes from source row 3 - 1 - 0 = 2.
            BYTE* to = destination->Pixels() + (size_t)(at.y + row) * destination->Pitch() +
                       (size_t)at.x * bytes;
            std::memcpy(to, rows.data() + (size_t)(height - 1 - row) * width * bytes,
                        (size_t)width * bytes);
            if (destination->Format() == D3DFMT_X8R8G8B8) {
                for (GLsizei x = 0; x < width; ++x)
                    to[4 * x + 3] = 0xFF; // the unused byte reads as opaque
            }
        }
        return glGetError() == GL_NO_ERROR;
    }

    SDL_Window* m_window;
    SDL_GLContext m_context;
    UINT m_activeUnits = 0;
    GLuint m_whiteTexture = 0;
    SDL_Cursor* m_cursor = nullptr;
};

} // namespace

// Until the device exists, a failure deletes the context here. Afterwards the device owns it, and
// Release on a failed Initialise deletes it through the destructor, so it must not be deleted here
// as well. The device pointer is written only on success.
HRESULT D3D8_CreateGlDevice(IDirect3D8* owner, UINT adapter, SDL_Window* window,
                            D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    D3D8_SetGlAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return D3DERR_NOTAVAILABLE;
    // epoxy_gl_version needs a current context, so it is asked second; it reports 10 * major +
    // minor, which makes 21 OpenGL 2.1.
    if (SDL_GL_MakeCurrent(window, context) != 0 || epoxy_gl_version() < 21) {
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    CD3D8GlDevice* created = new CD3D8GlDevice(owner, adapter, window, context);
    HRESULT result = created->Initialise(parameters);
    if (FAILED(result)) {
        created->Release();
        return result;
    }
    *device = created;
    return D3D_OK;
}
