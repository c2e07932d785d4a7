// The level objects: the eleven kinds a level is built from, their fields and derived
// values, and the closest-point geometry the physics asks of the walls.
//
// The board spans -5..5 in x and y with z up; its surface is z = 0. Every kind derives
// from CLevelObject (what the level editor needs: selection, colour, handles); the five
// wall kinds share CWall. Objects are owned by the object lists of the running level
// (world/level.h). Drawing and the editor's handle work are not done here: the slots
// for them are left for the scene and the editor to fill (see each slot).
#pragma once

#include "core/array.h"
#include "core/vec3.h"
#include "platform/d3d8/d3d8types.h"
#include "world/wallbounds.h"

#include <cstdint>

// Kind ids, as GetType returns them.
enum ELevelObjectKind {
    OBJ_LINE = 0,
    OBJ_LINEEX = 1,
    OBJ_ARC = 2,
    OBJ_ARCEX = 3,
    OBJ_CIRCLE = 4,
    OBJ_FINISH = 5,
    OBJ_BALL = 6,
    OBJ_MUSHROOM = 7,
    OBJ_MAGNET = 8,
    OBJ_HOLE = 9,
    OBJ_WIND = 10,
};

// Ball states.
enum EBallState {
    BALL_IN_PLAY = 0,
    BALL_GONE = 1,
    BALL_LOST = 2,
    BALL_CAPTURED = 3,
};

// An editor control point inside a level object.
struct CHandle {
    Vec3 pos;
    int isScale;  // 0 move handle, 1 scale handle
    float angle;  // rotation of the scale icon
    int selected; // picked
    char name[16];

    // Copies the label with a limit of 15 characters.
    void SetName(const char* label);
    // Through the editor's object canvas (world/objectcanvas.h); nothing without one.
    void Draw() const;
};

class CLevelObject {
public:
    int selected = 0;
    int hovered = 0;
    uint32_t colour = 0; // last outline colour, top two bits cleared
    int showHandles = 0;
    CHandle* activeHandle = nullptr;
    CPtrArray<CHandle> handles{16};
    int placeStep = 0;

    CLevelObject() = default;
    // Lists hold walls of several kinds, so deletion goes through the object.
    virtual ~CLevelObject() = default;
    CLevelObject(const CLevelObject&) = delete;
    CLevelObject& operator=(const CLevelObject&) = delete;

    virtual int GetType() = 0;
    // Editor slots (world/editorhandles.cpp). The geometry is done here; what is drawn
    // goes through the object canvas the editor installs (world/objectcanvas.h). The
    // bases: the handles drawn as they stand, the nearest handle picked, a drag moves
    // only the handle, no placement step.
    virtual void DrawHandles();
    virtual int PickHandle(Vec3 p);
    virtual void DragHandle(Vec3 p);
    virtual void Translate(Vec3) {}
    virtual void Scale(Vec3, float) {}
    // Distance from p to the object's outline, for picking in the editor.
    virtual float DistanceTo(Vec3) { return 100.0f; }
    // Stores the colour (top two bits cleared); the kinds draw their outline after it.
    virtual void DrawOutline(uint32_t outlineColour, float z);
    // One step of creating the object with the mouse: 1 while more steps follow, 0 (and
    // placeStep back to 0) when the object is complete.
    virtual int EditorPlace(Vec3, int) { return 0; }
    // Fills `handles` with the kind's handles at their current places.
    virtual void UpdateHandles() {}
};

class CWall : public CLevelObject {
public:
    // Writes the wall point nearest to p (its z set to p.z) and returns its distance to
    // p. The ball radius matters only to the arc kinds.
    virtual float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) = 0;
    virtual float UnusedSlot() { return 0.0f; }
    // The scene builder fills this: it creates the wall's render mesh.
    virtual void BuildMesh() {}
    virtual int GetWallKind() { return GetType(); }
    // The box round every point ClosestPoint can return (world/wallbounds.h), from the
    // wall's shape as it stands. The base box is unbounded: a wall without its own is
    // always tested.
    virtual SWallBounds ContactBounds() const { return WallBounds_Everywhere(); }

    float DistanceTo(Vec3 p) override;

    // Set by the loader on the four walls round the board (and kept by copies): the
    // level text never holds them, so the writer leaves them out.
    int border = 0;
};

class CLine : public CWall {
public:
    Vec3 pos1, pos2;
    CHandle handlePos1, handlePos2;

