/*
 * Builds the editor's tool windows, turns their messages into editor actions and feeds the GUI's
 * mouse and focus state back to the editor. EditorWindows_Register hands the create, destroy,
 * input, panel and draw functions over as hooks. Child controls report to their parent window's
 * OnMessage, which recognises the sender by address and changes shared globals such as editorMode,
 * snap or gLevelFiles. State that other code can change, such as the tool or the snap switch, is
 * copied back into the controls on each Draw. In edit mode the windows are placed again before
 * drawing, so a new screen size or a running fade moves them without extra calls.
 */
#include "editor/editorwindows.h"

#include "core/d3dapp.h"
#include "core/gamestate.h"
#include "core/vfs.h"
#include "editor/editorcontrols.h"
#include "editor/editorobjects.h"
#include "editor/editorstate.h"
#include "editor/objectpanels.h"
#include "editor/undo.h"
#include "gamescreen/scene.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/primitives.h"
#include "graphics/texture.h"
#include "gui/page.h"
#include "gui/wndmgr.h"
#include "world/editorsnap.h"
#include "world/level.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>

// The five pointers are null outside Editor_CreateWindows and Editor_DestroyWindows, which own the
// objects; code that may run at other times checks them first.
CEditorToolbar* gEditorToolbar = nullptr;
CEditorCursorWnd* gEditorCursorWnd = nullptr;
CEditorLevelWnd* gEditorLevelWnd = nullptr;
CEditorObjectWnd* gEditorObjectWnd = nullptr;
CEditorPlayButton* gEditorPlayButton = nullptr;
// A static object, unlike the five windows: it is created and destroyed as a window many times but
// never deleted.
CGuiMessageBox gEditorMessageBox;

const char kEditorHelpText[] = "Tools: 1 ball, 2 line, 3 lineex, 4 arc, 5 arcex, 6 circle,\n"
                               "7 hole, 8 finish, 9 magnet, 0 spring; Space: modify.\n"
                               "Click to select, drag a handle to reshape; Ctrl+click adds\n"
                               "to the selection, Shift+drag moves it, Alt+drag scales it.\n"
                               "Del deletes, C deselects, U undoes, R redoes, S snaps.\n"
                               "Right drag pans, Ctrl+right drag or the wheel zooms, A resets.\n"
                               "F2 saves, F3 reloads the level file, I shows the overlay.";

