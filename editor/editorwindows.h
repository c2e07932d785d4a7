// The level editor's tool windows on the GUI toolkit: the toolbar, the cursor and snap
// settings, the level data (name, textures, the Load dialog), the object data window
// that hosts the current object's property panel (objectpanels.h), the play-test
// button, and a message box for help and for what a save reports.
//
// The five windows are made by Editor_CreateWindows when the editor starts and destroyed
// by Editor_DestroyWindows when it closes, so that none stays live over the next state;
// every edit frame places them anew (Editor_LayoutWindows).
#pragma once

#include "editor/leveleditor.h"
#include "gui/button.h"
#include "gui/edit.h"
#include "gui/filedialog.h"
#include "gui/label.h"

class CObjectPanel;

#define EDITOR_TOOLBAR_BUTTONS 17
#define EDITOR_TOOL_BUTTONS 11 // "Modify" .. "Spring", the radio group

class CEditorToolbar : public CGuiWnd {
public:
    CGuiButton buttons[EDITOR_TOOLBAR_BUTTONS];

    void OnCreate() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    // The button of a text ("Load", "Arc" ...); null for none.
    CGuiButton* Button(const char* label);
};

class CEditorCursorWnd : public CGuiWnd {
public:
    CGuiLabel cursorLabel, valueLabel, snapLabel, angleLabel;
    CGuiButton snapButton;
    CGuiEditFloat snapStepEdit;
    CGuiEditAngle angleStepEdit;

    void OnCreate() override;
    void Draw() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
};

class CEditorObjectWnd : public CGuiWnd {
public:
    CObjectPanel* panel = nullptr;
    CLevelObject* panelObject = nullptr; // the object the panel was made for
    unsigned panelGeneration = 0;        // gEditorGeneration when it was made

    void OnCreate() override;
    void OnDestroy() override;
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void RemoveChild(CGuiWnd* child) override;
    // Deletes the panel, if any.
    void DeletePanel();
    // The window's bottom fitted to the panel's children, the panel filling the client.
    void FitToPanel();
};

class CEditorLevelWnd : public CGuiWnd {
public:
    CGuiLabel nameLabel, materialLabel, ballLabel, backgroundLabel;
    CGuiEdit nameEdit;
    CGuiButton materialButton, ballButton, backgroundButton;
    CGuiFileDialog materialDialog, ballDialog, backgroundDialog, loadDialog;

    void OnCreate() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
    void OpenLoadDialog();
};

class CEditorPlayButton : public CGuiButton {
public:
    void OnCreate() override;
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
};

// The message box's text: the whole of it (more than a window text holds), line by line.
class CMessageLabel : public CGuiLabel {
public:
    char message[1024] = {};
    void Draw() override;
};

class CGuiMessageBox : public CGuiWnd {
public:
    CGuiButton okButton, cancelButton;
    CMessageLabel textLabel;

    // Sized to the text, centred on the screen, the modal window until a button closes
    // it. buttons: 1 "Ok", 2 "Ok" and "Cancel", otherwise none.
    void Show(const char* title, const char* message, int buttons);
    int OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) override;
};

extern CEditorToolbar* gEditorToolbar;
extern CEditorCursorWnd* gEditorCursorWnd;
extern CEditorLevelWnd* gEditorLevelWnd;
extern CEditorObjectWnd* gEditorObjectWnd;
extern CEditorPlayButton* gEditorPlayButton;
extern CGuiMessageBox gEditorMessageBox;

// The help text of the Help button.
extern const char kEditorHelpText[];

// The five windows anew under the root window, in the debug font, shown as editorState
// asks. Windows left from an earlier session are destroyed first.
void Editor_CreateWindows();
// The five windows and the message box destroyed and deleted.
void Editor_DestroyWindows();
// Every edit frame: the root over the screen, each window at its place.
void Editor_LayoutWindows();
// The rectangle moved away from the screen centre while a screen fade runs, by up to 100
// pixels along the line from the centre: (1 - fade)^2 x 100.
SGuiRect Wnd_ScaleRect(const SGuiRect& rect);
// Toolbar, cursor, level and object windows shown or hidden; the play button stays.
void Editor_ShowEditWindows(int shown);
// The message box over the editor (the editor's message call).
void Editor_ShowMessageBox(const char* title, const char* text);
// The window hooks of the level editor state (leveleditor.h), the mouse capture calls
// and the message call.
SEditorWindowHooks EditorWindows_Hooks();
void EditorWindows_Register();