    CLine(const Vec3& from, const Vec3& to);
    int GetType() override { return OBJ_LINE; }
    float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) override;
    SWallBounds ContactBounds() const override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CLineEx : public CWall {
public:
    Vec3 pos1, pos2;
    float width;
    CHandle handlePos1, handlePos2, handleWidth;
    Vec3 mid;    // midpoint
    Vec3 normal; // unit left normal of the segment

    CLineEx(const Vec3& from, const Vec3& to, float wallWidth);
    int GetType() override { return OBJ_LINEEX; }
    float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) override;
    SWallBounds ContactBounds() const override;
    void UpdateDerived();
    // Snaps both points and the width, keeps the width in 0.05..3 and the points'
    // x and y in -10..10.
    void Validate();
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CArc : public CWall {
public:
    Vec3 center;
    float radius;
    float startAngle, endAngle, span; // counter-clockwise from startAngle over span
    CHandle handleCenter, handleRadius, handleAngle1, handleAngle2;
    Vec3 midDir; // unit direction of the middle of the arc

    CArc(const Vec3& arcCenter, float arcRadius, float start, float arcSpan);
    int GetType() override { return OBJ_ARC; }
    float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) override;
    SWallBounds ContactBounds() const override;
    // The polar point of radius r at angle a about the centre.
    Vec3 PolarPoint(float r, float a) const;
    // The polar angle a clamped onto the arc's angular range.
    float ClampAngle(float a) const;
    void UpdateDerived();
    // span from the two angles, counter-clockwise from the start: 0 .. 2 pi.
    void UpdateSpan();
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawHandles() override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CArcEx : public CArc {
public:
    float width;
    CHandle handleWidth;
    Vec3 quarterPoint; // on the centre line at a quarter of the span
    Vec3 quarterDir;

    CArcEx(const Vec3& arcCenter, float arcRadius, float start, float arcSpan, float wallWidth);
    int GetType() override { return OBJ_ARCEX; }
    float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) override;
    SWallBounds ContactBounds() const override;
    void UpdateDerived();
    void DragHandle(Vec3 p) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CCircle : public CWall {
public:
    Vec3 center;
    float radius;
    CHandle handleCenter, handleRadius;

    CCircle(const Vec3& circleCenter, float circleRadius);
    int GetType() override { return OBJ_CIRCLE; }
    float ClosestPoint(Vec3 p, float ballRadius, Vec3* out) override;
    SWallBounds ContactBounds() const override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CFinish : public CLevelObject {
public:
    Vec3 center;
    float radius;
    int ballsIn = 0;
    int ballsRequired;
    float lastChangeTime = 0.0f;
    int finishKind = 0; // every finish a level creates counts balls without capturing
    int open = 1;
    CHandle handleCenter, handleRadius;

    CFinish(const Vec3& finishCenter, float finishRadius, int required);
    int GetType() override { return OBJ_FINISH; }
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CBall : public CLevelObject {
public:
    D3DMATRIX orientation; // rolling orientation, for drawing only
    Vec3 start;            // where a reset puts the ball
    Vec3 pos;
    float radius;
    Vec3 vel;
    float mass;
    float density;
    float magnetism;
    Vec3 force;   // magnet force of the current tick
    Vec3 prevPos; // position at the end of the previous tick
    Vec3 effVel;  // displacement of the last tick / tick length (impact sounds only)
    int state = BALL_IN_PLAY;
    float stateTime = 0.0f;
    int inFinish = 0;
    CFinish* finish = nullptr;
    CHandle handleCenter, handleRadius;

    CBall(const Vec3& position, float ballRadius, float ballDensity, float ballMagnetism);
    int GetType() override { return OBJ_BALL; }
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
    // An edit moves the start with the ball, and the mass follows the radius as the
    // loader computes it, so a play-test plays what the saved file will.
    void SetEditedPosition(float x, float y);
    void SetEditedRadius(float r);

    void Reset();
    // One integration step, walls included (world/physics.cpp).
    void Update(float dt);
    void CollideWalls();
    void CollideBall(CBall* other);
    static void Roll(CBall* ball, float dt);
};

class CMushroom : public CLevelObject {
public:
    Vec3 center;
    float radius;
    float strength;
    float lastHitTime = 0.0f;
    CHandle handleCenter, handleRadius;
    // The spring's post mesh is made and owned by the scene builder.

    CMushroom(const Vec3& springCenter, float springRadius, float springStrength);
    int GetType() override { return OBJ_MUSHROOM; }
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CMagnet : public CLevelObject {
public:
    Vec3 center;
    float strength; // > 0 attracts, < 0 repels; the magnitude also sets the reach
    CHandle handleCenter, handleStrength;

    CMagnet(const Vec3& magnetCenter, float magnetStrength);
    int GetType() override { return OBJ_MAGNET; }
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
};

class CHole : public CLevelObject {
public:
    Vec3 center;
    Vec3 bowlCenter; // centre of the bowl sphere, above the hole centre
    float radius;
    float bowlRadius; // bowlFactor x radius
    float bowlFactor; // 2..10
    CHandle handleCenter, handleRadius;
    // The hole's disc mesh is made and owned by the scene builder.

    CHole(const Vec3& holeCenter, float holeRadius, float factor);
    int GetType() override { return OBJ_HOLE; }
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void DrawOutline(uint32_t outlineColour, float z) override;
    int EditorPlace(Vec3 p, int click) override;
    void UpdateHandles() override;
    // The bowl passes through the rim circle: its centre lies sqrt(R^2 - r^2) above.
    void UpdateBowl();
};

class CWind : public CLevelObject {
public:
    Vec3 center;
    Vec3 dir; // (cos angle, sin angle, 0)
    float angle;
    float reach; // length of the wind strip
    CHandle handleCenter, handleDirection;

    CWind(const Vec3& windCenter, float windAngle, float windReach);
    int GetType() override { return OBJ_WIND; }
    // The distance to the strip's centre line, from the centre to the direction handle:
    // a wind has no outline to pick it by.
    float DistanceTo(Vec3 p) override;
    void DragHandle(Vec3 p) override;
    void Translate(Vec3 d) override;
    void Scale(Vec3 c, float f) override;
    void UpdateHandles() override;
    // 1 and the push when a ball at p of radius R lies in the wind strip, else 0.
    int Push(const Vec3& p, Vec3* push, float ballRadius) const;
};

// Planar polar coordinates of p about a centre (z ignored): returns the angle and
// stores the length.
float Object_ToPolar(const Vec3* p, const Vec3* center, float* length);