namespace {

const uint32_t kDialogStyle = WS_GUI_DIALOG; // 0x901: caption and thick frame
const uint32_t kPushStyle = 0x10002;         // push button without frame shadow
const uint32_t kRadioStyle = 0x40002;        // radio button
const uint32_t kSunkenCentred = 0x200402;    // sunken, centred text
const uint32_t kLabelStyle = WS_GUI_NOFRAME; // a plain label
const uint32_t kPlayButtonStyle = 0x10000;   // framed push button
const SGuiRect kDialogRect = {100, 20, 540, 460};

// The texts are also keys: OnMessage and Button compare against them, so a renamed label must be
// changed there too. The order fixes the indices used by kFirstTool, kToolModes and kGroupEnds.
const char* const kToolbarLabels[EDITOR_TOOLBAR_BUTTONS] = {
    "Load", "Save",   "Modify", "Ball",   "Line", "LineEx", "Arc",  "ArcEx", "Circle",
    "Hole", "Finish", "Magnet", "Spring", "Undo", "Redo",   "Help", "Exit"};
const int kFirstTool = 2; // "Modify"
// The tool of each radio button, in button order.
const int kToolModes[EDITOR_TOOL_BUTTONS] = {
    EDITOR_MODIFY,     EDITOR_NEW_BALL,   EDITOR_NEW_LINE,    EDITOR_NEW_LINEEX,
    EDITOR_NEW_ARC,    EDITOR_NEW_ARCEX,  EDITOR_NEW_CIRCLE,  EDITOR_NEW_HOLE,
    EDITOR_NEW_FINISH, EDITOR_NEW_MAGNET, EDITOR_NEW_MUSHROOM};
// The buttons after which a 10-pixel gap splits the groups.
const int kGroupEnds[3] = {1, 12, 14}; // "Save", "Spring", "Redo"

bool IsGroupEnd(int index) {
    return std::find(std::begin(kGroupEnds), std::end(kGroupEnds), index) != std::end(kGroupEnds);
}

// The font is set before Create so that it is already there when the child's own creation code
// runs. A null text leaves the child's text as its creation set it.
void CreateChild(CGuiWnd& child, CGuiWnd* parent, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, uint32_t style, const char* text) {
    child.font = parent->font;
    child.Create(left, top, right, bottom, parent, style);
    if (text)
        child.SetText(text);
}

// Takes the pointer by reference and nulls it, so a second call does nothing. The window is taken
// out of the GUI with Destroy before its memory is freed.
template <typename T>
void DestroyWindow(T*& window) {
    if (!window)
        return;
    if (window->created)
        window->Destroy();
    delete window;
    window = nullptr;
}

// Takes the unshifted place and applies the fade's shift itself, so callers pass fixed coordinates
// each frame and the shift does not add up. SetRect is virtual: for the object window it ends in
// the override that fits the height to the panel.
void SetWindowRect(CGuiWnd* window, const SGuiRect& base) {
    if (!window || !window->created)
        return;
    const SGuiRect r = Wnd_ScaleRect(base);
    window->SetRect(r.left, r.top, r.right, r.bottom);
}

// A path the file dialog chose, into a level-file name field; 0 when it does not fit.
int CopyName(char* out, size_t size, const char* path) {
    // The length must be below size to leave room for the terminator: a 64-byte field takes up to
    // 63 characters. On refusal the field keeps its old content.
    if (!path || std::strlen(path) >= size)
        return 0;
    std::strcpy(out, path);
    return 1;
}

void LoadBoardTexture(const char* path) {
    ReleaseTexture(gBoardTexture);
    gBoardTexture = LoadTexture(path);
    // The writer names the texture the board shows now.
    CopyName(gLevelFiles.boardTexture, sizeof(gLevelFiles.boardTexture), path);
}

void LoadBallTexture(const char* path) {
    ReleaseTexture(gBallTexture);
    gBallTexture = LoadTexture(path);
    CopyName(gLevelFiles.ballTexture, sizeof(gLevelFiles.ballTexture), path);
}

// Replaces the background image. If loading fails the level is left with no background: the
// pointer is null and the stored name empty, so the two agree.
void LoadBackground(const char* path) {
    delete gBackground;
    gBackground = new Image();
    gBackground->SetScreenSized(1);
    if (FAILED(gBackground->Load(path, 0, 0, D3DFMT_UNKNOWN))) {
        delete gBackground;
        gBackground = nullptr;
        gLevelFiles.background[0] = 0;
        return;
    }
    // The test play restores the background's device objects as it starts.
    if (editorState != EDITOR_PLAYTESTING)
        gBackground->InvalidateDeviceObjects();
    CopyName(gLevelFiles.background, sizeof(gLevelFiles.background), path);
}

// The multi-line text of the message box, centred line by line.
void DrawCentredLines(CFont* font, const char* text, const SGuiRect& area) {
    font->SetAlign(FONT_ALIGN_CENTRE);
    font->SetColor(gGuiTextColor);
    font->DrawText(text, static_cast<float>((area.left + area.right) / 2),
                   static_cast<float>(area.top), 0);
    font->SetAlign(FONT_ALIGN_LEFT);
}

} // namespace

// --- Toolbar ------------------------------------------------------------------------------

