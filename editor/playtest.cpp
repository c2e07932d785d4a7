#include "editor/playtest.h"

#include "core/d3dapp.h"
#include "core/options.h"
#include "gamescreen/scene.h"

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
