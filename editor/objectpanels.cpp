/*
 * Builds the form that edits gCurrentObject and carries its values both ways.
 * Editor_ShowObjectPanel replaces the hosted panel when the current object or the generation
 * changes; ObjectPanel_New picks the class, OnCreate makes the rows and LoadFields fills them. A
 * changed field comes back as GM_CHANGED, and ObjectPanel_OnMessage runs ApplyField, updates the
 * handles and records an undo snapshot. The panels cast gCurrentObject without a check, so the
 * class chosen in ObjectPanel_New must match the object's type for as long as the panel lives.
 */
#include "editor/objectpanels.h"

#include "editor/editorstate.h"
#include "editor/editorwindows.h"
#include "editor/undo.h"
#include "graphics/primitives.h"
#include "world/level.h"

#include <cmath>

namespace {

// Row r covers y 20r to 20(r + 1), so row 2 lies at 40 to 60. Label and Field both compute it this
// way, which keeps a label level with its fields.
const int32_t kRowHeight = 20;
const int32_t kFieldRight = 140;
const uint32_t kFieldStyle = 0x100402; // sunken, right-aligned
const uint32_t kLabelStyle = WS_GUI_NOFRAME;

void SetRange(CGuiEditFloat& field, float min, float max) {
    field.min = min;
    field.max = max;
    field.clamp = 1;
}

// Only x and y are shown and edited; the z of the point is not touched by a panel.
void LoadPos(SPosFields& fields, const Vec3& p) {
    fields.x.SetFloat(p.x);
    fields.y.SetFloat(p.y);
}

// The edited coordinate of a position pair, into p; 0 when the field is neither.
int ApplyPos(SPosFields& fields, CGuiWnd* field, Vec3* p) {
    // Fields are told apart by address, so the pair passed in must be a member of the panel that
    // received the message.
    if (field == &fields.x) {
        p->x = fields.x.value;
        return 1;
    }
    if (field == &fields.y) {
        p->y = fields.y.value;
        return 1;
    }
    return 0;
}

// The angle fields hold degrees and the objects radians: a typed 90 is stored as about 1.571.
float ToRadians(const CGuiEditFloat& field) {
    return DegToRad(field.value);
}

} // namespace

// --- The panel base -------------------------------------------------------------------

void CObjectPanel::OnCreate() {
    // The title goes to the parent window, not to the panel, and a panel without a parent simply
    // has none.
    if (parent)
        parent->SetText(Title());
    // LoadFields writes into the field windows, so the rows are created first.
    CreateRows();
    LoadFields();
}

int CObjectPanel::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    return ObjectPanel_OnMessage(this, msg, a);
}

// The row also indexes labels without a check: it must stay below PANEL_MAX_ROWS, and each row can
// have one label only. A form with a sixth row needs a larger PANEL_MAX_ROWS.
void CObjectPanel::Label(int row, const char* text, int32_t labelRight) {
    CGuiLabel& label = labels[row];
    label.font = font;
    label.Create(0, row * kRowHeight, labelRight, (row + 1) * kRowHeight, this, kLabelStyle);
    label.SetText(text);
}

// The fields are members of the panel and are passed by address; that same address later
// identifies the sender in ApplyField. Left and right are x positions inside the panel, so two
// fields can share a row, as x at 40 to 90 and y at 90 to 140 do.
void CObjectPanel::Field(CGuiWnd* field, int row, int32_t left, int32_t right,
                         uint32_t fieldStyle) {
    field->font = font;
    field->Create(left, row * kRowHeight, right, (row + 1) * kRowHeight, this, fieldStyle);
}

int ObjectPanel_OnMessage(CObjectPanel* panel, uint32_t msg, uintptr_t sender) {
    if (msg != GM_CHANGED)
        return 0;
    // The window manager delivers only to live windows: the object is the one the panel
    // was made for (the host rebuilds the panel whenever the objects are replaced).
    if (gCurrentObject) {
        // The order matters: the value is written first, the handles are then recomputed from it,
        // and the snapshot comes last so that it holds the finished change. Pushing earlier would
        // record the state before the edit.
        panel->ApplyField(reinterpret_cast<CGuiWnd*>(sender));
        gCurrentObject->UpdateHandles();
        Undo_Push();
    }
    return 1;
}