void CEditorToolbar::OnCreate() {
    int32_t y = 0;
    const int32_t width = ClientWidth();
    for (int i = 0; i < EDITOR_TOOLBAR_BUTTONS; ++i) {
        const bool tool = i >= kFirstTool && i < kFirstTool + EDITOR_TOOL_BUTTONS;
        CreateChild(buttons[i], this, 0, y, width, y + 20, tool ? kRadioStyle : kPushStyle,
                    kToolbarLabels[i]);
        y += 20 + (IsGroupEnd(i) ? 10 : 0);
    }
    // The button's own creation clears its links: the group is chained afterwards.
    for (int i = kFirstTool; i < kFirstTool + EDITOR_TOOL_BUTTONS; ++i) {
        // The chain ends in null on both sides: "Modify" has no previous button and "Spring" no
        // next one, so the group cannot reach the plain push buttons.
        buttons[i].prevRadio = i > kFirstTool ? &buttons[i - 1] : nullptr;
        buttons[i].nextRadio = i + 1 < kFirstTool + EDITOR_TOOL_BUTTONS ? &buttons[i + 1] : nullptr;
    }
    buttons[kFirstTool].SetChecked(1);
}

CGuiButton* CEditorToolbar::Button(const char* label) {
    for (int i = 0; i < EDITOR_TOOLBAR_BUTTONS; ++i)
        if (std::strcmp(kToolbarLabels[i], label) == 0)
            return &buttons[i];
    return nullptr;
}

void CEditorToolbar::Draw() {
    // The tool keys change the tool too: the radio group shows the one in use.
    for (int i = 0; i < EDITOR_TOOL_BUTTONS; ++i)
        if (kToolModes[i] == editorMode && !buttons[kFirstTool + i].checked)
            buttons[kFirstTool + i].SetChecked(1);
    CGuiWnd::Draw();
    const int32_t left = absRect.left + clientRect.left + 5;
    const int32_t right = absRect.left + clientRect.right - 5;
    // gFrameColor is a global shared by the frame drawing, so it is saved, set to black for the
    // separators and restored afterwards.
    const uint32_t colour = gFrameColor;
    gFrameColor = 0xFF000000;
    for (int end : kGroupEnds) {
        // The line is 4 pixels high and starts 3 below the button, which leaves 3 more before the
        // next one: 3 + 4 + 3 fills the 10-pixel gap from OnCreate.
        const int32_t top = buttons[end].absRect.bottom + 3;
        DrawSkinFrame(SGuiRect{left, top, right, top + 4}, gTexClientEdgeIn, 2.0f, nullptr, 0.0f);
    }
    gFrameColor = colour;
}

// Finds the button by comparing addresses, then acts by index for the tools and by label for the
// rest. A command from an unknown sender is still reported as handled.
int CEditorToolbar::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    if (msg == GM_DIALOG_OK)
        return 1;
    if (msg != GM_COMMAND)
        return 0;
    const CGuiWnd* sender = reinterpret_cast<const CGuiWnd*>(a);
    int index = -1;
    for (int i = 0; i < EDITOR_TOOLBAR_BUTTONS; ++i)
        if (sender == &buttons[i])
            index = i;
    if (index < 0)
        return 1;
    const char* label = kToolbarLabels[index];
    if (index >= kFirstTool && index < kFirstTool + EDITOR_TOOL_BUTTONS) {
        // The unfinished object and the selection are dropped while the old tool is still set;
        // only then does editorMode change. Clicking the tool already in use does the same.
        Editor_CancelCreate();
        Editor_DeselectAll();
        editorMode = kToolModes[index - kFirstTool];
    } else if (std::strcmp(label, "Load") == 0) {
        // The load dialog belongs to the level window, which also receives its result, so the
        // toolbar only asks for it to open.
        if (gEditorLevelWnd)
            gEditorLevelWnd->OpenLoadDialog();
    } else if (std::strcmp(label, "Save") == 0) {
        Editor_SaveToEditorPath();
    } else if (std::strcmp(label, "Undo") == 0) {
        Editor_Undo();
    } else if (std::strcmp(label, "Redo") == 0) {
        Editor_Redo();
    } else if (std::strcmp(label, "Help") == 0) {
        gEditorMessageBox.Show("Help", kEditorHelpText, 2);
    } else if (std::strcmp(label, "Exit") == 0) {
        FadeToStateWithClick(Editor_ExitState());
    }
    return 1;
}

