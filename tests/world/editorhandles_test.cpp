// The objects' editor operations, checked against values worked out by hand from the
// grid and handle rules.
#include "world/editorsnap.h"
#include "world/level.h"
#include "world/levelobject.h"
#include "world/objectcanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const float kDegree = 0.017453292f;

Vec3 P(float x, float y, float z = 0.0f) {
    return Vec3{x, y, z};
}

// The editor's grid as it starts.
class EditorHandlesTest : public ::testing::Test {
protected:
    // The globals outlive a test, so each one starts from these values again: ArcAnglesAndSpan,
    // for one, clears gCursorSnap by dragging an angle. The angle step is 15 degrees in radians.
    void SetUp() override {
        snap = 1;
        gSnapStep = 0.25f;
        gSnapAngleStep = 0.2617994f;
        gCursorSnap = 1;
        gPickRadius = 0.2f;
    }
    // The canvas is a local of the test body and is already destroyed here, so the pointer must go
    // before another test draws.
    void TearDown() override { LevelObjects_SetCanvas(nullptr); }
};

// Records what the objects hand to the canvas; arcs are cut in a fixed count.
class RecordingCanvas : public CObjectCanvas {
public:
    int segments = 4;
    std::vector<Vec3> points;
    int closed = -1;
    int outlines = 0;
    int lines = 0;
    std::vector<std::string> handleNames;

    int ArcSegments(float, float) override { return segments; }
    // Drops the previous outline's points, so points holds the latest outline, while outlines and
    // lines go on counting until a test resets them.
    void BeginOutline() override {
        points.clear();
        ++outlines;
    }
    void OutlinePoint(float x, float y, float z, uint32_t) override {
        points.push_back(P(x, y, z));
    }
    void EndOutline(int isClosed) override { closed = isClosed; }
    void Line(Vec3, Vec3, uint32_t, uint32_t) override { ++lines; }
    void Handle(const CHandle& handle) override { handleNames.push_back(handle.name); }
};

// Selects the object, shows its handles and grabs the named one.
CHandle* Grab(CLevelObject& object, const char* name) {
    object.selected = object.showHandles = 1;
    // Brings the handle positions up to date with the object; ThickWallValidation reads
    // handleWidth.pos straight after the grab.
    object.UpdateHandles();
    for (CHandle* handle : object.handles)
        if (std::string(handle->name) == name) {
            // Set directly, without PickHandle, so neither the pick radius nor a nearer handle
            // affects which one the next DragHandle moves.
            object.activeHandle = handle;
            return handle;
        }
    return nullptr;
}