// --- Walls ---------------------------------------------------------------------------------

void CPanelLine::CreateRows() {
    Label(0, "Pos1:", 35);
    Field(&pos1.x, 0, 40, 90, kFieldStyle);
    Field(&pos1.y, 0, 90, kFieldRight, kFieldStyle);
    Label(1, "Pos2:", 35);
    Field(&pos2.x, 1, 40, 90, kFieldStyle);
    Field(&pos2.y, 1, 90, kFieldRight, kFieldStyle);
}

void CPanelLine::LoadFields() {
    CLine* line = static_cast<CLine*>(gCurrentObject);
    LoadPos(pos1, line->pos1);
    LoadPos(pos2, line->pos2);
}

void CPanelLine::ApplyField(CGuiWnd* field) {
    CLine* line = static_cast<CLine*>(gCurrentObject);
    // ApplyPos returns 0 when the sender is not in pos1, and only then is pos2 tried.
    if (!ApplyPos(pos1, field, &line->pos1))
        ApplyPos(pos2, field, &line->pos2);
}

void CPanelLineEx::CreateRows() {
    Label(0, "Pos1:", 35);
    // These two fields use 0x402, which is kFieldStyle without the bit 0x100000.
    Field(&pos1.x, 0, 40, 90, 0x402);
    Field(&pos1.y, 0, 90, kFieldRight, 0x402);
    Label(1, "Pos2:", 35);
    Field(&pos2.x, 1, 40, 90, kFieldStyle);
    Field(&pos2.y, 1, 90, kFieldRight, kFieldStyle);
    Label(2, "Width:", 60);
    Field(&width, 2, 60, kFieldRight, kFieldStyle);
}

void CPanelLineEx::LoadFields() {
    CLineEx* line = static_cast<CLineEx*>(gCurrentObject);
    LoadPos(pos1, line->pos1);
    LoadPos(pos2, line->pos2);
    width.SetFloat(line->width);
    // The same width limits stand in CPanelArcEx::LoadFields; a change to one usually belongs in
    // both.
    SetRange(width, 0.05f, 3.0f);
}

void CPanelLineEx::ApplyField(CGuiWnd* field) {
    CLineEx* line = static_cast<CLineEx*>(gCurrentObject);
    if (field == &width)
        line->width = width.value;
    else if (!ApplyPos(pos1, field, &line->pos1))
        ApplyPos(pos2, field, &line->pos2);
    // Runs after any field, since a moved end point changes the middle and normal too.
    line->UpdateDerived(); // the wall's middle and normal, which the physics reads
}

void CPanelArc::CreateRows() {
    Label(0, "Pos:", 30);
    Field(&pos.x, 0, 30, 85, kFieldStyle);
    Field(&pos.y, 0, 85, kFieldRight, kFieldStyle);
    Label(1, "Radius:", 60);
    Field(&radius, 1, 60, kFieldRight, kFieldStyle);
    Label(2, "Angle1:", 60);
    Field(&angle1, 2, 60, kFieldRight, kFieldStyle);
    Label(3, "Angle2:", 60);
    Field(&angle2, 3, 60, kFieldRight, kFieldStyle);
}

void CPanelArc::LoadFields() {
    CArc* arc = static_cast<CArc*>(gCurrentObject);
    LoadPos(pos, arc->center);
    radius.SetFloat(arc->radius);
    // SetAngle is given the object's radians, while ApplyField reads the field's value as degrees
    // through ToRadians. The angles get no range here, unlike the radius.
    angle1.SetAngle(arc->startAngle);
    angle2.SetAngle(arc->endAngle);
    SetRange(radius, 0.1f, 10.0f);
}

void CPanelArc::ApplyField(CGuiWnd* field) {
    CArc* arc = static_cast<CArc*>(gCurrentObject);
    if (field == &radius)
        arc->radius = radius.value;
    else if (field == &angle1)
        arc->startAngle = ToRadians(angle1);
    else if (field == &angle2)
        arc->endAngle = ToRadians(angle2);
    else
        ApplyPos(pos, field, &arc->center);
    // Counter-clockwise from the start angle to the end angle, in [0, 2 pi).
    arc->UpdateSpan();
    // The qualified name calls CArc's own version without virtual dispatch, even when the object
    // is a CArcEx. CPanelArcEx::ApplyField therefore makes its own UpdateDerived call afterwards.
    arc->CArc::UpdateDerived();
}

