// One frame of the game screen and its passes.
#include "gamescreen/gamerender.h"

#include "gamescreen/outlinecanvas.h"

#include "core/appstate.h"
#include "core/d3dapp.h"
#include "core/helpers.h"
#include "core/options.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/image.h"
#include "graphics/lights.h"
#include "graphics/matstack.h"
#include "graphics/primitives.h"
#include "graphics/shadowmesh.h"
#include "graphics/sprite.h"
#include "world/gameflow.h"
#include "world/level.h"
#include "world/physics.h"

#include <cmath>
#include <vector>

namespace {

const D3DCOLOR kWhite = 0xFFFFFFFF;
// Below this detail there are no stencil effects, and ball shadows are plain squares.
const float kEffectsDetail = 0.3f;

enum EDrawKind { DRAW_BALL, DRAW_SPRING };

struct SDrawEntry {
    int kind;
    uint32_t index;
    float y;
};

// Balls and springs in one list, drawn from the back (larger y) to the front. It holds
// as many entries as the level has balls and springs (a level file sets those counts).
std::vector<SDrawEntry> gDrawList;

IDirect3DDevice8* Device() {
    return gD3DDevice;
}

void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (gD3DDevice)
        gD3DDevice->SetRenderState(state, value);
}

float Detail() {
    return gOptions.detail;
}

void DrawWallSides() {
    for (CWallMesh* mesh : gWallMeshes)
        if (mesh->built)
            mesh->sideMesh.Draw();
}

// The switches of this frame, which a change of the detail setting or the device can
// turn; the wall materials follow the stencil switch.
void SetFrameSwitches() {
    gStencilEffects = gStencilBits > 0 && Detail() >= kEffectsDetail ? 1 : 0;
    gShadowClamp = gStencilEffects ? 0 : 1;
    for (CWallMesh* mesh : gWallMeshes)
        if (mesh->built)
            mesh->ApplyMaterials(gBoardTexture);
}

