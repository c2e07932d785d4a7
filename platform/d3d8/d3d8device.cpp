// The Direct3D 8 device over an OpenGL 2.1 compatibility context (fixed function). Every
// state lives in the Direct3D shadow and is turned into OpenGL state just before a draw
// (platform/d3d8/d3d8glstate.h), so the OpenGL defaults never show through. Textures are drawn
// from OpenGL copies of their memory levels, made again (as BGRA) after a write. The traps
// of the mapping:
// - pixel centres: Direct3D puts them on integer coordinates, OpenGL half a pixel further,
//   so pre-transformed vertices go through a pixel projection shifted by half a pixel;
// - depth: Direct3D's clip z runs 0..1, OpenGL's -1..1; the projection is corrected;
// - eye space: Direct3D's view space looks along +z, OpenGL's along -z; z changes sign
//   between modelview and projection, and lights go in under the view matrix alone;
// - rows: OpenGL counts them from the bottom; viewports, read-backs and copies to the back
//   buffer are flipped;
// - culling: Direct3D names the winding that is removed as seen on screen.
#include "platform/d3d8/d3d8gl.h"

#include "platform/d3d8/d3d8devicebase.h"
#include "platform/d3d8/d3d8glstate.h"
#include "platform/d3d8/d3d8resource.h"
#include "platform/d3d8/d3d8test.h"
#include "platform/d3d8/d3d8texels.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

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

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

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
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

class CD3D8GlDevice : public CD3D8DeviceBase {
public:
    CD3D8GlDevice(IDirect3D8* owner, UINT adapter, SDL_Window* window, SDL_GLContext context)
        : CD3D8DeviceBase(owner, adapter, false), m_window(window), m_context(context) {}