// --- Cursor window ------------------------------------------------------------------------

void CEditorCursorWnd::OnCreate() {
    CreateChild(cursorLabel, this, 0, 0, 50, 20, kLabelStyle, "Cursor:");
    CreateChild(valueLabel, this, 55, 0, ClientWidth(), 20, kSunkenCentred, nullptr);
    CreateChild(snapButton, this, 0, 20, 70, 40, WS_GUI_TOGGLE | kPushStyle, "Snap");
    snapButton.checked = snap ? 1 : 0;
    CreateChild(snapLabel, this, 0, 40, 60, 60, kLabelStyle, "Snap:");
    CreateChild(snapStepEdit, this, 60, 40, 140, 60, kSunkenCentred, nullptr);
    snapStepEdit.min = 0.01f;
    snapStepEdit.max = 5.0f;
    snapStepEdit.clamp = 1;
    snapStepEdit.SetFloat(gSnapStep);
    CreateChild(angleLabel, this, 0, 60, 60, 80, kLabelStyle, "Angle:");
    CreateChild(angleStepEdit, this, 60, 60, 140, 80, kSunkenCentred, nullptr);
    // The limits are in degrees while gSnapAngleStep is in radians; OnMessage converts the edited
    // value back, so 45 in the field is stored as about 0.785.
    angleStepEdit.min = 1.0f;
    angleStepEdit.max = 90.0f;
    angleStepEdit.SetAngle(gSnapAngleStep);
}

void CEditorCursorWnd::Draw() {
    CGuiWnd::Draw();
    // The global is the master copy: a change of snap made elsewhere, such as by the S key, shows
    // up here on the next frame.
    snapButton.checked = snap ? 1 : 0;
    char value[GUI_TEXT_SIZE];
    std::snprintf(value, sizeof(value), "%.2f, %.2f", static_cast<double>(gCursorSnapped.x),
                  static_cast<double>(gCursorSnapped.y));
    valueLabel.SetText(value);
}

// GM_COMMAND comes from the snap button and GM_CHANGED from the two number fields. The button's
// checked flag is copied into snap before the next Draw, which would otherwise overwrite it with
// the old value.
int CEditorCursorWnd::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    const CGuiWnd* sender = reinterpret_cast<const CGuiWnd*>(a);
    if (msg == GM_COMMAND) {
        if (sender == &snapButton)
            snap = snapButton.checked ? 1 : 0;
        return 1;
    }
    if (msg == GM_CHANGED) {
        if (sender == &snapStepEdit)
            gSnapStep = snapStepEdit.value;
        else if (sender == &angleStepEdit)
            gSnapAngleStep = DegToRad(angleStepEdit.value);
        return 1;
    }
    return 0;
}

// --- Object data window -------------------------------------------------------------------

void CEditorObjectWnd::OnCreate() {
    panel = nullptr;
    panelObject = nullptr;
    // The subtraction is unsigned, so at generation 0 it wraps to the largest value and still
    // differs from the current one.
    panelGeneration = gEditorGeneration - 1; // the first refresh builds
}

// The member is cleared before the panel is destroyed, so anything called back during Destroy,
// such as RemoveChild, already finds no panel. Calling it without a panel does nothing.
void CEditorObjectWnd::DeletePanel() {
    CObjectPanel* old = panel;
    panel = nullptr;
    if (!old)
        return;
    if (old->created)
        old->Destroy(); // out of the window: the text returns to "Object Data"
    delete old;
}

// The panel is deleted first, while this window still stands, and the base class then finishes its
// own teardown. panelObject is cleared so that no pointer to a level object outlives the window.
void CEditorObjectWnd::OnDestroy() {
    DeletePanel();
    panelObject = nullptr;
    CGuiWnd::OnDestroy();
}

// Runs for the removal of any child, not just the panel, and puts back the caption that a panel
// may have replaced.
void CEditorObjectWnd::RemoveChild(CGuiWnd* child) {
    CGuiWnd::RemoveChild(child);
    SetText("Object Data");
}