// The base fills rows 0 to 3, and the width takes row 4, the last one PANEL_MAX_ROWS allows.
void CPanelArcEx::CreateRows() {
    CPanelArc::CreateRows();
    Label(4, "Width:", 60);
    Field(&width, 4, 60, kFieldRight, kFieldStyle);
}

void CPanelArcEx::LoadFields() {
    CPanelArc::LoadFields();
    width.SetFloat(static_cast<CArcEx*>(gCurrentObject)->width);
    SetRange(width, 0.05f, 3.0f);
}

void CPanelArcEx::ApplyField(CGuiWnd* field) {
    CArcEx* arc = static_cast<CArcEx*>(gCurrentObject);
    if (field == &width)
        arc->width = width.value;
    // Called for the width field as well: the base matches no field of its own then, writes
    // nothing, and only recomputes the span and the derived values.
    CPanelArc::ApplyField(field);
    arc->UpdateDerived();
}

// --- Position and one value -----------------------------------------------------------

void CPanelPosValue::CreateRows() {
    // Style, label and left edge come from virtual methods, so a derived panel changes its look
    // without its own CreateRows: the magnet shows "Strength:", and the circle starts its x field
    // at 35 instead of 30. This works because the rows are made from OnCreate and not from a
    // constructor, where the overrides would not be reached yet.
    const uint32_t fieldStyle = FieldStyle();
    Label(0, "Pos:", 30);
    Field(&pos.x, 0, PosLeft(), 85, fieldStyle);
    Field(&pos.y, 0, 85, kFieldRight, fieldStyle);
    Label(1, ValueLabel(), 60);
    Field(&value, 1, 60, kFieldRight, fieldStyle);
}

void CPanelCircle::LoadFields() {
    CCircle* circle = static_cast<CCircle*>(gCurrentObject);
    LoadPos(pos, circle->center);
    value.SetFloat(circle->radius);
    SetRange(value, 0.1f, 10.0f);
}

void CPanelCircle::ApplyField(CGuiWnd* field) {
    CCircle* circle = static_cast<CCircle*>(gCurrentObject);
    if (field == &value)
        circle->radius = value.value;
    else
        ApplyPos(pos, field, &circle->center);
}

void CPanelFinish::CreateRows() {
    CPanelPosValue::CreateRows();
    Label(2, "Balls:", 60);
    Field(&balls, 2, 60, kFieldRight, kFieldStyle);
}

void CPanelFinish::LoadFields() {
    CFinish* finish = static_cast<CFinish*>(gCurrentObject);
    LoadPos(pos, finish->center);
    value.SetFloat(finish->radius);
    SetRange(value, 0.1f, 10.0f);
    balls.SetInt(finish->ballsRequired);
    // A finish can ask for 1 to 8 balls. The bounds are set directly because SetRange takes a
    // CGuiEditFloat.
    balls.min = 1;
    balls.max = 8;
    balls.clamp = 1;
}

void CPanelFinish::ApplyField(CGuiWnd* field) {
    CFinish* finish = static_cast<CFinish*>(gCurrentObject);
    if (field == &value)
        finish->radius = value.value;
    else if (field == &balls)
        finish->ballsRequired = balls.value;
    else
        ApplyPos(pos, field, &finish->center);
}

void CPanelBall::LoadFields() {
    CBall* ball = static_cast<CBall*>(gCurrentObject);
    LoadPos(pos, ball->pos);
    value.SetFloat(ball->radius);
    // Narrower than the 0.1 to 10 of the circle, finish, spring and hole.
    SetRange(value, 0.15f, 1.0f);
}

void CPanelBall::ApplyField(CGuiWnd* field) {
    CBall* ball = static_cast<CBall*>(gCurrentObject);
    if (field == &value) {
        ball->SetEditedRadius(value.value); // the mass follows, as the loader computes it
        return;
    }
    // The edit goes through a copy because the ball takes both coordinates at once. With the ball
    // at (1, 2) and 5 typed into y, p becomes (1, 5) and x keeps its present value. A sender that
    // is neither field leaves the ball alone.
    Vec3 p = ball->pos;
    if (ApplyPos(pos, field, &p))
        ball->SetEditedPosition(p.x, p.y); // the start moves too: a test play starts there
}

