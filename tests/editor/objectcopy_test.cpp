// Copies of every kind: equal values, nothing shared with the source.
#include "editortestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Clones level objects with Editor_CloneObject and checks that each clone has equal values and
// handles of its own. The first test runs a table of ten kinds through selection, handle building,
// cloning, editing and the release of the source, because a handle pointer taken over as it stands
// would still point into the source. The second compares the fields of a ball, an arc, a hole and
// a magnet with what was set. The caller owns a returned clone, so both tests hold it in a
// unique_ptr.
Vec3 P(float x, float y) {
    return Vec3{x, y, 0.0f};
}

// 1 when the pointer lies inside the object.
bool Inside(const void* pointer, const CLevelObject* object, size_t size) {
    // The range is half-open: the address just past the object counts as outside. The size has to
    // be that of the concrete class, since a handle that is a member of a derived class can lie
    // beyond sizeof(CLevelObject).
    const char* p = static_cast<const char*>(pointer);
    const char* base = reinterpret_cast<const char*>(object);
    return p >= base && p < base + size;
}

TEST(ObjectCopyTest, EveryKindCopiesItsOwnHandles) {
    editortest::ResetEditor();
    struct Row {
        const char* name;
        std::unique_ptr<CLevelObject> source;
        size_t size;
        const char* grab; // the handle made active
    };
    Row rows[] = {
        {"line", std::make_unique<CLine>(P(0, 0), P(1, 0)), sizeof(CLine), "pos2"},
        {"lineex", std::make_unique<CLineEx>(P(0, 0), P(1, 0), 0.5f), sizeof(CLineEx), "width"},
        {"arc", std::make_unique<CArc>(P(0, 0), 1.0f, 0.5f, 1.0f), sizeof(CArc), "ang2"},
        {"arcex", std::make_unique<CArcEx>(P(0, 0), 1.0f, 0.5f, 1.0f, 0.3f), sizeof(CArcEx),
         "width"},
        {"circle", std::make_unique<CCircle>(P(1, 1), 0.5f), sizeof(CCircle), "radius"},
        {"finish", std::make_unique<CFinish>(P(1, 1), 0.5f, 2), sizeof(CFinish), "radius"},
        {"ball", std::make_unique<CBall>(P(1, 1), 0.5f, 2.0f, 1.0f), sizeof(CBall), "radius"},
        {"mushroom", std::make_unique<CMushroom>(P(1, 1), 0.5f, 2.0f), sizeof(CMushroom), "center"},
        {"magnet", std::make_unique<CMagnet>(P(1, 1), -2.0f), sizeof(CMagnet), "strength"},
        {"wind", std::make_unique<CWind>(P(1, 1), 0.5f, 2.0f), sizeof(CWind), "direction"},
    };
    for (Row& row : rows) {
        CLevelObject* source = row.source.get();
        source->selected = source->showHandles = 1;
        source->UpdateHandles();
        // Names are compared as text. A row whose grab matches no handle leaves activeHandle
        // unchanged, and the null check below then ends the test.
        for (CHandle* handle : source->handles)
            if (std::string(handle->name) == row.grab)
                source->activeHandle = handle;
        ASSERT_NE(source->activeHandle, nullptr) << row.name;

        std::unique_ptr<CLevelObject> copy(Editor_CloneObject(source));
        ASSERT_NE(copy, nullptr) << row.name;
        EXPECT_EQ(copy->GetType(), source->GetType()) << row.name;
        EXPECT_EQ(copy->selected, 1) << row.name;
        EXPECT_EQ(copy->showHandles, 1) << row.name;
        ASSERT_EQ(copy->handles.count, source->handles.count) << row.name;
        // The name check alone can't tell a clone's handle from the source's, as both carry the
        // same name; only the address range can.
        EXPECT_TRUE(Inside(copy->activeHandle, copy.get(), row.size)) << row.name;
        EXPECT_STREQ(copy->activeHandle->name, row.grab) << row.name;
        for (CHandle* handle : copy->handles)
            EXPECT_TRUE(Inside(handle, copy.get(), row.size)) << row.name;

        // A changed copy leaves its source alone, even once the source is gone.
        copy->Translate(P(1.0f, 0.0f));
        copy->DragHandle(P(3.0f, 3.0f));
        source->UpdateHandles();
        // The source is freed before the clone is used again. A handle still shared with it would
        // be read after its release by the two calls below, which shows as a crash or in a memory
        // checker, not in an EXPECT.
        row.source.reset();
        copy->UpdateHandles();
        copy->DrawHandles();
    }
}

TEST(ObjectCopyTest, ValuesAreCopied) {
    CBall ball(P(1, 2), 0.4f, 2.0f, 0.5f);
    // Position, velocity and state are moved away from the constructor's arguments, so a clone
    // built from those arguments alone would fail.
    ball.pos = Vec3{3.0f, 4.0f, 0.4f};
    ball.vel = Vec3{1.0f, 0.0f, 0.0f};
    ball.state = BALL_CAPTURED;
    std::unique_ptr<CBall> copy(static_cast<CBall*>(Editor_CloneObject(&ball)));
    EXPECT_EQ(copy->start.x, 1.0f);
    EXPECT_EQ(copy->pos.x, 3.0f);
    EXPECT_EQ(copy->vel.x, 1.0f);
    EXPECT_EQ(copy->mass, ball.mass);
    EXPECT_EQ(copy->magnetism, 0.5f);
    EXPECT_EQ(copy->state, BALL_CAPTURED);

    CArcEx arc(P(1, 1), 2.0f, 0.5f, 1.5f, 0.25f);
    arc.endAngle = 2.0f;
    arc.border = 1;
    std::unique_ptr<CArcEx> arcCopy(static_cast<CArcEx*>(Editor_CloneObject(&arc)));
    EXPECT_EQ(arcCopy->startAngle, 0.5f);
    EXPECT_EQ(arcCopy->span, 1.5f);
    EXPECT_EQ(arcCopy->endAngle, 2.0f);
    EXPECT_EQ(arcCopy->width, 0.25f);
    EXPECT_EQ(arcCopy->border, 1);

    // A hole copies its geometry only: it comes back unselected.
    CHole hole(P(1, 1), 0.5f, 2.5f);
    hole.selected = hole.hovered = hole.showHandles = 1;
    std::unique_ptr<CHole> holeCopy(static_cast<CHole*>(Editor_CloneObject(&hole)));
    EXPECT_EQ(holeCopy->selected, 0);
    EXPECT_EQ(holeCopy->hovered, 0);
    EXPECT_EQ(holeCopy->bowlFactor, 2.5f);
    // Radius 0.5 times factor 2.5.
    EXPECT_EQ(holeCopy->bowlRadius, 1.25f);
    EXPECT_EQ(holeCopy->handles.count, 2u);
    EXPECT_EQ(holeCopy->handles[1], &holeCopy->handleRadius);

    CMagnet magnet(P(0, 0), -3.0f);
    std::unique_ptr<CMagnet> magnetCopy(static_cast<CMagnet*>(Editor_CloneObject(&magnet)));
    EXPECT_EQ(magnetCopy->strength, -3.0f);
    EXPECT_EQ(Editor_CloneObject(nullptr), nullptr);
}

} // namespace