// Stores the rectangle directly instead of calling the base SetRect. The given bottom does not
// last: FitToPanel replaces it, so callers really choose only left, top and right.
void CEditorObjectWnd::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect = {left, top, right, bottom};
    FitToPanel();
}

void CEditorObjectWnd::FitToPanel() {
    // Starting at the top edge means that without a panel the window asks for no height at all.
    int32_t bottom = rect.top;
    if (panel) {
        // Children of the panel in this window's coordinates.
        const int32_t offset = rect.top + clientRect.top + panel->rect.top;
        for (CGuiWnd* child : panel->children) {
            const int32_t childBottom = child->rect.bottom + offset;
            // The comparison is with a bottom that already includes the margin. After a child at
            // 470 sets 478, one ending at 475 changes nothing and still fits inside.
            if (childBottom > bottom)
                bottom = childBottom + 8;
        }
    }
    rect.bottom = bottom;
    Layout();
    // The qualified call goes straight to the base version, so a SetRect override in a panel class
    // is not run from here. The size is read after Layout has worked with the new bottom.
    if (panel)
        panel->CGuiWnd::SetRect(0, 0, ClientWidth(), ClientHeight());
}

// --- Level data window ----------------------------------------------------------------------

void CEditorLevelWnd::OnCreate() {
    const int32_t w = ClientWidth();
    CreateChild(nameLabel, this, 0, -3, 40, 20, kLabelStyle, "Name:");
    CreateChild(nameEdit, this, 0, 16, w, 36, kSunkenCentred, "Majic Circles");
    CreateChild(materialLabel, this, 0, 33, 40, 56, kLabelStyle, "Material:");
    CreateChild(materialButton, this, 0, 52, w, 72, kPushStyle, "<default>");
    CreateChild(ballLabel, this, 0, 69, 40, 92, kLabelStyle, "Ball:");
    CreateChild(ballButton, this, 0, 88, w, 108, kPushStyle, "<default>");
    CreateChild(backgroundLabel, this, 0, 105, 40, 128, kLabelStyle, "Background:");
    CreateChild(backgroundButton, this, 0, 124, w, 144, kPushStyle, "<default>");
}

void CEditorLevelWnd::OpenLoadDialog() {
    // The dialog opens with this window as its owner, so its GM_DIALOG_OK arrives in OnMessage
    // below.
    loadDialog.font = font;
    loadDialog.Open(this, kDialogRect.left, kDialogRect.top, kDialogRect.right, kDialogRect.bottom,
                    "Load Level", "Levels\\Edited Levels", "*.lev");
}

// Works in two steps: a button's GM_COMMAND opens the matching file dialog, and that dialog's
// later GM_DIALOG_OK delivers the chosen path. Each purpose has its own dialog object, so the
// sender's address alone tells what the path is for.
int CEditorLevelWnd::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    const CGuiWnd* sender = reinterpret_cast<const CGuiWnd*>(a);
    if (msg == GM_COMMAND) {
        CGuiFileDialog* dialog = nullptr;
        const char* title = nullptr;
        const char* folder = nullptr;
        if (sender == &materialButton) {
            dialog = &materialDialog;
            title = "Select Material";
            folder = "Textures\\Materials";
        } else if (sender == &ballButton) {
            dialog = &ballDialog;
            title = "Select Ball";
            folder = "Textures\\Balls";
        } else if (sender == &backgroundButton) {
            dialog = &backgroundDialog;
            title = "Select Background";
            folder = "Textures\\Backgrounds";
        }
        if (dialog) {
            dialog->font = font;
            dialog->Open(this, kDialogRect.left, kDialogRect.top, kDialogRect.right,
                         kDialogRect.bottom, title, folder, "*.jpg;*.tga;*.bmp");
        }
        return 1;
    }
    if (msg != GM_DIALOG_OK)
        return 0;
    // The cast holds only because senders of GM_DIALOG_OK to this window are its file dialogs; a
    // different kind of dialog opened from here would need its own check first.
    const CGuiFileDialog* dialog = static_cast<const CGuiFileDialog*>(sender);
    const char* path = dialog ? dialog->ResultName() : nullptr;
    if (!path)
        return 1;
    if (dialog == &loadDialog) {
        // A missing file, or a path that does not fit the editor's, changes nothing.
        if (std::strlen(path) < EDITOR_PATH_LENGTH && gFileSystem.Exists(path)) {
            // The copy fits because the length was checked above. The path is set before the
            // reload and stays the editor's path for later saves and reloads.
            std::strcpy(gEditorPath, path);
            Editor_ReloadLevel();
        }
    } else if (dialog == &materialDialog) {
        LoadBoardTexture(path);
    } else if (dialog == &ballDialog) {
        LoadBallTexture(path);
    } else if (dialog == &backgroundDialog) {
        LoadBackground(path);
    }
    return 1;
}