void CPanelSpring::LoadFields() {
    CMushroom* spring = static_cast<CMushroom*>(gCurrentObject);
    LoadPos(pos, spring->center);
    value.SetFloat(spring->radius);
    SetRange(value, 0.1f, 10.0f);
}

void CPanelSpring::ApplyField(CGuiWnd* field) {
    CMushroom* spring = static_cast<CMushroom*>(gCurrentObject);
    if (field == &value)
        spring->radius = value.value;
    else
        ApplyPos(pos, field, &spring->center);
}

void CPanelMagnet::LoadFields() {
    CMagnet* magnet = static_cast<CMagnet*>(gCurrentObject);
    LoadPos(pos, magnet->center);
    value.SetFloat(magnet->strength);
    // Unlike a radius, the strength may be zero or negative.
    SetRange(value, -3.0f, 3.0f);
}

void CPanelMagnet::ApplyField(CGuiWnd* field) {
    CMagnet* magnet = static_cast<CMagnet*>(gCurrentObject);
    if (field == &value)
        magnet->strength = value.value;
    else
        ApplyPos(pos, field, &magnet->center);
}

void CPanelHole::LoadFields() {
    CHole* hole = static_cast<CHole*>(gCurrentObject);
    LoadPos(pos, hole->center);
    value.SetFloat(hole->radius);
    SetRange(value, 0.1f, 10.0f);
}

void CPanelHole::ApplyField(CGuiWnd* field) {
    CHole* hole = static_cast<CHole*>(gCurrentObject);
    if (field == &value)
        hole->radius = value.value;
    else
        ApplyPos(pos, field, &hole->center);
    hole->UpdateBowl(); // the bowl the ball rolls into follows the rim
}

// --- The host ---------------------------------------------------------------------------------

CObjectPanel* ObjectPanel_New(CLevelObject* object) {
    if (!object)
        return nullptr;
    // Each case must return the panel whose methods cast to the class behind that type; a wrong
    // pair would write through a bad cast. A new kind of object stays without a form until it gets
    // a case here. The caller owns the new panel.
    switch (object->GetType()) {
    case OBJ_LINE:
        return new CPanelLine();
    case OBJ_LINEEX:
        return new CPanelLineEx();
    case OBJ_ARC:
        return new CPanelArc();
    case OBJ_ARCEX:
        return new CPanelArcEx();
    case OBJ_CIRCLE:
        return new CPanelCircle();
    case OBJ_FINISH:
        return new CPanelFinish();
    case OBJ_BALL:
        return new CPanelBall();
    case OBJ_MUSHROOM:
        return new CPanelSpring();
    case OBJ_MAGNET:
        return new CPanelMagnet();
    case OBJ_HOLE:
        return new CPanelHole();
    default:
        return nullptr; // a wind has no panel
    }
}

void Editor_ShowObjectPanel(CEditorObjectWnd* window) {
    if (!window || !window->created)
        return;
    // A new object may sit at a freed one's address after the objects were replaced: a
    // new generation always rebuilds.
    if (window->panelObject != gCurrentObject || window->panelGeneration != gEditorGeneration) {
        // Both marks are stored before the panel is built, so an object without a panel, or no
        // object at all, is handled once and not again on every frame.
        window->panelObject = gCurrentObject;
        window->panelGeneration = gEditorGeneration;
        // If no new panel follows, the test of window->panel further down relies on DeletePanel
        // having cleared it.
        window->DeletePanel();
        CObjectPanel* panel = ObjectPanel_New(gCurrentObject);
        if (panel) {
            // Label and Field hand the panel's font on to the rows, so it is set before Create.
            panel->font = window->font;
            window->panel = panel;
            panel->Create(0, 0, window->ClientWidth(), 1, window, WS_GUI_NOFRAME);
        }
    }
    // The fields are reloaded only while the mouse is captured. Doing so on every frame would
    // overwrite a number the user is still typing.
    if (window->panel && captureMode != CAPTURE_NONE)
        window->panel->LoadFields();
    window->FitToPanel();
}
