/*
 * Builds a mesh in memory arrays, copies it into managed device buffers and draws from those
 * buffers alone. The vertices belong to the mesh as a whole, while the index array holds one
 * primitive at a time: BeginPrimitive empties it and EndPrimitive moves its contents behind the
 * indices already stored. Each primitive therefore has to be ended before the next begins, and
 * vertices added without an upload stay unseen by Draw until UploadVertices runs.
 */
#include "graphics/mesh.h"

#include <cstring>

#include "core/appstate.h"
#include "graphics/matstack.h"
#include "graphics/texture.h"

namespace {

// 0xRRGGBB scaled channel by channel: channel / 255 x scale.
D3DCOLORVALUE ScaledColour(uint32_t colour, float scale, float alpha) {
    // Dividing by 255 makes a full channel exactly 1.0, so 0xFF00FF at scale 0.7 gives (0.7, 0,
    // 0.7).
    const float r = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(colour & 0xFF) / 255.0f;
    return D3DCOLORVALUE{r * scale, g * scale, b * scale, alpha};
}

} // namespace

uint32_t Mesh_PrimitiveCount(D3DPRIMITIVETYPE type, uint32_t indexCount) {
    switch (type) {
    case D3DPT_POINTLIST:
        return indexCount;
    case D3DPT_LINELIST:
        return indexCount / 2;
    case D3DPT_LINESTRIP:
        // The counts are unsigned: without this test an empty strip would wrap to 4294967295 lines
        // instead of 0.
        return indexCount >= 2 ? indexCount - 1 : 0;
    case D3DPT_TRIANGLELIST:
        return indexCount / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return indexCount >= 3 ? indexCount - 2 : 0;
    default:
        return 0;
    }
}

CMesh::CMesh() {
    std::memset(&material, 0, sizeof(material));
    InitMaterialEx(0xFF00FF, 0.5f, 0.7f, nullptr, 1.0f);
}

CMesh::~CMesh() {
    primitives.Clear();
    vertices.Clear();
    indices.Clear();
    indexBuffer.Release();
    vertexBuffer.Release();
}

void CMesh::InitMaterial(uint32_t colour, Texture* materialTexture, float alpha) {
    texture = materialTexture;
    material.Ambient = ScaledColour(colour, 1.0f, 1.0f);
    // Direct3D takes a lit vertex's alpha from the diffuse colour, so alpha has to go here even
    // though the colour itself is black.
    material.Diffuse = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, alpha};
    material.Specular = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 1.0f};
    material.Emissive = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 1.0f};
    material.Power = 1.0f;
}

void CMesh::InitMaterialEx(uint32_t colour, float specular, float shininess,
                           Texture* materialTexture, float alpha) {
    texture = materialTexture;
    material.Diffuse = ScaledColour(colour, 1.0f, alpha);
    material.Ambient = ScaledColour(colour, 0.7f, 1.0f);
    material.Specular = D3DCOLORVALUE{specular, specular, specular, 1.0f};
    material.Emissive = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 1.0f};
    // Maps shininess 0..1 to a power of 2..200; the constructor's 0.7 gives 140.6.
    material.Power = shininess * 198.0f + 2.0f;
}

void CMesh::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                      int upload) {
    const MeshVertex vertex = {x, y, z, nx, ny, nz, u, v};
    vertices.Add(vertex);
    // Each upload copies the whole array again, so a run of vertices is cheaper with upload 0 and
    // one UploadVertices at the end.
    if (upload)
        UploadVertices();
}

void CMesh::UploadVertices() {
    // A buffer of no vertices cannot be made; the mesh then simply has nothing to draw.
    if (vertices.count == 0)
        return;
    vertexBuffer.Create(vertices.count, MESHVERTEX_FVF, sizeof(MeshVertex), D3DUSAGE_WRITEONLY,
                        D3DPOOL_MANAGED);
    void* data = vertexBuffer.Lock();
    if (!data)
        return;
    std::memcpy(data, vertices.items, vertices.count * sizeof(MeshVertex));
    vertexBuffer.Unlock();
}

void CMesh::BeginPrimitive(D3DPRIMITIVETYPE type) {
    indices.Clear();
    SMeshPrimitive primitive;
    primitive.type = type;
    // The first primitive starts at 0 whatever the index buffer holds. After a first primitive of
    // 6 indices the next one starts at 6, and with 3 indices of its own it needs a buffer of 9.
    primitive.firstIndex = primitives.count == 0 ? 0 : indexBuffer.count;
    primitive.primitiveCount = 0;
    primitives.Add(primitive);
}

void CMesh::EndPrimitive() {
    if (primitives.count == 0)
        return; // no BeginPrimitive: nothing to end
    SMeshPrimitive& primitive = primitives[primitives.count - 1];
    const uint32_t newIndices = indices.count;
    if (newIndices > 0) {
        const uint32_t total = primitive.firstIndex + newIndices;
        // The first primitive makes the buffer; later ones grow it, keeping what is there.
        if (primitives.count == 1 || !indexBuffer.GetBuffer())
            indexBuffer.Create(total, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
        else
            indexBuffer.Resize(total);
        uint8_t* data = static_cast<uint8_t*>(indexBuffer.Lock());
        // The copy ends at index `total`, so it is made only when the buffer really has that many;
        // a buffer that did not grow is unlocked again unchanged.
        if (data && indexBuffer.count >= total) {
            std::memcpy(data + primitive.firstIndex * sizeof(uint16_t), indices.items,
                        newIndices * sizeof(uint16_t));
        }
        if (data)
            indexBuffer.Unlock();
    }
    // An empty primitive gets count 0 and Draw passes over it, but it still marks the mesh ready.
    primitive.primitiveCount = Mesh_PrimitiveCount(primitive.type, newIndices);
    ready = 1;
}

void CMesh::Draw() {
    IDirect3DDevice8* device = gD3DDevice;
    // Without both buffers there is nothing the device could read.
    if (!ready || !device || !vertexBuffer.GetBuffer() || !indexBuffer.GetBuffer())
        return;
    device->SetTexture(0, texture ? texture->GetDeviceTexture() : nullptr);
    device->SetTransform(D3DTS_WORLD, &gMatCurrent);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetMaterial(&material);
    vertexBuffer.Bind();
    indexBuffer.SetIndices(0);
    for (const SMeshPrimitive& primitive : primitives) {
        if (primitive.primitiveCount == 0)
            continue;
        // Indices count from the mesh's first vertex, not the primitive's, so every call names the
        // whole vertex range.
        device->DrawIndexedPrimitive(primitive.type, 0, vertexBuffer.count, primitive.firstIndex,
                                     primitive.primitiveCount);
    }
    // Lighting is left off whatever it was on entry; the texture, material and world transform
    // stay set as well.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}