// --- Play button ---------------------------------------------------------------------------

void CEditorPlayButton::OnCreate() {
    CGuiButton::OnCreate();
    SetText(editorState == EDITOR_EDITING ? "Play >>" : "<< Editor ");
}

int CEditorPlayButton::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    // The base class handles every message first, so the button's own press handling stays intact;
    // only a completed click goes on to switch the state.
    const int taken = CGuiButton::OnMessage(msg, a, b);
    if (msg != GM_CLICKED)
        return taken;
    if (editorState == EDITOR_EDITING) {
        // SetText follows on this same object, so Editor_SetState must not destroy the editor's
        // windows while switching between editing and play-testing.
        Editor_SetState(EDITOR_PLAYTESTING);
        SetText("<< Editor ");
    } else {
        Editor_SetState(EDITOR_EDITING);
        SetText("Play >>");
    }
    return 1;
}

// --- Message box ---------------------------------------------------------------------------

void CMessageLabel::Draw() {
    CGuiWnd::Draw();
    DrawCentredLines(font, message,
                     SGuiRect{absRect.left + clientRect.left, absRect.top + clientRect.top,
                              absRect.left + clientRect.right, absRect.top + clientRect.bottom});
}

// Measures the text first and builds the window around it. For a text of 200 by 50 with two
// buttons, the text area is 206 by 56, the row 145 by 20, and the window 226 by 108. A box still
// open is destroyed first, so a new message replaces the old one.
void CGuiMessageBox::Show(const char* title, const char* message, int buttons) {
    if (created)
        Destroy();
    // The font must be set before the window exists, because MeasureText needs it for the size
    // passed to Create.
    font = &gDebugFont;
    char* shown = textLabel.message;
    // Cuts the text at 1023 characters, and a null message becomes an empty text. The measured
    // string is the stored copy, so size and drawing agree.
    std::snprintf(shown, sizeof(textLabel.message), "%s", message ? message : "");
    SIZE textSize = {0, 0};
    font->MeasureText(shown, &textSize);
    const int32_t textWidth = static_cast<int32_t>(textSize.cx) + 6;
    const int32_t textHeight = static_cast<int32_t>(textSize.cy) + 6;
    int32_t rowWidth = 0, rowHeight = 0;
    if (buttons == 1) {
        rowWidth = 70;
        rowHeight = 20;
    } else if (buttons == 2) {
        // Two buttons of 70 with 5 between them make 145, which is why Cancel starts 75 to the
        // right of Ok.
        rowWidth = 145;
        rowHeight = 20;
    }
    const int32_t w = std::max(textWidth, rowWidth) + 10 + 10;
    const int32_t h = textHeight + rowHeight + 10 + 10 + 12;
    Create((gScreenWidth - w) / 2, (gScreenHeight - h) / 2, (gScreenWidth + w) / 2,
           (gScreenHeight + h) / 2, rootWnd, kDialogStyle);
    SetText(title);
    const int32_t cw = ClientWidth();
    const int32_t textLeft = (cw - textWidth) / 2;
    // The window text holds its first characters for the toolkit's readers; the label
    // draws the whole.
    CreateChild(textLabel, this, textLeft, 0, textLeft + textWidth, textHeight, 0x402, shown);
    const int32_t rowTop = textHeight + 5;
    const int32_t rowLeft = (cw - rowWidth) / 2;
    if (buttons == 1 || buttons == 2)
        CreateChild(okButton, this, rowLeft, rowTop, rowLeft + 70, rowTop + 20, kPushStyle, "Ok");
    if (buttons == 2)
        CreateChild(cancelButton, this, rowLeft + 75, rowTop, rowLeft + 145, rowTop + 20,
                    kPushStyle, "Cancel");
    // Set last, once the box and its buttons exist to answer the input it now takes over.
    modalWnd = this;
}