    HRESULT Initialise(D3DPRESENT_PARAMETERS* parameters) {
        MakeCurrent();
        // Stages without a texture read opaque white, as Direct3D's do, so a stage that
        // modulates by the texture passes the diffuse colour on.
        const GLubyte white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_whiteTexture);
        glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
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
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0)
            return D3DERR_INVALIDCALL;
        return D3D_OK;
    }

    void ParametersApplied(const D3DPRESENT_PARAMETERS& parameters) override {
        MakeCurrent();
        // A window presents at once; full screen waits for the vertical blank unless told
        // otherwise.
        const bool immediate = parameters.Windowed || parameters.FullScreen_PresentationInterval ==
                                                          D3DPRESENT_INTERVAL_IMMEDIATE;
        SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    }

    HRESULT SetCursorImage(UINT hotSpotX, UINT hotSpotY, CD3D8Surface* surface) override {
        // SDL's ARGB8888 is Direct3D's A8R8G8B8: the same 32-bit values.
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(
            surface->Pixels(), (int)surface->Width(), (int)surface->Height(), 32,
            (int)surface->Pitch(), SDL_PIXELFORMAT_ARGB8888);
        if (!image)
            return E_FAIL;
        SDL_Cursor* cursor = SDL_CreateColorCursor(image, (int)hotSpotX, (int)hotSpotY);
        SDL_FreeSurface(image);
        if (!cursor)
            return E_FAIL; // the video driver has no cursors (offscreen)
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
            glScissor(r.x1, DrawableHeight() - r.y2, r.x2 - r.x1, r.y2 - r.y1);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    HRESULT Draw(const SD3D8Draw& draw) override {
        const SD3D8VertexLayout& layout = draw.layout;
        MakeCurrent();
        SD3D8MaterialSources sources;
        const bool lit = ApplyState(layout, &sources);
        const bool colourSum = !lit && m_state.renderStates[D3DRS_SPECULARENABLE] != 0;
        glBegin(PrimitiveMode(draw.type));
        for (UINT i = 0; i < draw.vertexCount; ++i) {
            const BYTE* vertex =
                draw.vertices + (size_t)(draw.indices ? draw.indices[i] : i) * draw.stride;
            SendVertex(vertex, layout, lit, sources, colourSum);
        }
        glEnd();
        return D3D_OK;
    }

private:
    ~CD3D8GlDevice() override {
        // Textures that only bindings still held go now, while their OpenGL names can be.
        DropBindingsAndBlocks();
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

    int DrawableHeight() {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_window, &width, &height);
        return height;
    }

    // One vertex between glBegin and glEnd: colours (or, lit, the per-vertex material
    // colours and the normal), the coordinate sets of the active units, then the position.
    void SendVertex(const BYTE* vertex, const SD3D8VertexLayout& layout, bool lit,
                    const SD3D8MaterialSources& sources, bool colourSum) {
        // Vertices without colours are white with a black specular, as on the platform.
        const DWORD diffuse = layout.diffuse ? ReadDword(vertex + layout.diffuse) : 0xFFFFFFFF;
        const DWORD specular = layout.specular ? ReadDword(vertex + layout.specular) : 0;
        if (lit) {
            if (layout.normal)
                glNormal3f(ReadFloat(vertex + layout.normal), ReadFloat(vertex + layout.normal + 4),
                           ReadFloat(vertex + layout.normal + 8));
            else
                glNormal3f(0.0f, 0.0f, 0.0f); // no normal: only ambient and emissive light
            MaterialFromVertex(GL_DIFFUSE, sources.diffuse, diffuse, specular);
            MaterialFromVertex(GL_AMBIENT, sources.ambient, diffuse, specular);
            MaterialFromVertex(GL_SPECULAR, sources.specular, diffuse, specular);
            MaterialFromVertex(GL_EMISSION, sources.emissive, diffuse, specular);
        } else {
            glColor4ub((GLubyte)(diffuse >> 16), (GLubyte)(diffuse >> 8), (GLubyte)diffuse,
                       (GLubyte)(diffuse >> 24));
            if (colourSum)
                glSecondaryColor3ub((GLubyte)(specular >> 16), (GLubyte)(specular >> 8),
                                    (GLubyte)specular);
        }
        for (UINT unit = 0; unit < m_activeUnits; ++unit) {
            DWORD set = m_state.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
            if (set >= layout.textureCount)
                continue;
            const BYTE* t = vertex + layout.texture[set];
            float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            for (UINT k = 0; k < layout.textureSize[set]; ++k)
                c[k] = ReadFloat(t + 4 * k);
            glMultiTexCoord4f(GL_TEXTURE0 + unit, c[0], c[1], c[2], c[3]);
        }
        const float x = ReadFloat(vertex), y = ReadFloat(vertex + 4), z = ReadFloat(vertex + 8);
        if (layout.pretransformed) {
            // w = 1 / rhw: texture coordinates interpolate with depth as Direct3D does.
            const float rhw = ReadFloat(vertex + 12);
            const float w = rhw != 0.0f ? 1.0f / rhw : 1.0f;
            glVertex4f(x * w, y * w, z * w, w);
        } else {
            glVertex3f(x, y, z);
        }
    }

    static void MaterialFromVertex(GLenum name, ED3D8ColourSource source, DWORD diffuse,
                                   DWORD specular) {
        if (source == D3D8COLOUR_MATERIAL)
            return;
        float rgba[4];
        D3D8Gl_Colour(source == D3D8COLOUR_DIFFUSE ? diffuse : specular, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, name, rgba);
    }

    // Every OpenGL state a draw depends on, from the shadow. Returns whether the vertices
    // are lit.
    bool ApplyState(const SD3D8VertexLayout& layout, SD3D8MaterialSources* sources) {
        const D3DVIEWPORT8& vp = m_state.viewport;
        glViewport((GLint)vp.X, DrawableHeight() - (GLint)(vp.Y + vp.Height), (GLsizei)vp.Width,
                   (GLsizei)vp.Height);

        D3DMATRIX projection;
        std::memset(&projection, 0, sizeof(projection));
        bool lit = false;
        glMatrixMode(GL_MODELVIEW);
        if (layout.pretransformed) {
            // Screen pixels to clip space: a Direct3D pixel centre (integer coordinate)
            // lands on OpenGL's (half-integer), rows run downwards, z stays 0..1.
            // Direct3D fills a pixel whose centre lies on a top edge, OpenGL (rows
            // counted upwards) one on a bottom edge; lifting every row by one step of the
            // rasteriser's 1/256-pixel grid settles those ties the Direct3D way while
            // moving texture coordinates by too little to mix texels (1:1 sprites drawn
            // with linear filtering stay exact).
            const float kTopEdgeBias = 1.0f / 256.0f;
            glDepthRange(0.0, 1.0);
            projection._11 = 2.0f / (float)vp.Width;
            projection._41 = (0.5f - (float)vp.X) * 2.0f / (float)vp.Width - 1.0f;
            projection._22 = -2.0f / (float)vp.Height;
            projection._42 = 1.0f - (0.5f - kTopEdgeBias - (float)vp.Y) * 2.0f / (float)vp.Height;
            projection._33 = 2.0f;
            projection._43 = -1.0f;
            projection._44 = 1.0f;
            glLoadIdentity();
            lit = D3D8Gl_ApplyLighting(m_state, layout, sources);
        } else {
            // Direct3D's clip z of 0..w becomes OpenGL's -w..w.
            glDepthRange(vp.MinZ, vp.MaxZ);
            D3DMATRIX fix;
            std::memset(&fix, 0, sizeof(fix));
            fix._11 = fix._22 = fix._44 = 1.0f;
            fix._33 = 2.0f;
            fix._43 = -1.0f;
            // Direct3D's view space looks along +z, OpenGL's eye space along -z (a distant
            // viewer's highlights and fog depth assume it): z changes sign between the two
            // matrices, leaving clip space as it was.
            D3DMATRIX flipZ;
            std::memset(&flipZ, 0, sizeof(flipZ));
            flipZ._11 = flipZ._22 = flipZ._44 = 1.0f;
            flipZ._33 = -1.0f;
            projection = Multiply(Multiply(flipZ, m_state.projection), fix);
            // Lights are given in world space: they go in under the view matrix alone.
            const D3DMATRIX eye = Multiply(m_state.view, flipZ);
            glLoadMatrixf(&eye._11);
            lit = D3D8Gl_ApplyLighting(m_state, layout, sources);
            const D3DMATRIX modelView = Multiply(m_state.world, eye);
            glLoadMatrixf(&modelView._11);
        }
        // Row-vector matrices in row-major memory are OpenGL's column-vector ones.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection._11);
        glMatrixMode(GL_MODELVIEW);

        D3D8Gl_ApplyRasterStates(m_state.renderStates, m_depthStencil != nullptr);
        D3D8Gl_ApplyColourSum(m_state.renderStates, lit);
        D3D8Gl_ApplyFog(m_state.renderStates, layout.pretransformed);
        ApplyStages();
        return lit;
    }

    // The texture stages as texture units: a texture (uploaded when its memory copy
    // changed), its sampler states and the stage's combiner, until the first stage whose
    // colour operation is disabled.
    void ApplyStages() {
        const DWORD factor = m_state.renderStates[D3DRS_TEXTUREFACTOR];
        m_activeUnits = 0;
        for (UINT unit = 0; unit < kTextureUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            const DWORD* ss = m_state.stageStates[unit];
            if (ss[D3DTSS_COLOROP] == D3DTOP_DISABLE || m_activeUnits != unit) {
                glDisable(GL_TEXTURE_2D);
                continue;
            }
            ++m_activeUnits;
            glEnable(GL_TEXTURE_2D);
            CD3D8Texture* texture = static_cast<CD3D8Texture*>(m_state.textures[unit]);
            if (texture) {
                BindTexture(texture);
                D3D8Gl_ApplySampler(ss, texture->GetLevelCount(), texture->GetLOD());
            } else {
                // Stages without a texture read opaque white, as Direct3D's do, so a stage
                // that modulates by the texture passes the diffuse colour on.
                glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
            }
            D3D8Gl_ApplyCombiner(ss, factor);
        }
        glActiveTexture(GL_TEXTURE0);
    }

    // Binds the texture's OpenGL object, first uploading every level as BGRA when the
    // memory copy changed since the last upload.
    void BindTexture(CD3D8Texture* texture) {
        GLuint name = texture->DeviceName();
        if (name == 0) {
            glGenTextures(1, &name);
            texture->SetDeviceName(name, 0);
        }
        glBindTexture(GL_TEXTURE_2D, name);
        if (texture->UploadedVersion() == texture->Version())
            return;
        std::vector<BYTE> bgra;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            CD3D8TextureLevel* surface = texture->Level(level);
            const UINT width = surface->Width(), height = surface->Height();
            bgra.resize((size_t)width * height * 4);
            for (UINT row = 0; row < height; ++row)
                D3D8_TexelsToBgra(surface->Format(),
                                  surface->Pixels() + (size_t)row * surface->Pitch(), width,
                                  bgra.data() + (size_t)row * width * 4);
            glTexImage2D(GL_TEXTURE_2D, (GLint)level, GL_RGBA8, (GLsizei)width, (GLsizei)height, 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        }
        texture->SetDeviceName(name, texture->Version());
    }

    void ForgetResource(CD3D8ResourceCore* core) override {
        GLuint name = core->DeviceName();
        if (name == 0)
            return;
        MakeCurrent();
        glDeleteTextures(1, &name);
        core->SetDeviceName(0, 0);
    }

    // Reads one rectangle of the back buffer into an image surface of its format.
    bool ReadBackBuffer(const RECT& r, CD3D8Surface* destination, POINT at) override {
        MakeCurrent();
        const GLsizei width = r.right - r.left, height = r.bottom - r.top;
        const UINT bytes = D3D8_BytesPerPixel(destination->Format());
        GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
        if (destination->Format() == D3DFMT_R5G6B5) {
            format = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
        } else if (bytes != 4) {
            return false;
        }
        std::vector<BYTE> rows((size_t)width * height * bytes);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(r.left, DrawableHeight() - r.bottom, width, height, format, type, rows.data());
        // OpenGL's first row is the bottom one.
        for (GLsizei row = 0; row < height; ++row) {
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

    // Draws one rectangle of a memory surface into the back buffer, rows flipped by a
    // downward pixel zoom, its pixels untouched by the states of the last draw. The next
    // draw sets every state again, so none is restored here.
    bool WriteBackBuffer(CD3D8Surface* source, const RECT& r, POINT at) override {
        GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
        switch (source->Format()) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            break;
        case D3DFMT_R5G6B5:
            format = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case D3DFMT_X1R5G5B5:
            type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
            break;
        default:
            return false;
        }
        MakeCurrent();
        const UINT bytes = D3D8_BytesPerPixel(source->Format());
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glDisable(GL_COLOR_SUM);
        // Fixed-function pixel drawing textures its fragments too, through every unit the
        // last draw left on.
        for (UINT unit = 0; unit < kTextureUnits; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, (GLsizei)m_backBuffer->Width(), DrawableHeight());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(source->Pitch() / bytes));
        glPixelZoom(1.0f, -1.0f);
        glWindowPos2i(at.x, DrawableHeight() - at.y);
        glDrawPixels(r.right - r.left, r.bottom - r.top, format, type,
                     source->Pixels() + (size_t)r.top * source->Pitch() + (size_t)r.left * bytes);
        glPixelZoom(1.0f, 1.0f);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return glGetError() == GL_NO_ERROR;
    }

    SDL_Window* m_window;
    SDL_GLContext m_context;
    // What the caps offer (MaxSimultaneousTextures).
    static const UINT kTextureUnits = 2;
    UINT m_activeUnits = 0;
    GLuint m_whiteTexture = 0;
    SDL_Cursor* m_cursor = nullptr;
};

} // namespace

HRESULT D3D8_CreateGlDevice(IDirect3D8* owner, UINT adapter, SDL_Window* window,
                            D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    D3D8_SetGlAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return D3DERR_NOTAVAILABLE;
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
