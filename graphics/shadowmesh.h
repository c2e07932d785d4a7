// CMeshEx: a mesh with the ball-shadow ellipse. Its one triangle fan of gDiscSegments
// points is built once per level; each time a ball's shadow is drawn the points are
// rewritten to the ellipse that the ball, resting on the board, casts along the light.
#pragma once

#include "core/vec3.h"
#include "graphics/mesh.h"

class CMeshEx : public CMesh {
public:
    int built = 0;                    // 1 once BuildShadowFan has run
    Texture* shadowTexture = nullptr; // the texture of the shadow material (not owned)

    // The fan's points, one fan primitive over all of them, and the shadow material.
    void BuildShadowFan(Texture* boardTexture);
    // Fills the fan for a ball of radius r at (x, y) and draws it without depth test; z is
    // not used (the ball rests on the board). Nothing while the fan is not built.
    void DrawShadowEllipse(float x, float y, float z, float r);

private:
    // White with the board texture, or half-transparent black when the stencil confines
    // the shadow.
    void SetShadowMaterial();
};

// The ball shadows of the game screen.
extern CMeshEx gShadowMesh;

// The light direction in board coordinates that shadows are cast along: the game flow's
// gBoardLightDir, which the scene points this at. Null: the light falls straight down.
extern const Vec3* gShadowLightDir;