// Any button closes the box and none is told apart, so Cancel acts like Ok and the caller of Show
// learns no choice.
int CGuiMessageBox::OnMessage(uint32_t msg, uintptr_t, uintptr_t) {
    if (msg != GM_COMMAND)
        return 0;
    Destroy(); // ends the modality
    return 1;
}

// --- The windows together -------------------------------------------------------------------

SGuiRect Wnd_ScaleRect(const SGuiRect& r) {
    const int32_t cx = (r.left + r.right) / 2;
    const int32_t cy = (r.top + r.bottom) / 2;
    const float dx = static_cast<float>(cx) - static_cast<float>(gScreenWidth / 2);
    const float dy = static_cast<float>(cy) - static_cast<float>(gScreenHeight / 2);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return r; // a window on the screen centre has no direction to slide in
    const float covered = 1.0f - Fade_GetLevel();
    const float distance = covered * covered * 100.0f;
    const int32_t ox = static_cast<int32_t>(dx / length * distance);
    const int32_t oy = static_cast<int32_t>(dy / length * distance);
    return SGuiRect{r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
}

// All five objects are allocated before any is created, so the global pointers are valid while the
// OnCreate methods run.
void Editor_CreateWindows() {
    Editor_DestroyWindows();
    const int32_t W = gScreenWidth, H = gScreenHeight;
    gEditorToolbar = new CEditorToolbar();
    gEditorCursorWnd = new CEditorCursorWnd();
    gEditorLevelWnd = new CEditorLevelWnd();
    gEditorObjectWnd = new CEditorObjectWnd();
    gEditorPlayButton = new CEditorPlayButton();
    struct SWindow {
        CGuiWnd* window;
        SGuiRect rect;
        uint32_t style;
        const char* text;
    } windows[] = {
        {gEditorToolbar, {5, 5, 95, 400}, kDialogStyle, "Toolbar"},
        {gEditorCursorWnd, {W - 155, 35, W - 5, 140}, kDialogStyle, "Cursor"},
        {gEditorLevelWnd, {W - 155, 150, W - 5, 280}, kDialogStyle, "Level data"},
        {gEditorObjectWnd, {W - 155, 290, W - 5, 430}, kDialogStyle, "Object data"},
        {gEditorPlayButton, {5, H - 45, 95, H - 5}, kPlayButtonStyle, nullptr},
    };
    for (SWindow& w : windows) {
        // Every editor text is in the debug font, which the editor loads.
        w.window->font = &gDebugFont;
        // The font assigned just above must come first, because CreateChild passes the parent's
        // font on to the controls. The play button has no text in the table, so the one its
        // OnCreate chose stays.
        w.window->Create(w.rect.left, w.rect.top, w.rect.right, w.rect.bottom, rootWnd, w.style);
        if (w.text)
            w.window->SetText(w.text);
    }
    Editor_ShowEditWindows(editorState == EDITOR_EDITING);
}

// Can be called at any time, even twice or before the first creation, since missing windows are
// skipped. The message box is only destroyed, as it is not allocated.
void Editor_DestroyWindows() {
    if (gEditorMessageBox.created)
        gEditorMessageBox.Destroy();
    DestroyWindow(gEditorToolbar);
    DestroyWindow(gEditorCursorWnd);
    DestroyWindow(gEditorLevelWnd);
    DestroyWindow(gEditorObjectWnd);
    DestroyWindow(gEditorPlayButton);
}

void Editor_ShowEditWindows(int shown) {
    CGuiWnd* windows[] = {gEditorToolbar, gEditorCursorWnd, gEditorLevelWnd, gEditorObjectWnd};
    for (CGuiWnd* window : windows)
        if (window)
            window->shown = shown ? 1 : 0;
    if (gEditorPlayButton)
        gEditorPlayButton->shown = 1;
}

// The right-hand windows are placed from the screen width and the play button from its height,
// both read anew each time, so they follow a resized screen.
void Editor_LayoutWindows() {
    const int32_t W = gScreenWidth, H = gScreenHeight;
    if (rootWnd)
        rootWnd->SetRect(0, 0, W, H);
    SetWindowRect(gEditorToolbar, {5, 5, 95, 400});
    SetWindowRect(gEditorCursorWnd, {W - 155, 35, W - 5, 140});
    SetWindowRect(gEditorLevelWnd, {W - 155, 150, W - 5, 320});
    SetWindowRect(gEditorObjectWnd, {W - 155, 330, W - 5, 470}); // then fitted to its panel
    SetWindowRect(gEditorPlayButton, {5, H - 45, 95, H - 5});
}

// Without a root window there is nothing to put the box in, and the message stays in the trace
// that Editor_ShowMessage writes.
void Editor_ShowMessageBox(const char* title, const char* text) {
    if (rootWnd)
        gEditorMessageBox.Show(title, text, 1);
}

namespace {

void ProcessInput(SEditorInput* input) {
    {
        // The lock covers placing the root and processing the input, and ends with this block. The
        // root is sized first, so clicks are tested against the current screen size.
        CGuiLock hold;
        if (rootWnd)
            rootWnd->SetRect(0, 0, gScreenWidth, gScreenHeight);
        WndMgr_ProcessInput();
    }
    // Only presses and releases that reached the root window are the editor's.
    input->leftPressed = gGuiFreeLButtonDown != 0;
    input->leftReleased = gGuiFreeLButtonUp != 0;
    input->rightPressed = gGuiFreeRButtonDown != 0;
    input->rightReleased = gGuiFreeRButtonUp != 0;
    // The root itself does not count as a widget, nor does a null pointer, so the bare table stays
    // free for the editor's own clicks and keys.
    input->overWidget = hoverWnd && hoverWnd != rootWnd;
    input->textFocus = keyFocusWnd && keyFocusWnd != rootWnd;
    input->wheel = static_cast<float>(WndMgr_GetWheelDelta(rootWnd));
}

void RefreshPanel() {
    Editor_ShowObjectPanel(gEditorObjectWnd);
}

void Draw() {
    // During a play test the windows are not placed again: the play button is drawn where the last
    // edit frame left it.
    if (editorState == EDITOR_EDITING)
        Editor_LayoutWindows();
    WndMgr_DrawAll();
}

} // namespace

SEditorWindowHooks EditorWindows_Hooks() {
    // Starts zeroed, so a hook that is not filled in below is null.
    SEditorWindowHooks hooks = {};
    hooks.create = Editor_CreateWindows;
    hooks.destroy = Editor_DestroyWindows;
    hooks.processInput = ProcessInput;
    hooks.refreshPanel = RefreshPanel;
    hooks.showEditWindows = Editor_ShowEditWindows;
    hooks.draw = Draw;
    return hooks;
}

// Until this has run, drags take no GUI capture and editor messages reach only the trace, as the
// calls in editorstate.cpp skip null pointers.
void EditorWindows_Register() {
    Editor_SetWindowHooks(EditorWindows_Hooks());
    Editor_SetCaptureCalls(WndMgr_SetCaptureRoot, WndMgr_ReleaseCapture);
    Editor_SetMessageCall(Editor_ShowMessageBox);
}
