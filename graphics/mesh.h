// CMesh: the one lit, textured, indexed triangle mesh of the game. The board, its frame,
// the walls, holes, springs, magnets and shadows are meshes that their owners fill once
// (when a level is built) and draw every frame with the current matrix of the matrix
// stack as the world transform.
//
// Building: vertices (AddVertex, or appended directly and uploaded once), UploadVertices,
// then for each primitive BeginPrimitive, indices appended to `indices`, EndPrimitive;
// then a material. Building again appends, so an owner that rebuilds first releases both
// buffers, empties the three arrays and clears the ready flag.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "graphics/indexbuffer.h"
#include "graphics/vertexbuffer.h"
#include "graphics/vertices.h"
#include "platform/d3d8/d3d8.h"

class Texture;

// One primitive of a mesh: its indices run from firstIndex in the index buffer.
struct SMeshPrimitive {
    D3DPRIMITIVETYPE type;
    uint32_t firstIndex;
    uint32_t primitiveCount;
};

class CMesh {
public:
    int ready = 0; // 1 once a primitive has been ended; nothing is drawn before
    D3DMATERIAL8 material;
    Texture* texture = nullptr; // not owned: the texture manager's or the level's
    VertexBuffer vertexBuffer;
    IndexBuffer indexBuffer; // 16-bit indices
    CArray<SMeshPrimitive> primitives{16};
    CArray<MeshVertex> vertices{16};
    CArray<uint16_t> indices{16}; // the indices of the primitive being built

    // Empty, not ready, no texture, and a magenta material that shows a mesh whose owner
    // never set one.
    CMesh();
    ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // An unlit-looking material: colour (0xRRGGBB) as ambient, black diffuse carrying the
    // alpha, no specular.
    void InitMaterial(uint32_t colour, Texture* materialTexture, float alpha);
    // A lit material: colour as diffuse (with the alpha) and 0.7 x colour as ambient,
    // specular level s grey, shininess h (0..1) as power h x 198 + 2.
    void InitMaterialEx(uint32_t colour, float specular, float shininess, Texture* materialTexture,
                        float alpha);

    // Appends one vertex; upload non-zero also uploads all vertices.
    void AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                   int upload);
    // (Re)creates the vertex buffer for all vertices and copies them into it.
    void UploadVertices();

    // Starts a primitive whose indices follow those already in the index buffer.
    void BeginPrimitive(D3DPRIMITIVETYPE type);
    // Stores the indices of the primitive being built into the index buffer (created for
    // the first primitive, grown for the others) and counts its primitives.
    void EndPrimitive();

    // Every primitive in order, lit, with the mesh's material and texture and gMatCurrent
    // as the world transform. Nothing while the mesh is not ready.
    void Draw();
};

// Primitives drawn by k indices of a type (k / 2 lines of a list, k - 1 of a strip,
// k / 3 triangles of a list, k - 2 of a strip or fan, k points); 0 when k is too few.
uint32_t Mesh_PrimitiveCount(D3DPRIMITIVETYPE type, uint32_t indexCount);