// Depth (and stencil) cleared; the background picture, or black, behind the table.
void ClearFrame() {
    IDirect3DDevice8* device = Device();
    DWORD flags = D3DCLEAR_ZBUFFER;
    if (gStencilEffects)
        flags |= D3DCLEAR_STENCIL;
    if (gBackground) {
        device->Clear(0, nullptr, flags, 0, 1.0f, 0);
        gBackground->Draw(0, 0);
    } else {
        device->Clear(0, nullptr, flags | D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    }
}

// The board area is painted black (under the see-through board the reflection shows
// against it) and marked with stencil 1.
void MarkBoard() {
    SetDepthPass(2);
    Stencil_Set(D3DCMP_ALWAYS, 1, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE);
    gFloorMesh.InitMaterialEx(0x000000, 0.0f, 0.0f, nullptr, 1.0f);
    gFloorMesh.Draw();
    Stencil_Off();
    SetDepthPass(0);
}

// Walls and balls mirrored below the board, seen only where the board is marked. The
// mirror turns the triangles' winding, so culling turns with it.
void DrawReflection() {
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Stencil_Set(D3DCMP_EQUAL, 1, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
    MatStack_Push();
    MatStack_Scale(1.0f, 1.0f, -1.0f);
    Lights_Apply();
    DrawWallSides();
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    gMirrorPass = 1;
    Game_DrawObjects();
    gMirrorPass = 0;
    MatStack_Pop();
    Lights_Apply();
    Stencil_Off();
}

void SortDrawList() {
    // Exchange sort: entry i swaps with a later entry j only when j lies farther back.
    SDrawEntry* entries = gDrawList.data();
    const size_t count = gDrawList.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (entries[i].y < entries[j].y) {
                const SDrawEntry swap = entries[i];
                entries[i] = entries[j];
                entries[j] = swap;
            }
}

} // namespace

void Game_ReserveDrawList(uint32_t entries) {
    gDrawList.clear();
    gDrawList.reserve(entries);
}

void Game_Render() {
    if (!Device())
        return;
    Game_SetFrameStates();
    Game_SetFrameLight();
    Game_SetFrameCamera(); // pushes the untilted world
    SetFrameSwitches();
    ClearFrame();

    // Everything up to the finish numbers is drawn tilted with the board.
    SetDepthPass(0);
    MatStack_PushIdentity();
    MatStack_Mult(&gBoardMatrix);
    if (gStencilEffects) {
        MarkBoard();
        if (gOptions.mirror)
            DrawReflection();
    }
    Game_DrawScene();
    DrawWallSides();
    Game_DrawWallOutlines();
    Game_DrawObjects();
    Game_DrawFinishNumbers();
    MatStack_Pop();

    Game_DrawBoard();
    MatStack_Pop();

    Game_DrawHud();
    Sprite_SetColors(0xFFFFFFFF, 0xFF000000);
}

void Game_DrawScene() {
    if (!gStencilEffects) {
        SetDepthPass(1);
        gBoardMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gBoardTexture, 1.0f);
        gBoardMesh.Draw();
        SetDepthPass(2);
        Game_DrawShadows();
    } else {
        // The shadows only clear the board's stencil mark, so where two overlap the board
        // is darkened once.
        SetDepthPass(3);
        Stencil_Set(D3DCMP_EQUAL, 1, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO);
        Game_DrawShadows();
        Stencil_Off();
        // A see-through board lets the reflection show.
        const float alpha = gOptions.mirror ? 0.7f : 1.0f;
        SetDepthPass(1);
        Stencil_Set(D3DCMP_EQUAL, 1, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
        gBoardMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gBoardTexture, alpha);
        gBoardMesh.Draw();
        Stencil_Set(D3DCMP_EQUAL, 0, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
        gFloorMesh.InitMaterialEx(0x7F7F7F, 0.0f, 0.0f, gBoardTexture, alpha);
        gFloorMesh.Draw();
        Stencil_Off();
    }

    SetDepthPass(2);
    MatStack_Push();
    for (CHole* hole : gHoles)
        DrawFlatQuad(hole->center.x, hole->center.y, hole->center.z, hole->radius, gHoleTexture,
                     kWhite, gHeightOffset);
    for (CMagnet* magnet : gMagnets)
        Magnet_Draw(magnet);
    for (CFinish* finish : gFinishes)
        Finish_DrawCircle(finish);
    SetDepthPass(0);
    MatStack_Pop();
}

void Game_DrawShadows() {
    if (Detail() >= kEffectsDetail && gOptions.shadowQuality == 2) {
        for (CWallMesh* mesh : gWallMeshes) {
            if (!mesh->built)
                continue;
            mesh->UpdateShadow();
            mesh->floorShadowMesh.Draw();
        }
    }
    for (CBall* ball : gBalls)
        Game_DrawBallShadow(ball->pos.x, ball->pos.y, ball->pos.z, ball->radius);
}

void Game_DrawBallShadow(float x, float y, float z, float radius) {
    if (Detail() >= kEffectsDetail) {
        gShadowMesh.DrawShadowEllipse(x, y, z, radius);
        return;
    }
    // Without effects a soft square lies under the ball, with no specular whatever the
    // sprites were last given.
    SetDepthPass(0);
    SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    const D3DCOLOR spriteSpecular = gSpriteSpecular;
    gSpriteSpecular = 0xFF000000;
    DrawFlatQuad(x, y, 0.0f, radius * 1.3f, gBallShadowTexture, 0xFFFFFF00, gHeightOffset);
    gSpriteSpecular = spriteSpecular;
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

void Game_DrawWallOutlines() {
    // The editor's canvas while it draws its edit view, the game screen's own otherwise.
    CObjectCanvas* installed = LevelObjects_Canvas();
    if (!installed)
        LevelObjects_SetCanvas(GameScreen_OutlineCanvas());
    SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    for (CWall* wall : gWalls)
        wall->DrawOutline(0x5FFFFFFF, gWallHeight);
    SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    LevelObjects_SetCanvas(installed);
}

void Game_DrawObjects() {
    // The scene builder made room for the level; an editor that adds objects grows it.
    gDrawList.clear();
    for (uint32_t i = 0; i < gBalls.count; ++i)
        gDrawList.push_back(SDrawEntry{DRAW_BALL, i, gBalls[i]->pos.y});
    for (uint32_t i = 0; i < gMushrooms.count; ++i)
        gDrawList.push_back(SDrawEntry{DRAW_SPRING, i, gMushrooms[i]->center.y});
    SortDrawList();
    for (const SDrawEntry& entry : gDrawList) {
        if (entry.kind == DRAW_BALL)
            Ball_Draw(gBalls[entry.index]);
        else
            Mushroom_DrawTop(gMushrooms[entry.index]);
    }
}

void Game_DrawFinishNumbers() {
    SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (CFinish* finish : gFinishes)
        Finish_DrawNumber(finish);
    SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void Game_DrawBoard() {
    IDirect3DDevice8* device = Device();
    if (!device)
        return;
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    gRimMesh.Draw();
    if (gLevelOver) {
        // Three copies of the frame rise, grow and fade at different speeds.
        for (int i = 2; i >= 0; --i) {
            const float c =
                ClampF((gLevelTime - gFinalTime) * static_cast<float>(i + 1) / gFinishDelay * 0.3f,
                       0.0f, 1.0f);
            const float rest = 1.0f - c;
            const float v = 1.0f - rest * std::sqrt(rest);
            if (!(v < 1.0f))
                continue;
            MatStack_Push();
            MatStack_Scale(0.5f * v + 1.0f, 0.5f * v + 1.0f, 1.0f);
            MatStack_Translate(0.0f, 0.0f, 5.0f * v);
            gRimMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gHelperTexture, 1.0f - v);
            gRimMesh.Draw();
            MatStack_Pop();
        }
    }
    gRimMesh.InitMaterialEx(0xFFFFFF, 0.5f, 0.7f, gHelperTexture, 1.0f);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}
