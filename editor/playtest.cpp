#include "editor/playtest.h"

#include "core/d3dapp.h"
#include "core/options.h"
#include "editor/editorstate.h"
#include "gamescreen/gameresources.h"
#include "gamescreen/scene.h"
#include "graphics/image.h"
#include "world/gameflow.h"

int gEditorTableBuilt = 0;

void Editor_BuildTableMesh() {
    // Built anew from whatever the editor changed; meshes built before never stack.
    Level_ReleaseSceneMeshes();
    Scene_SetDetail(gOptions.detail);
    Level_BuildSceneMeshes();
    gEditorTableBuilt = 1;
}

void Editor_ReleaseRenderBuffers() {
    if (!gEditorTableBuilt)
        return;
    Level_ReleaseSceneMeshes();
    gEditorTableBuilt = 0;
}

void Editor_ReloadLevelTextures() {
    if (gD3DDevice)
        Level_LoadTextures();
}

void Editor_SetState(int state) {
    if (state == editorState)
        return;
    if (editorState == EDITOR_PLAYTESTING) {
        if (gBackground)
            gBackground->InvalidateDeviceObjects();
        Editor_ReleaseRenderBuffers();
    }
    editorState = state;
    World_Reset();
    if (state == EDITOR_PLAYTESTING) {
        if (gBackground)
            gBackground->RestoreDeviceObjects();
        Editor_BuildTableMesh();
        Game_Resume();
    }
}
