#include "platform/d3d8/d3d8glstate.h"

#include <epoxy/gl.h>

namespace {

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
    if (alpha || (argument & D3DTA_ALPHAREPLICATE))
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Sets the RGB or alpha half of the unit's combiner from a stage operation.
void SetCombiner(bool alpha, DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum sources[3] = {alpha ? (GLenum)GL_SRC0_ALPHA : (GLenum)GL_SRC0_RGB,
                               alpha ? (GLenum)GL_SRC1_ALPHA : (GLenum)GL_SRC1_RGB,
                               alpha ? (GLenum)GL_SRC2_ALPHA : (GLenum)GL_SRC2_RGB};
    const GLenum operands[3] = {alpha ? (GLenum)GL_OPERAND0_ALPHA : (GLenum)GL_OPERAND0_RGB,
                                alpha ? (GLenum)GL_OPERAND1_ALPHA : (GLenum)GL_OPERAND1_RGB,
                                alpha ? (GLenum)GL_OPERAND2_ALPHA : (GLenum)GL_OPERAND2_RGB};
    GLenum mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    // OpenGL's arguments 0, 1, 2; the third only for interpolations, where OpenGL takes
    // arg0 x arg2 + arg1 x (1 - arg2) and reads arg2's alpha.
    DWORD a = arg1, b = arg2, c = 0;
    bool third = false;
    bool thirdAlpha = true;
    switch (op) {
    case D3DTOP_DISABLE: // alpha only (a disabled colour ends the cascade): current passes
        mode = GL_REPLACE;
        a = D3DTA_CURRENT;
        break;
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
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
        mode = GL_INTERPOLATE;
        c = D3DTA_DIFFUSE;
        third = true;
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
        mode = GL_INTERPOLATE;
        c = D3DTA_TEXTURE;
        third = true;
        break;
    case D3DTOP_BLENDFACTORALPHA:
        mode = GL_INTERPOLATE;
        c = D3DTA_TFACTOR;
        third = true;
        break;
    case D3DTOP_BLENDCURRENTALPHA:
        mode = GL_INTERPOLATE;
        c = D3DTA_CURRENT;
        third = true;
        break;
    case D3DTOP_LERP: // arg0 x arg1 + (1 - arg0) x arg2, arg0 taken whole
        mode = GL_INTERPOLATE;
        c = arg0;
        third = true;
        thirdAlpha = alpha;
        break;
    case D3DTOP_DOTPRODUCT3:
        mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    default: // D3DTOP_MODULATE; the operations the game does not use modulate as well
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, (GLint)mode);
    GLenum source, operand;
    CombinerArgument(a, alpha, &source, &operand);
    glTexEnvi(GL_TEXTURE_ENV, sources[0], (GLint)source);
    glTexEnvi(GL_TEXTURE_ENV, operands[0], (GLint)operand);
    CombinerArgument(b, alpha, &source, &operand);
    glTexEnvi(GL_TEXTURE_ENV, sources[1], (GLint)source);
    glTexEnvi(GL_TEXTURE_ENV, operands[1], (GLint)operand);
    if (third) {
        CombinerArgument(c, thirdAlpha, &source, &operand);
        glTexEnvi(GL_TEXTURE_ENV, sources[2], (GLint)source);
        glTexEnvi(GL_TEXTURE_ENV, operands[2], (GLint)operand);
    }
    glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
}

GLint AddressMode(DWORD address) {
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: // mirrored once, then clamped: the clamp part is kept
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

void SetEnabled(GLenum capability, bool enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

void SetColour(GLenum light, GLenum name, const D3DCOLORVALUE& colour) {
    const GLfloat rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glLightfv(light, name, rgba);
}

void SetMaterialColour(GLenum name, const D3DCOLORVALUE& colour) {
    const GLfloat rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    glMaterialfv(GL_FRONT_AND_BACK, name, rgba);
}

ED3D8ColourSource SourceOf(DWORD state, const DWORD* rs, const SD3D8VertexLayout& layout) {
    // A colour the vertices do not carry falls back to the material, as on the platform.
    if (!rs[D3DRS_COLORVERTEX])
        return D3D8COLOUR_MATERIAL;
    if (state == D3DMCS_COLOR1 && layout.diffuse)
        return D3D8COLOUR_DIFFUSE;
    if (state == D3DMCS_COLOR2 && layout.specular)
        return D3D8COLOUR_SPECULAR;
    return D3D8COLOUR_MATERIAL;
}

void ApplyLight(GLenum light, const D3DLIGHT8& d3d) {
    glEnable(light);
    SetColour(light, GL_DIFFUSE, d3d.Diffuse);
    SetColour(light, GL_SPECULAR, d3d.Specular);
    SetColour(light, GL_AMBIENT, d3d.Ambient);
    if (d3d.Type == D3DLIGHT_DIRECTIONAL) {
        // Direct3D gives the direction the light travels; OpenGL the way towards it.
        const GLfloat towards[4] = {-d3d.Direction.x, -d3d.Direction.y, -d3d.Direction.z, 0.0f};
        glLightfv(light, GL_POSITION, towards);
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        return;
    }
    // Point and spot lights: position and attenuation; Direct3D's range has no OpenGL
    // counterpart and the cone's soft edge between theta and phi becomes a hard one at phi.
    const GLfloat position[4] = {d3d.Position.x, d3d.Position.y, d3d.Position.z, 1.0f};
    glLightfv(light, GL_POSITION, position);
    glLightf(light, GL_CONSTANT_ATTENUATION, d3d.Attenuation0);
    glLightf(light, GL_LINEAR_ATTENUATION, d3d.Attenuation1);
    glLightf(light, GL_QUADRATIC_ATTENUATION, d3d.Attenuation2);
    if (d3d.Type == D3DLIGHT_SPOT) {
        const GLfloat direction[3] = {d3d.Direction.x, d3d.Direction.y, d3d.Direction.z};
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        float cutoff = d3d.Phi * 0.5f * 57.2957795f;
        glLightf(light, GL_SPOT_CUTOFF, cutoff < 0.0f ? 0.0f : cutoff > 90.0f ? 90.0f : cutoff);
        glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    } else {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    }
}

} // namespace

void D3D8Gl_Colour(D3DCOLOR colour, float rgba[4]) {
    rgba[0] = (float)((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = (float)((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = (float)(colour & 0xFF) / 255.0f;
    rgba[3] = (float)((colour >> 24) & 0xFF) / 255.0f;
}

void D3D8Gl_ApplyRasterStates(const DWORD* rs, bool depthBuffer) {
    SetEnabled(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthBuffer);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs[D3DRS_ZBIAS]) {
        // Direct3D's 0..16 bias pulls towards the viewer.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(0.0f, -(float)rs[D3DRS_ZBIAS]);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }

    SetEnabled(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (float)(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

    SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]);
    GLenum destination = BlendFactor(rs[D3DRS_DESTBLEND]);
    // The two "both" factors set the destination factor too.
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

    // Direct3D names the winding it removes as seen on screen; OpenGL the one it keeps in
    // window coordinates, which run the same way on screen.
    if (rs[D3DRS_CULLMODE] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_CCW : GL_CW);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                               : GL_FILL);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    float pointSize = D3D8_FloatFromState(rs[D3DRS_POINTSIZE]);
    glPointSize(pointSize >= 1.0f && pointSize <= 64.0f ? pointSize : 1.0f);

    SetEnabled(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0 && depthBuffer);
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
}

bool D3D8Gl_ApplyLighting(const SD3D8StateShadow& state, const SD3D8VertexLayout& layout,
                          SD3D8MaterialSources* sources) {
    const DWORD* rs = state.renderStates;
    *sources = {D3D8COLOUR_MATERIAL, D3D8COLOUR_MATERIAL, D3D8COLOUR_MATERIAL, D3D8COLOUR_MATERIAL};
    const bool lit = !layout.pretransformed && rs[D3DRS_LIGHTING] != 0;
    SetEnabled(GL_LIGHTING, lit);
    glDisable(GL_COLOR_MATERIAL);
    if (!lit) {
        glDisable(GL_NORMALIZE);
        return false;
    }
    for (DWORD i = 0; i < D3D8_LIGHT_COUNT; ++i) {
        if (state.lightEnabled[i])
            ApplyLight(GL_LIGHT0 + i, state.lights[i]);
        else
            glDisable(GL_LIGHT0 + i);
    }
    float ambient[4];
    D3D8Gl_Colour(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // The specular colour is added after texturing, as Direct3D adds it.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    SetEnabled(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);

    const D3DMATERIAL8& m = state.material;
    const bool specular = rs[D3DRS_SPECULARENABLE] != 0;
    SetMaterialColour(GL_DIFFUSE, m.Diffuse);
    SetMaterialColour(GL_AMBIENT, m.Ambient);
    SetMaterialColour(GL_EMISSION, m.Emissive);
    // Without D3DRS_SPECULARENABLE lit vertices get no specular term at all.
    const D3DCOLORVALUE black = {0.0f, 0.0f, 0.0f, 0.0f};
    SetMaterialColour(GL_SPECULAR, specular ? m.Specular : black);
    // OpenGL takes exponents up to 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS,
                m.Power < 0.0f     ? 0.0f
                : m.Power > 128.0f ? 128.0f
                                   : m.Power);
    sources->diffuse = SourceOf(rs[D3DRS_DIFFUSEMATERIALSOURCE], rs, layout);
    sources->ambient = SourceOf(rs[D3DRS_AMBIENTMATERIALSOURCE], rs, layout);
    sources->emissive = SourceOf(rs[D3DRS_EMISSIVEMATERIALSOURCE], rs, layout);
    sources->specular =
        specular ? SourceOf(rs[D3DRS_SPECULARMATERIALSOURCE], rs, layout) : D3D8COLOUR_MATERIAL;
    return true;
}

void D3D8Gl_ApplyFog(const DWORD* rs, bool pretransformed) {
    // Table fog wins over vertex fog. Pre-transformed vertices are never fogged: their
    // vertex fog would come from the specular alpha, and the game's screen vertices carry
    // rhw 1, a depth nearer than any fog start, so table fog would leave them clear too.
    const DWORD mode =
        rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    if (pretransformed || !rs[D3DRS_FOGENABLE] || mode == D3DFOG_NONE || mode > D3DFOG_LINEAR) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, mode == D3DFOG_LINEAR ? GL_LINEAR : mode == D3DFOG_EXP ? GL_EXP : GL_EXP2);
    // Fog by the depth in view space, as Direct3D's w-based fog measures it.
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
    glFogf(GL_FOG_START, D3D8_FloatFromState(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, D3D8_FloatFromState(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, D3D8_FloatFromState(rs[D3DRS_FOGDENSITY]));
    float colour[4];
    D3D8Gl_Colour(rs[D3DRS_FOGCOLOR], colour);
    colour[3] = 1.0f;
    glFogfv(GL_FOG_COLOR, colour);
}

void D3D8Gl_ApplyColourSum(const DWORD* rs, bool lit) {
    // Lit vertices get their specular from the separate specular colour (OpenGL applies
    // the sum whenever lighting is on); unlit ones add the vertex specular colour.
    SetEnabled(GL_COLOR_SUM, !lit && rs[D3DRS_SPECULARENABLE] != 0);
}

void D3D8Gl_ApplyCombiner(const DWORD* ss, D3DCOLOR textureFactor) {
    float constant[4];
    D3D8Gl_Colour(textureFactor, constant);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    SetCombiner(false, ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG0], ss[D3DTSS_COLORARG1],
                ss[D3DTSS_COLORARG2]);
    SetCombiner(true, ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG0], ss[D3DTSS_ALPHAARG1],
                ss[D3DTSS_ALPHAARG2]);
}

void D3D8Gl_ApplySampler(const DWORD* ss, UINT levelCount, DWORD lod) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DTSS_ADDRESSU]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DTSS_ADDRESSV]));
    float border[4];
    D3D8Gl_Colour(ss[D3DTSS_BORDERCOLOR], border);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    const bool linearMag = ss[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool linearMin = ss[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    // The most detailed level drawn: the stage's D3DTSS_MAXMIPLEVEL or the texture's own
    // level of detail, whichever is coarser.
    DWORD base = ss[D3DTSS_MAXMIPLEVEL] > lod ? ss[D3DTSS_MAXMIPLEVEL] : lod;
    if (base >= levelCount)
        base = levelCount - 1;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, (GLint)base);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)levelCount - 1);
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    // Without a mip filter only the base level is sampled.
    if (levelCount > 1 && ss[D3DTSS_MIPFILTER] == D3DTEXF_POINT)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (levelCount > 1 && ss[D3DTSS_MIPFILTER] >= D3DTEXF_LINEAR)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS,
              D3D8_FloatFromState(ss[D3DTSS_MIPMAPLODBIAS]));
}