TEST_F(EditorHandlesTest, SnapTable) {
    struct Row {
        const char* name;
        int on;
        float value;
        float expected;
    } rows[] = {
        {"below a half goes down", 1, 0.37f, 0.25f},
        {"above a half goes up", 1, 0.38f, 0.5f},
        {"a negative half goes away from zero", 1, -0.375f, -0.5f},
        {"a positive half goes away from zero", 1, 0.125f, 0.25f},
        {"zero stays", 1, 0.0f, 0.0f},
        {"off passes unchanged", 0, 0.37f, 0.37f},
    };
    for (const Row& row : rows) {
        snap = row.on;
        float v = row.value;
        Editor_SnapPos(&v);
        EXPECT_FLOAT_EQ(v, row.expected) << row.name;
    }
    snap = 1;
    // Half of the 0.2617994 step is about 0.1309, so 0.14 goes up to one step and 0.13 down to
    // zero.
    float a = 0.14f;
    Editor_SnapAngle(&a);
    EXPECT_FLOAT_EQ(a, 0.2617994f);
    a = 0.13f;
    Editor_SnapAngle(&a);
    EXPECT_EQ(a, 0.0f);
    Vec3 p = P(0.37f, -0.38f, 0.1f);
    Editor_SnapVec3(&p);
    EXPECT_FLOAT_EQ(p.x, 0.25f);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

// The limits have the last word over the snap: the lower ones, 0.1 and the ball's 0.15, are
// themselves off the 0.25 grid. The ball also stops at 1 where the others reach 10.
TEST_F(EditorHandlesTest, RadiusHandleIsClampedPerKind) {
    struct Row {
        const char* name;
        std::unique_ptr<CLevelObject> object;
        float far, near; // radius after dragging 20 and 0.02 from the centre
    };
    Row rows[] = {
        {"circle", std::make_unique<CCircle>(P(0, 0), 1.0f), 10.0f, 0.1f},
        {"finish", std::make_unique<CFinish>(P(0, 0), 1.0f, 1), 10.0f, 0.1f},
        {"hole", std::make_unique<CHole>(P(0, 0), 1.0f, 2.5f), 10.0f, 0.1f},
        {"mushroom", std::make_unique<CMushroom>(P(0, 0), 1.0f, 1.0f), 10.0f, 0.1f},
        {"ball", std::make_unique<CBall>(P(0, 0), 0.5f, 1.0f, 0.0f), 1.0f, 0.15f},
        {"arc", std::make_unique<CArc>(P(0, 0), 1.0f, 0.0f, 1.0f), 10.0f, 0.1f},
    };
    auto radiusOf = [](CLevelObject* object) {
        switch (object->GetType()) {
        case OBJ_CIRCLE:
            return static_cast<CCircle*>(object)->radius;
        case OBJ_FINISH:
            return static_cast<CFinish*>(object)->radius;
        case OBJ_HOLE:
            return static_cast<CHole*>(object)->radius;
        case OBJ_MUSHROOM:
            return static_cast<CMushroom*>(object)->radius;
        case OBJ_BALL:
            return static_cast<CBall*>(object)->radius;
        // Whatever has no case is read as a CArc, so a row of a new kind needs its own case or the
        // cast is wrong.
        default:
            return static_cast<CArc*>(object)->radius;
        }
    };
    for (Row& row : rows) {
        ASSERT_TRUE(Grab(*row.object, "radius")) << row.name;
        row.object->DragHandle(P(20.0f, 0.0f));
        EXPECT_FLOAT_EQ(radiusOf(row.object.get()), row.far) << row.name;
        row.object->DragHandle(P(0.02f, 0.0f));
        EXPECT_FLOAT_EQ(radiusOf(row.object.get()), row.near) << row.name;
    }
}

// The strength is the handle's x offset from the centre, snapped, with its size held within 1 to 3
// and its sign kept: -0.4 becomes -1, and 1.3 is 5.2 steps, so 1.25. Offset 0 counts as positive.
TEST_F(EditorHandlesTest, MagnetStrengthHandle) {
    struct Row {
        const char* name;
        float x;
        float expected;
    } rows[] = {
        {"0.4 to the left repels at full", -0.4f, -1.0f},
        {"5 to the right stops at 3", 5.0f, 3.0f},
        {"on the centre's x attracts", 0.0f, 1.0f},
        {"1.3 snaps to 1.25", 1.3f, 1.25f},
        {"-9 stops at -3", -9.0f, -3.0f},
    };
    for (const Row& row : rows) {
        CMagnet magnet(P(2, 1), 1.0f);
        ASSERT_TRUE(Grab(magnet, "strength"));
        magnet.DragHandle(P(2.0f + row.x, 1.3f));
        EXPECT_FLOAT_EQ(magnet.strength, row.expected) << row.name;
        EXPECT_TRUE(std::isfinite(magnet.strength)) << row.name;
    }
}

TEST_F(EditorHandlesTest, PickTakesTheNearestHandleFirstOnATie) {
    CLine line(P(0, 0), P(0.2f, 0));
    line.showHandles = 1;
    // (0.1, 0) is 0.1 from both ends: the first in the list wins.
    EXPECT_EQ(line.PickHandle(P(0.1f, 0)), 1);
    EXPECT_EQ(line.activeHandle, &line.handlePos1);
    EXPECT_EQ(line.handlePos1.selected, 1);
    // Both ends are in reach, 0.15 and 0.05 away; the nearer one wins over the earlier one and
    // replaces the active handle.
    EXPECT_EQ(line.PickHandle(P(0.15f, 0)), 1);
    EXPECT_EQ(line.activeHandle, &line.handlePos2);
    // Exactly the pick radius away is not near enough.
    EXPECT_EQ(line.PickHandle(P(0.4f, 0)), 0);
    // A miss also clears the handle picked before, so a later drag has nothing stale to move.
    EXPECT_EQ(line.activeHandle, nullptr);
    // Hidden handles cannot be picked.
    line.showHandles = 0;
    EXPECT_EQ(line.PickHandle(P(0, 0)), 0);
}

// The span runs counterclockwise from start to end and wraps at 360 degrees: from 350 to 10 it is
// -340 + 360 = 20, and from 40 to 10 it is 330.
TEST_F(EditorHandlesTest, ArcAnglesAndSpan) {
    snap = 0; // 350 and 10 degrees are off the 15 degree grid
    CArc arc(P(0, 0), 2.0f, 350.0f * kDegree, 10.0f * kDegree);
    ASSERT_TRUE(Grab(arc, "ang2"));
    arc.DragHandle(P(2.0f * std::cos(10.0f * kDegree), 2.0f * std::sin(10.0f * kDegree)));
    EXPECT_NEAR(arc.span, 20.0f * kDegree, 1e-5f);
    EXPECT_EQ(gCursorSnap, 0); // an angle drag shows the cursor unsnapped
    // An angle handle dropped on the centre changes nothing.
    float before = arc.endAngle;
    arc.DragHandle(P(0, 0));
    EXPECT_EQ(arc.endAngle, before);
    // Start dragged past the end: the span goes the long way round.
    ASSERT_TRUE(Grab(arc, "ang1"));
    arc.DragHandle(P(2.0f * std::cos(40.0f * kDegree), 2.0f * std::sin(40.0f * kDegree)));
    EXPECT_NEAR(arc.span, 330.0f * kDegree, 1e-5f);
    // On the grid: 50 degrees snaps to 45.
    snap = 1;
    arc.DragHandle(P(2.0f * std::cos(50.0f * kDegree), 2.0f * std::sin(50.0f * kDegree)));
    EXPECT_NEAR(arc.startAngle, 45.0f * kDegree, 1e-5f);
}

TEST_F(EditorHandlesTest, ThickWallValidation) {
    CLineEx wall(P(0, 0), P(2, 0), 0.5f);
    ASSERT_TRUE(Grab(wall, "pos2"));
    // The limit of 10 acts on the coordinate, not on the wall's length: y still gets its own snap
    // to 0.25, which leaves the wall slightly longer than 10.
    wall.DragHandle(P(20.0f, 0.37f));
    EXPECT_FLOAT_EQ(wall.pos2.x, 10.0f);
    EXPECT_FLOAT_EQ(wall.pos2.y, 0.25f);
    // The width is twice the handle's distance across the wall.
    CLineEx flat(P(-1, 0), P(1, 0), 0.5f);
    ASSERT_TRUE(Grab(flat, "width"));
    EXPECT_FLOAT_EQ(flat.handleWidth.pos.y, 0.25f);
    // The doubled distance is what snaps: 2 * 0.6 = 1.2 is 4.8 steps, so 1.25. Snapping 0.6 first
    // would give 1.0. Which side of the wall the handle is on does not matter.
    flat.DragHandle(P(0.3f, -0.6f));
    EXPECT_FLOAT_EQ(flat.width, 1.25f);
    flat.DragHandle(P(0.0f, 9.0f));
    EXPECT_FLOAT_EQ(flat.width, 3.0f);
    // Width 0 is raised to 0.05, which is off the grid, so the limit must follow the snap.
    flat.DragHandle(P(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(flat.width, 0.05f);
}

// Places an object by a list of (point, click) steps and returns the last result.
int Place(CLevelObject& object, std::initializer_list<std::pair<Vec3, int>> steps) {
    int result = 1;
    for (const auto& step : steps)
        result = object.EditorPlace(step.first, step.second);
    return result;
}

// EditorPlace returns 1 while the object needs more clicks and 0 once it is finished. A step with
// click 0 previews the value at the cursor without moving on to the next stage.
TEST_F(EditorHandlesTest, PlacementPerKind) {
    {
        CLine line(P(0, 0), P(0, 0));
        EXPECT_EQ(line.EditorPlace(P(0.37f, 1.1f), 1), 1);
        EXPECT_EQ(line.EditorPlace(P(2.1f, 1.1f), 0), 1); // the rubber band
        EXPECT_FLOAT_EQ(line.pos2.x, 2.0f);
        EXPECT_EQ(line.EditorPlace(P(3.1f, 1.1f), 1), 0);
        EXPECT_FLOAT_EQ(line.pos1.x, 0.25f);
        EXPECT_FLOAT_EQ(line.pos2.x, 3.0f);
        EXPECT_EQ(line.placeStep, 0);
    }
    {
        CLineEx wall(P(0, 0), P(0, 0), 0.0f);
        EXPECT_EQ(Place(wall, {{P(-1, 0), 1}, {P(1, 0), 1}}), 1);
        EXPECT_EQ(wall.placeStep, 2);
        // The third click sets the width from the distance across the wall: 2 * 0.26 = 0.52 is
        // 2.08 steps, so 0.5.
        EXPECT_EQ(wall.EditorPlace(P(0, 0.26f), 1), 0);
        EXPECT_FLOAT_EQ(wall.width, 0.5f);
    }
    {
        CArc arc(P(0, 0), 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Place(arc, {{P(1, 1), 1}, {P(3, 1), 0}}), 1);
        EXPECT_FLOAT_EQ(arc.radius, 2.0f);
        EXPECT_FLOAT_EQ(arc.span, 1.0471976f); // a sixth of a circle until the end is set
        // The click at (3, 1) fixes the radius and the start angle 0; (1, 3) is straight above the
        // centre, so the end is at 90 degrees.
        EXPECT_EQ(Place(arc, {{P(3, 1), 1}, {P(1, 3), 1}}), 0);
        EXPECT_NEAR(arc.startAngle, 0.0f, 1e-6f);
        EXPECT_NEAR(arc.span, 90.0f * kDegree, 1e-5f);
    }
    {
        CArcEx arc(P(0, 0), 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Place(arc, {{P(0, 0), 1}, {P(2, 0), 1}}), 1);
        EXPECT_FLOAT_EQ(arc.span, 0.1f);
        EXPECT_EQ(Place(arc, {{P(0, 2), 1}}), 1); // a fourth step sets the width
        // The width is twice the distance from the arc's radius: 2 * (2.4 - 2) = 0.8 is 3.2 steps,
        // so 0.75.
        EXPECT_EQ(arc.EditorPlace(P(0, 2.4f), 1), 0);
        EXPECT_FLOAT_EQ(arc.width, 0.75f);
    }
    {
        CFinish finish(P(0, 0), 0.0f, 1);
        EXPECT_EQ(finish.EditorPlace(P(1, 1), 1), 1);
        EXPECT_FLOAT_EQ(finish.radius, 0.1f);
        EXPECT_EQ(finish.EditorPlace(P(1, 2.5f), 1), 0);
        EXPECT_FLOAT_EQ(finish.radius, 1.5f);
    }
    {
        CMagnet magnet(P(0, 0), 0.0f);
        EXPECT_EQ(Place(magnet, {{P(1, 1), 1}, {P(-1, 1), 1}}), 0);
        EXPECT_FLOAT_EQ(magnet.strength, -2.0f);
    }
    {
        CWind wind(P(0, 0), 0.0f, 1.0f);
        EXPECT_EQ(wind.EditorPlace(P(1, 1), 1), 0); // winds are not drawn with the mouse
    }
}

// The centre's 1.1 snaps to 1.0; the second click is 0.6 from there, 2.4 steps, so the radius is
// 0.5. The mass is 0.5 * 1 * 3 + 1.5 = 3.
TEST_F(EditorHandlesTest, APlacedBallWeighsWhatTheLoaderGives) {
    CBall ball(P(0, 0), 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Place(ball, {{P(1.1f, 2.0f), 1}, {P(1.6f, 2.0f), 1}}), 0);
    EXPECT_FLOAT_EQ(ball.radius, 0.5f);
    EXPECT_FLOAT_EQ(ball.mass, 3.0f);
    CBall loaded(P(1.0f, 2.0f), 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(ball.mass, loaded.mass);
    EXPECT_EQ(ball.start.x, 1.0f);
    EXPECT_EQ(ball.start.z, loaded.start.z);
}

TEST_F(EditorHandlesTest, MovedAndScaledBallsKeepTheirStart) {
    CBall ball(P(1, 1), 0.5f, 2.0f, 0.0f);
    ball.selected = 1;
    // start must move along with pos: Reset puts the ball back at start, so a start left behind
    // would undo the edit.
    ball.Translate(P(1.0f, -0.5f));
    EXPECT_EQ(ball.start.x, 2.0f);
    EXPECT_EQ(ball.start.y, 0.5f);
    // Halving about (0, 0.5) takes x from 2 to 1 and leaves y, which is level with the centre. The
    // mass is worked out anew from the new radius, and z drops to that radius.
    ball.Scale(P(0, 0.5f), 0.5f);
    EXPECT_EQ(ball.pos.x, 1.0f);
    EXPECT_EQ(ball.start.x, 1.0f);
    EXPECT_EQ(ball.radius, 0.25f);
    EXPECT_EQ(ball.mass, 0.25f * 2.0f * 3.0f + 1.5f);
    EXPECT_EQ(ball.pos.z, 0.25f);
    ASSERT_TRUE(Grab(ball, "center"));
    ball.DragHandle(P(-2.1f, 3.9f));
    EXPECT_FLOAT_EQ(ball.start.x, -2.0f);
    EXPECT_FLOAT_EQ(ball.start.y, 4.0f);
    ball.Reset();
    EXPECT_FLOAT_EQ(ball.pos.x, -2.0f);
    // Objects that are not selected stay where they are.
    CCircle pillar(P(0, 0), 1.0f);
    pillar.Translate(P(1, 1));
    pillar.Scale(P(0, 0), 2.0f);
    EXPECT_EQ(pillar.center.x, 0.0f);
    EXPECT_EQ(pillar.radius, 1.0f);
}

TEST_F(EditorHandlesTest, ScaleAboutACentre) {
    CLineEx wall(P(1, 0), P(3, 0), 0.4f);
    wall.selected = 1;
    // The centre is pos1 itself, which stays put; pos2 goes to 1 + 2 * 2 = 5. The width of 0.8
    // shows that scaling does not snap.
    wall.Scale(P(1, 0), 2.0f);
    EXPECT_EQ(wall.pos1.x, 1.0f);
    EXPECT_EQ(wall.pos2.x, 5.0f);
    EXPECT_EQ(wall.width, 0.8f);
    CArcEx arc(P(2, 2), 1.0f, 0.0f, 1.0f, 0.5f);
    arc.selected = 1;
    arc.Scale(P(0, 0), 0.5f);
    EXPECT_EQ(arc.center.x, 1.0f);
    EXPECT_EQ(arc.radius, 0.5f);
    EXPECT_EQ(arc.width, 0.25f);
    CHole hole(P(0, 0), 0.5f, 2.5f);
    hole.selected = 1;
    hole.Scale(P(0, 0), 2.0f);
    EXPECT_EQ(hole.bowlRadius, 2.5f); // the bowl follows the radius
}

TEST_F(EditorHandlesTest, WindHandles) {
    CWind wind(P(0, 0), 0.0f, 2.0f);
    ASSERT_TRUE(Grab(wind, "direction"));
    EXPECT_FLOAT_EQ(wind.handleDirection.pos.x, 2.0f);
    // One drag sets both values: the distance gives the reach, 3, the direction gives the angle,
    // pi / 2, and dir follows the angle.
    wind.DragHandle(P(0.0f, 3.0f));
    EXPECT_FLOAT_EQ(wind.reach, 3.0f);
    EXPECT_FLOAT_EQ(wind.angle, 1.5707964f);
    EXPECT_FLOAT_EQ(wind.dir.y, 1.0f);
    wind.DragHandle(P(0.0f, 0.0f)); // on the centre: nothing changes
    EXPECT_FLOAT_EQ(wind.reach, 3.0f);
    ASSERT_TRUE(Grab(wind, "center"));
    wind.DragHandle(P(0.33f, 0.1f)); // the centre is not snapped
    EXPECT_EQ(wind.center.x, 0.33f);
}

TEST_F(EditorHandlesTest, OutlinePointCounts) {
    RecordingCanvas canvas;
    LevelObjects_SetCanvas(&canvas);
    struct Row {
        const char* name;
        std::unique_ptr<CLevelObject> object;
        size_t points;
        int closed;
        int lines;
    };
    // The canvas cuts every arc in 4: n = m = 4.
    Row rows[] = {
        {"line: two points, open", std::make_unique<CLine>(P(0, 0), P(1, 0)), 2, 0, 0},
        {"lineex: two half circles of n + 1", std::make_unique<CLineEx>(P(0, 0), P(1, 0), 0.5f), 10,
         1, 0},
        {"arc: n + 1, open", std::make_unique<CArc>(P(0, 0), 1.0f, 0.0f, 1.0f), 5, 0, 0},
        {"arcex: 2n + 2m, closed", std::make_unique<CArcEx>(P(0, 0), 1.0f, 0.0f, 1.0f, 0.5f), 16, 1,
         0},
        {"circle: n, closed", std::make_unique<CCircle>(P(0, 0), 1.0f), 4, 1, 0},
        {"hole: n + 2 lines", std::make_unique<CHole>(P(0, 0), 1.0f, 2.5f), 0, -1, 6},
        {"finish: 16 lines", std::make_unique<CFinish>(P(0, 0), 1.0f, 1), 0, -1, 16},
        {"mushroom: 16 lines", std::make_unique<CMushroom>(P(0, 0), 1.0f, 1.0f), 0, -1, 16},
        {"magnet: 16 lines", std::make_unique<CMagnet>(P(0, 0), -2.0f), 0, -1, 16},
        {"ball: nothing", std::make_unique<CBall>(P(0, 0), 0.3f, 1.0f, 0.0f), 0, -1, 0},
        {"wind: nothing", std::make_unique<CWind>(P(0, 0), 0.0f, 1.0f), 0, -1, 0},
    };
    for (Row& row : rows) {
        // Objects that draw lines or nothing begin no outline, so the previous row's points would
        // still be here.
        canvas.points.clear();
        canvas.closed = -1;
        canvas.lines = 0;
        row.object->DrawOutline(0xFFFF0000u, 0.6f);
        EXPECT_EQ(canvas.points.size(), row.points) << row.name;
        EXPECT_EQ(canvas.closed, row.closed) << row.name;
        EXPECT_EQ(canvas.lines, row.lines) << row.name;
        // The object keeps the outline's colour with a quarter of its alpha, 0xFF down to 0x3F; a
        // hole's colour stays 0.
        EXPECT_EQ(row.object->colour, row.object->GetType() == OBJ_HOLE ? 0u : 0x3FFF0000u)
            << row.name;
    }
}

TEST_F(EditorHandlesTest, OutlineGeometry) {
    RecordingCanvas canvas;
    LevelObjects_SetCanvas(&canvas);
    // A capsule along x of width 1: the far cap starts on the right of pos2, the near cap
    // on the left of pos1; walls are lifted by z.
    CLineEx wall(P(0, 0), P(2, 0), 1.0f);
    wall.DrawOutline(0xFFFFFFFFu, 0.6f);
    ASSERT_EQ(canvas.points.size(), 10u);
    // Each cap has 5 points, 45 degrees apart: 0 to 4 go round pos2 with the tip at 2, and 5 to 9
    // round pos1 with the tip at 7.
    EXPECT_NEAR(canvas.points[0].x, 2.0f, 1e-6f);
    EXPECT_NEAR(canvas.points[0].y, -0.5f, 1e-6f);
    EXPECT_NEAR(canvas.points[2].x, 2.5f, 1e-6f);
    EXPECT_NEAR(canvas.points[5].y, 0.5f, 1e-6f);
    EXPECT_NEAR(canvas.points[7].x, -0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(canvas.points[0].z, 0.6f);
    // The thick arc runs outer edge, end cap, inner edge backwards, start cap.
    CArcEx arc(P(0, 0), 2.0f, 0.0f, 1.5707964f, 1.0f);
    arc.DrawOutline(0xFFFFFFFFu, 0.0f);
    ASSERT_EQ(canvas.points.size(), 16u);
    // The edges lie half the width from the radius, at 2.5 and 1.5. Each of the four pieces gives
    // 4 points and leaves its last to the next piece, so they start at 0, 4, 8 and 12.
    EXPECT_NEAR(canvas.points[0].x, 2.5f, 1e-5f);
    EXPECT_NEAR(canvas.points[4].y, 2.5f, 1e-5f);  // end cap starts at the outer end
    EXPECT_NEAR(canvas.points[8].y, 1.5f, 1e-5f);  // inner edge starts at the end
    EXPECT_NEAR(canvas.points[12].x, 1.5f, 1e-5f); // start cap starts at the inner start
}

TEST_F(EditorHandlesTest, HandlesAreDrawnOnlyWhenShown) {
    RecordingCanvas canvas;
    LevelObjects_SetCanvas(&canvas);
    CArcEx arc(P(0, 0), 1.0f, 0.0f, 1.0f, 0.5f);
    arc.DrawHandles();
    EXPECT_TRUE(canvas.handleNames.empty());
    arc.showHandles = 1;
    arc.DrawHandles();
    EXPECT_EQ(canvas.handleNames,
              (std::vector<std::string>{"center", "radius", "ang1", "ang2", "width"}));
    // The count covers both DrawHandles calls, so the hidden one must not have drawn guide lines
    // either.
    EXPECT_EQ(canvas.lines, 3); // the arc's guide lines
    // A scale handle's icon points at the centre.
    CCircle pillar(P(0, 0), 1.0f);
    pillar.UpdateHandles();
    // The handle lies to the right of the centre, so the way back is pi or -pi; fabs accepts both.
    EXPECT_NEAR(std::fabs(pillar.handleRadius.angle), 3.1415927f, 1e-6f);
    EXPECT_EQ(pillar.handleRadius.isScale, 1);
}

} // namespace
