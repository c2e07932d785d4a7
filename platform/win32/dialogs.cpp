// The modal dialog runner: template controls in a small SDL window of their own, drawn
// with a software renderer (the game window's OpenGL context is never touched) and
// SDL2_ttf.
#include "platform/win32/dialogs.h"
#include "platform/win32/resourcetable.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/windowobject.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs a dialog to its end inside one call: it builds window objects from a template, disables the
// owner, sends WM_INITDIALOG, then loops over messages, painting and a short wait until the ended
// flag is set. SDL input is turned into posted messages, which the loop dispatches to the dialog
// procedure first and to the default handling after it. EndDialog only records the result; the
// loop notices, tears everything down and gives the owner back its input. Each window object
// carries its state in dialogState, and its kind says which type that pointer has. Headless
// dialogs take the same path without window, renderer or font.
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kFontPixels = 10; // about the 8-point dialog font, so template texts fit their boxes

// Per-control data, owned by the control's window object through dialogState. The range, position
// and step matter to progress bars only and start at 0 to 100, position 0, step 10.
struct ControlState {
    DialogControlKind kind;
    WORD resourceId = 0; // the picture of an icon or bitmap
    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
    int step = 10;
};

// One running dialog. It is allocated before the SDL window is opened and freed by Destroy, which
// also deletes the objects in controls. Renderer and font stay null when headless, so drawing code
// has to test them.
struct DialogState {
    const DialogTemplate* dialogTemplate = nullptr;
    DLGPROC proc = nullptr;
    std::vector<HWND__*> controls;
    // Set by EndDialog or by WM_QUIT. The modal loop tests it after each step that may run foreign
    // code, so no message is dispatched and nothing is painted once it is set.
    bool ended = false;
    INT_PTR result = 0;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    // The button that took the last left press, or null. It points into controls and is not owned;
    // it decides both the pressed look and whether a release counts as a click.
    HWND__* pressed = nullptr;
};

bool gHeadless = false;
PlatformDialogLoopHook gLoopHook = nullptr;
// SDL_ttf is started by the first dialog that opens a window and is then left running for the
// whole process.
bool gTtfStarted = false;

// Checks the handle through Window_Find and the kind before casting, because dialogState holds a
// ControlState in control windows. Null means the handle is not a live dialog.
DialogState* StateOf(HWND window) {
    HWND__* found = Window_Find(window);
    return found && found->kind == kDialogWindow ? static_cast<DialogState*>(found->dialogState)
                                                 : nullptr;
}

// Unlike StateOf this does no lookup, so the pointer must be null or a live window object. That
// lets Destroy still use it on a control it has just unregistered.
ControlState* ControlOf(HWND__* control) {
    return control && control->kind == kControlWindow
               ? static_cast<ControlState*>(control->dialogState)
               : nullptr;
}

// Integer division drops the fraction: 7 units give 42 / 4 = 10 pixels.
int PixelsX(int units) {
    return units * 6 / 4;
}

// Rounds down as well: 14 units give 182 / 8 = 22 pixels.
int PixelsY(int units) {
    return units * 13 / 8;
}

bool IsButton(const ControlState* control) {
    return control && (control->kind == DLGCTL_BUTTON || control->kind == DLGCTL_DEFBUTTON);
}

// The first match in template order wins, so of several controls sharing IDC_STATIC only the first
// can be reached by id. A null state is accepted, which lets callers pass the result of StateOf
// unchecked.
HWND__* FindControl(DialogState* state, int id) {
    if (!state)
        return nullptr;
    for (HWND__* control : state->controls)
        if (control->controlId == id)
            return control;
    return nullptr;
}

// ControlOf is used without a null test here because a control enters the list only after its kind
// and state have been set.
HWND__* DefaultButton(DialogState* state) {
    for (HWND__* control : state->controls)
        if (ControlOf(control)->kind == DLGCTL_DEFBUTTON)
            return control;
    return nullptr;
}

// Only marks the dialog. The modal loop draws at most once per pass, so several changes made while
// handling messages cost a single redraw.
void Repaint(HWND__* dialog) {
    if (dialog)
        dialog->needsPaint = true;
}

// A command from a button (or from Esc / Enter): queued, so the modal loop handles it
// after what came before.
void PostCommand(HWND__* dialog, int id, HWND__* control) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Esc and the close box: IDCANCEL unless its button is there and disabled.
void PostCancel(HWND__* dialog, DialogState* state) {
    HWND__* cancel = FindControl(state, IDCANCEL);
    if (!cancel || cancel->enabled)
        PostCommand(dialog, IDCANCEL, cancel);
}

// --- Controls ------------------------------------------------------------------------------

int ClampToRange(const ControlState* control, int position) {
    const int low = std::min(control->rangeMin, control->rangeMax);
    const int high = std::max(control->rangeMin, control->rangeMax);
    return std::clamp(position, low, high);
}

// Progress bar messages. Each change of range or position goes through ClampToRange and marks the
// parent dialog for repainting, as a control has no surface of its own. The setters answer with
// the former value, so it is read before anything is written.
LRESULT ProgressMessage(HWND__* window, ControlState* control, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    const int old = control->position;
    switch (message) {
    case PBM_SETRANGE: {
        // The old limits are packed into one value, the minimum in the low 16 bits and the maximum
        // in the high 16 bits.
        const LRESULT previous = MAKELPARAM(control->rangeMin, control->rangeMax);
        control->rangeMin = LOWORD(lParam);
        control->rangeMax = HIWORD(lParam);
        control->position = ClampToRange(control, control->position);
        Repaint(window->parent);
        return previous;
    }
    case PBM_SETRANGE32: {
        const LRESULT previous = MAKELPARAM(control->rangeMin, control->rangeMax);
        control->rangeMin = static_cast<int>(wParam);
        control->rangeMax = static_cast<int>(lParam);
        control->position = ClampToRange(control, control->position);
        Repaint(window->parent);
        return previous;
    }
    case PBM_SETPOS:
        control->position = ClampToRange(control, static_cast<int>(wParam));
        Repaint(window->parent);
        return old;
    case PBM_DELTAPOS:
        // The cast to int makes a negative wParam work as a step backwards.
        control->position = ClampToRange(control, old + static_cast<int>(wParam));
        Repaint(window->parent);
        return old;
    case PBM_SETSTEP: {
        const int previous = control->step;
        control->step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT:
        // Past the maximum, the excess is carried over to the minimum: with 0 to 100 and step 10,
        // 95 becomes 105 and then 5. Landing exactly on 100 does not wrap; the next step then
        // gives 10. The clamp covers the rest: a negative step stops at the minimum, and an excess
        // larger than the range stops at the maximum.
        control->position += control->step;
        if (control->position > control->rangeMax)
            control->position = control->rangeMin + (control->position - control->rangeMax);
        control->position = ClampToRange(control, control->position);
        Repaint(window->parent);
        return old;
    case PBM_GETRANGE:
        // A nonzero wParam asks for the lower limit, zero for the upper one.
        return wParam ? control->rangeMin : control->rangeMax;
    case PBM_GETPOS:
        return control->position;
    default:
        return 0;
    }
}

// Window procedure shared by all control kinds. Text lives in the window object, so the text
// messages work on each kind, while the progress messages reach only progress bars; anything else
// answers 0.
LRESULT ControlWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND__* window = Window_Find(hWnd);
    ControlState* control = ControlOf(window);
    if (!control)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        // A null lParam clears the text, as std::string must not be assigned from a null pointer.
        window->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        Repaint(window->parent);
        return TRUE;
    case WM_GETTEXT:
        return GetWindowTextA(window, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    default:
        break;
    }
    // The PBM_ values run from WM_USER + 1 to WM_USER + 8, and the same numbers may mean something
    // else to another control, hence the test of the kind.
    if (control->kind == DLGCTL_PROGRESS && message > WM_USER && message <= PBM_GETPOS)
        return ProgressMessage(window, control, message, wParam, lParam);
    return 0;
}

// Gives the dialog procedure the first chance at each message and applies the default handling
// only when it returns 0.
LRESULT DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND__* dialog = Window_Find(hWnd);
    DialogState* state = StateOf(dialog);
    if (!state)
        return 0;
    // The procedure's return value says only whether it handled the message. The answer for the
    // sender is taken from dialogResult in the window object, except for WM_INITDIALOG, which
    // answers TRUE.
    if (state->proc && state->proc(dialog, message, wParam, lParam))
        return message == WM_INITDIALOG ? TRUE : dialog->dialogResult;
    // What the platform's dialog does with what the procedure left alone.
    switch (message) {
    case WM_CLOSE:
        // Reached only if the procedure left WM_CLOSE alone; one that handles it decides for
        // itself whether the dialog ends.
        PostCancel(dialog, state);
        return 0;
    case WM_SETTEXT:
        Window_StoreText(dialog, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowTextA(dialog, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(dialog->text.size());
    default:
        return 0;
    }
}

// --- Input ---------------------------------------------------------------------------------

HWND__* ButtonAt(DialogState* state, int x, int y) {
    for (HWND__* control : state->controls) {
        if (!IsButton(ControlOf(control)) || !control->visible)
            continue;
        const RECT& rect = control->rect;
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
            return control;
    }
    return nullptr;
}

// Turns the SDL events of the dialog's window into posted messages and repaint marks. It never
// calls the dialog procedure itself, so a command keeps its place behind messages already queued.
void DialogEvent(HWND__* dialog, const SDL_Event& event) {
    DialogState* state = StateOf(dialog);
    if (!state)
        return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            HWND__* button = ButtonAt(state, event.button.x, event.button.y);
            // A press beside the buttons or on a disabled one clears the field, so a later release
            // over some button cannot match it.
            state->pressed = button && button->enabled ? button : nullptr;
            Repaint(dialog);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            HWND__* button = ButtonAt(state, event.button.x, event.button.y);
            // A click is a press and a release on the same enabled button.
            if (button && button == state->pressed && button->enabled)
                PostCommand(dialog, button->controlId, button);
            // Cleared on each left release, whether or not it made a click, so the button is drawn
            // raised again.
            state->pressed = nullptr;
            Repaint(dialog);
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            PostCancel(dialog, state);
        } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            // No keyboard focus is tracked, so Enter goes to the default button whatever was
            // clicked before; without an enabled default button it does nothing.
            HWND__* button = DefaultButton(state);
            if (button && button->enabled)
                PostCommand(dialog, button->controlId, button);
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN)
            Repaint(dialog);
        break;
    default:
        break;
    }
}

// --- Drawing -------------------------------------------------------------------------------

const SDL_Color kFace = {240, 240, 240, 255};
const SDL_Color kText = {0, 0, 0, 255};
const SDL_Color kGreyText = {160, 160, 160, 255};
const SDL_Color kEdge = {173, 173, 173, 255};
const SDL_Color kDefaultEdge = {0, 120, 215, 255};
const SDL_Color kButtonFace = {225, 225, 225, 255};
const SDL_Color kPressedFace = {204, 228, 247, 255};
const SDL_Color kProgressFill = {6, 176, 37, 255};

void SetColour(SDL_Renderer* renderer, SDL_Color colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

void Fill(SDL_Renderer* renderer, const RECT& rect, SDL_Color colour) {
    SetColour(renderer, colour);
    const SDL_Rect area = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    SDL_RenderFillRect(renderer, &area);
}

void Outline(SDL_Renderer* renderer, const RECT& rect, SDL_Color colour) {
    SetColour(renderer, colour);
    const SDL_Rect area = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    SDL_RenderDrawRect(renderer, &area);
}

// Converts Windows-1252 text for SDL_ttf, which takes UTF-8 here. Carriage returns are removed so
// that a "\r\n" leaves just the line feed that breaks wrapped text.
std::string DisplayText(const std::string& text) {
    std::string shown = Text_1252ToUtf8(text.c_str());
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    return shown;
}

enum TextPlacement { kTopLeft, kCentred, kMiddleLeft };

// Draws text inside a rectangle, wrapped at its width when asked, clipped to it.
void DrawText(DialogState* state, const std::string& text, const RECT& rect, SDL_Color colour,
              TextPlacement placement, bool wrap) {
    const std::string shown = DisplayText(text);
    if (shown.empty() || !state->font)
        return;
    // The width is raised to at least 1 below, since a negative one would become a huge unsigned
    // wrap width.
    const int width = rect.right - rect.left;
    SDL_Surface* surface =
        wrap ? TTF_RenderUTF8_Blended_Wrapped(state->font, shown.c_str(), colour,
                                              static_cast<Uint32>(std::max(width, 1)))
             : TTF_RenderUTF8_Blended(state->font, shown.c_str(), colour);
    if (!surface)
        return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(state->renderer, surface);
    if (texture) {
        // The target has the size of the rendered text, so glyphs are never stretched. Centred
        // text that is too wide sticks out on both sides and is cut by the clip: 50 pixels in a
        // box of 40 start 5 pixels left of it.
        SDL_Rect target = {rect.left, rect.top, surface->w, surface->h};
        if (placement == kCentred) {
            target.x = rect.left + (width - surface->w) / 2;
            target.y = rect.top + (rect.bottom - rect.top - surface->h) / 2;
        } else if (placement == kMiddleLeft) {
            target.y = rect.top + (rect.bottom - rect.top - surface->h) / 2;
        }
        const SDL_Rect clip = {rect.left, rect.top, width, rect.bottom - rect.top};
        SDL_RenderSetClipRect(state->renderer, &clip);
        SDL_RenderCopy(state->renderer, texture, nullptr, &target);
        // The clip belongs to the renderer, not to this one copy; left in place it would cut off
        // the controls drawn next.
        SDL_RenderSetClipRect(state->renderer, nullptr);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

// An icon or bitmap at its own size from the control's top-left corner, as the static
// controls of the platform show them, clipped to the control.
void DrawPicture(DialogState* state, const ResourcePicture* picture, const RECT& rect) {
    SDL_Surface* surface = Window_SurfaceFromPicture(picture);
    if (!surface)
        return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(state->renderer, surface);
    if (texture) {
        // Blending lets the dialog's face show through where the picture's alpha is transparent.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        const SDL_Rect target = {rect.left, rect.top, surface->w, surface->h};
        const SDL_Rect clip = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        SDL_RenderSetClipRect(state->renderer, &clip);
        SDL_RenderCopy(state->renderer, texture, nullptr, &target);
        SDL_RenderSetClipRect(state->renderer, nullptr);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

RECT Inset(const RECT& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// Paints one control in its stored rectangle, in the dialog's client pixels. Disabled static
// texts, buttons and group boxes get grey text, whereas edit texts keep the normal colour.
void DrawControl(DialogState* state, HWND__* window) {
    const ControlState* control = ControlOf(window);
    SDL_Renderer* renderer = state->renderer;
    const RECT& rect = window->rect;
    const SDL_Color textColour = window->enabled ? kText : kGreyText;
    switch (control->kind) {
    case DLGCTL_STATIC:
        DrawText(state, window->text, rect, textColour, kTopLeft, true);
        break;
    case DLGCTL_BUTTON:
    case DLGCTL_DEFBUTTON: {
        const bool pressed = state->pressed == window;
        Fill(renderer, rect, pressed ? kPressedFace : kButtonFace);
        const bool isDefault = control->kind == DLGCTL_DEFBUTTON && window->enabled;
        Outline(renderer, rect, isDefault ? kDefaultEdge : kEdge);
        if (isDefault)
            Outline(renderer, Inset(rect, 1), kDefaultEdge);
        DrawText(state, window->text, rect, textColour, kCentred, false);
        break;
    }
    case DLGCTL_GROUPBOX: {
        // The frame's top edge is lowered by half the font height so that it runs through the
        // middle of the caption; 6 stands in when there is no font.
        const int half = state->font ? TTF_FontHeight(state->font) / 2 : 6;
        Outline(renderer, {rect.left, rect.top + half, rect.right, rect.bottom}, kEdge);
        const std::string shown = DisplayText(window->text);
        int textWidth = 0, textHeight = 0;
        if (state->font && !shown.empty() &&
            TTF_SizeUTF8(state->font, shown.c_str(), &textWidth, &textHeight) == 0) {
            // This patch in the dialog's colour interrupts the frame behind the caption with 2
            // pixels to spare on each side: a 40-pixel text gets a patch from left + 6 to left +
            // 50 and is itself drawn from left + 8 to left + 48.
            const RECT label = {rect.left + 6, rect.top, rect.left + 10 + textWidth,
                                rect.top + textHeight};
            Fill(renderer, label, kFace);
            DrawText(state, window->text, {label.left + 2, label.top, label.right, label.bottom},
                     textColour, kTopLeft, false);
        }
        break;
    }
    case DLGCTL_EDIT:
        Outline(renderer, rect, kEdge);
        DrawText(state, window->text, Inset(rect, 3), kText, kMiddleLeft, false);
        break;
    case DLGCTL_EDIT_MULTILINE:
        Outline(renderer, rect, kEdge);
        DrawText(state, window->text, Inset(rect, 3), kText, kTopLeft, true);
        break;
    case DLGCTL_PROGRESS: {
        Fill(renderer, rect, {230, 230, 230, 255});
        Outline(renderer, rect, {188, 188, 188, 255});
        const int span = control->rangeMax - control->rangeMin;
        // An empty range would divide by zero, and a reversed one has no filled part; both show
        // just the empty trough.
        if (span > 0) {
            const RECT inner = Inset(rect, 1);
            const int full = inner.right - inner.left;
            // The product is formed in 64 bits because a wide range times the pixel width can
            // exceed 32: 50,000,000 times 300 is 15,000,000,000. The division rounds down, so
            // position 1 of 3 fills 33 of 100 pixels.
            const long long done =
                static_cast<long long>(control->position - control->rangeMin) * full / span;
            Fill(renderer,
                 {inner.left, inner.top, inner.left + static_cast<LONG>(done), inner.bottom},
                 kProgressFill);
        }
        break;
    }
    case DLGCTL_ICON:
        DrawPicture(state, Resources_FindPicture(kResourceIcon, control->resourceId), rect);
        break;
    case DLGCTL_BITMAP:
        DrawPicture(state, Resources_FindPicture(kResourceBitmap, control->resourceId), rect);
        break;
    }
}

// Redraws the whole dialog in template order, so later controls lie over earlier ones. A headless
// dialog returns at once and keeps its paint mark, which has no further effect.
void Render(HWND__* dialog, DialogState* state) {
    if (!state->renderer)
        return;
    SetColour(state->renderer, kFace);
    SDL_RenderClear(state->renderer);
    for (HWND__* control : state->controls)
        if (control->visible)
            DrawControl(state, control);
    SDL_RenderPresent(state->renderer);
    dialog->needsPaint = false;
}

// --- Set-up and tear-down -------------------------------------------------------------------

bool OpenWindow(HWND__* dialog, DialogState* state, HWND__* owner) {
    if (!Platform_InitVideo())
        return false;
    if (!gTtfStarted) {
        if (TTF_Init() != 0)
            return false;
        gTtfStarted = true;
    }
    state->font = TTF_OpenFont(kFontPath, kFontPixels);
    if (!state->font)
        return false;
    const int width = dialog->rect.right - dialog->rect.left;
    const int height = dialog->rect.bottom - dialog->rect.top;
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    // Centred on the owner when it shows, as the game's dialogs centre themselves.
    if (owner && owner->visible && !IsIconic(owner)) {
        RECT area;
        GetWindowRect(owner, &area);
        // With an owner 800 pixels wide at x = 100, a dialog 300 wide starts at 100 + 500 / 2 =
        // 350.
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    dialog->sdlWindow = SDL_CreateWindow(Text_1252ToUtf8(dialog->text.c_str()).c_str(), x, y, width,
                                         height, SDL_WINDOW_SHOWN);
    if (!dialog->sdlWindow)
        return false;
    state->renderer = SDL_CreateRenderer(dialog->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!state->renderer)
        return false;
    // Until now the rectangle held only the size at origin 0, 0. It now takes the position SDL
    // reports for the window.
    int left = 0, top = 0;
    SDL_GetWindowPosition(dialog->sdlWindow, &left, &top);
    dialog->rect = {left, top, left + width, top + height};
    return true;
}

// Also cleans up after an OpenWindow that stopped halfway, hence the test of each field. The
// renderer goes before the window it draws to, and the fields are set to null so that none keeps a
// dead pointer.
void CloseWindow(HWND__* dialog, DialogState* state) {
    if (state->renderer)
        SDL_DestroyRenderer(state->renderer);
    if (dialog->sdlWindow)
        SDL_DestroyWindow(dialog->sdlWindow);
    // SDL_ttf itself stays initialised for later dialogs.
    if (state->font)
        TTF_CloseFont(state->font);
    dialog->sdlWindow = nullptr;
    state->renderer = nullptr;
    state->font = nullptr;
}

// Frees everything the dialog owns, state included, so neither pointer may be used afterwards.
// Each window is unregistered before its deletion so that Window_Find is not left with a dead
// entry, and a control's state is deleted before the control that leads to it.
void Destroy(HWND__* dialog, DialogState* state) {
    for (HWND__* control : state->controls) {
        Window_Unregister(control);
        delete ControlOf(control);
        delete control;
    }
    state->controls.clear();
    // Timers and messages are dropped while the dialog object still exists and is registered.
    Timers_DropWindow(dialog);
    Messages_DropWindow(dialog);
    Window_Unregister(dialog);
    CloseWindow(dialog, state);
    delete state;
    delete dialog;
}

// Both ranges include their ends. WM_TIMER, WM_COMMAND and WM_CLOSE lie outside them, so a
// disabled window still receives those.
bool IsInput(UINT message) {
    return (message >= WM_KEYDOWN && message <= 0x0109) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// One pass of the platform's modal loop: every queued message of the thread, input for
// disabled windows dropped; WM_QUIT is posted again for the loop outside and ends the
// dialog.
void HandleMessages(HWND__* dialog, DialogState* state) {
    MSG message;
    // The null window takes in messages for the thread's other windows as well. Testing ended
    // before each fetch leaves the remaining messages in the queue once a handler has called
    // EndDialog.
    while (!state->ended && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The exit code travels on in wParam. The loop has to stop right here, as it would
            // otherwise fetch the WM_QUIT it has just posted; with nested dialogs each loop passes
            // it on in turn.
            PostQuitMessage(static_cast<int>(message.wParam));
            state->ended = true;
            state->result = 0;
            break;
        }
        HWND__* target = Window_Find(message.hwnd);
        // The message has already been removed from the queue, so skipping it discards it. This is
        // what keeps keys and clicks from the disabled owner.
        if (IsInput(message.message) && target && !target->enabled)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    (void)dialog;
}

} // namespace

// Creates the dialog, runs its modal loop and destroys it before returning. The template is used
// in place, so it must stay valid for the whole call. The owner may be null. Failures return -1
// before the procedure has been called.
INT_PTR DialogBoxIndirectParamA(HINSTANCE /*hInstance*/, const DialogTemplate* dialogTemplate,
                                HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    if (!dialogTemplate || !lpDialogFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HWND__* owner = Window_Find(hWndParent);
    HWND__* dialog = new HWND__;
    DialogState* state = new DialogState;
    state->dialogTemplate = dialogTemplate;
    state->proc = lpDialogFunc;
    dialog->kind = kDialogWindow;
    dialog->proc = DialogWindowProc;
    dialog->parent = owner;
    dialog->text = dialogTemplate->title ? dialogTemplate->title : "";
    dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    dialog->visible = true;
    dialog->dialogState = state;
    dialog->rect = {0, 0, PixelsX(dialogTemplate->cx), PixelsY(dialogTemplate->cy)};
    // Either headless switch skips OpenWindow altogether. On failure nothing has been registered
    // and no controls exist yet, so closing the partial window and deleting the two objects is
    // enough.
    if (!gHeadless && !Window_Headless() && !OpenWindow(dialog, state, owner)) {
        CloseWindow(dialog, state);
        delete state;
        delete dialog;
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    dialog->eventHandler = DialogEvent;
    Window_Register(dialog);
    Messages_EnsureListener();

    HWND__* firstButton = nullptr;
    for (int index = 0; index < dialogTemplate->controlCount; ++index) {
        const DialogControlTemplate& item = dialogTemplate->controls[index];
        HWND__* control = new HWND__;
        control->kind = kControlWindow;
        control->proc = ControlWindowProc;
        control->parent = dialog;
        control->controlId = item.id;
        control->text = item.text ? item.text : "";
        control->visible = true;
        control->style = WS_CHILD | WS_VISIBLE;
        // Far edges are converted from the sum in dialog units rather than by adding two rounded
        // sizes, so neighbouring controls meet: x = 3 and cx = 3 end at PixelsX(6) = 9, where 4 +
        // 4 would give 8.
        control->rect = {PixelsX(item.x), PixelsY(item.y), PixelsX(item.x + item.cx),
                         PixelsY(item.y + item.cy)};
        ControlState* controlState = new ControlState;
        controlState->kind = item.kind;
        controlState->resourceId = item.resourceId;
        control->dialogState = controlState;
        Window_Register(control);
        state->controls.push_back(control);
        if (!firstButton && IsButton(controlState))
            firstButton = control;
    }

    // Modal: the owner takes no input while the dialog runs.
    const bool ownerWasEnabled = owner && owner->enabled;
    if (owner)
        EnableWindow(owner, FALSE);
    // Remembered before the dialog is noted as active, so that activation can go back to it at the
    // end.
    HWND previousActive = GetActiveWindow();
    Window_NoteActivation(dialog, true);

    // Called directly rather than posted, so the procedure has set up its controls before any
    // queued message is handled or anything is painted. An EndDialog made in here is honoured too:
    // the loop below is then never entered.
    DialogWindowProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstButton), dwInitParam);
    dialog->needsPaint = true;
    while (!state->ended) {
        HandleMessages(dialog, state);
        if (state->ended)
            break;
        // The hook may call EndDialog, hence the second test of ended after it.
        if (gLoopHook)
            gLoopHook(dialog);
        if (state->ended)
            break;
        if (dialog->needsPaint)
            Render(dialog, state);
        // The wait is cut to 10 ms at most, so messages and timers are looked at again soon even
        // without SDL events: a timer due in 3 ms gives 3, while none (negative) or one due in 500
        // ms gives 10.
        int wait = Timers_MillisecondsUntilDue(nullptr);
        if (wait < 0 || wait > 10)
            wait = 10;
        // With a null event pointer SDL only waits and leaves the event in its queue for the next
        // pass. Without a window, Sleep gets at least 1 ms so that a timer already due does not
        // make the loop spin.
        if (dialog->sdlWindow)
            SDL_WaitEventTimeout(nullptr, wait);
        else
            Sleep(static_cast<DWORD>(std::max(wait, 1)));
    }

    // Copied out first because Destroy deletes the state.
    const INT_PTR result = state->result;
    Destroy(dialog, state);
    // A handler may have destroyed the owner during the loop, so it is looked up again before use.
    // An owner that was already disabled when the dialog opened stays disabled.
    if (owner && Window_Find(owner) && ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (Window_Find(previousActive))
        Window_NoteActivation(previousActive, true);
    return result;
}

// Only integer resource ids are resolved; a template given by string name ends in the same error
// as an unknown id.
INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    const DialogTemplate* dialogTemplate =
        IS_INTRESOURCE(lpTemplateName) ? Resources_FindDialog(LOWORD(lpTemplateName)) : nullptr;
    if (!dialogTemplate) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamA(hInstance, dialogTemplate, hWndParent, lpDialogFunc,
                                   dwInitParam);
}

// Destroys nothing, so the procedure may go on using the dialog and its controls until it returns.
// A second call before the loop notices replaces the result.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    DialogState* state = StateOf(hDlg);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = nResult;
    return TRUE;
}

// A handle that is not a dialog and an id that is not in it both give null with the same error
// code.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    HWND__* control = FindControl(StateOf(hDlg), nIDDlgItem);
    if (!control)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return control;
}

// Returns 0 for anything but a control, without setting an error; a control made with IDC_STATIC
// returns -1.
int GetDlgCtrlID(HWND hWnd) {
    HWND__* window = Window_Find(hWnd);
    return window && window->kind == kControlWindow ? window->controlId : 0;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SetWindowTextA(control, lpString) : FALSE;
}

// When the control is missing, the buffer still becomes an empty string, provided it has room for
// the terminator.
UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    if (!control) {
        if (lpString && cchMax > 0)
            lpString[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, lpString, cchMax));
}

// A missing control answers 0, which can also be a genuine reply.
LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(hDlg, nIDDlgItem);
    return control ? SendMessageA(control, Msg, wParam, lParam) : 0;
}

// Read when a dialog is created, so a dialog already running keeps its window.
void Platform_SetDialogsHeadless(bool headless) {
    gHeadless = headless;
}

// One hook serves every modal loop, nested ones included. It is read anew on each pass, so a hook
// may replace or remove itself.
void Platform_SetDialogLoopHook(PlatformDialogLoopHook hook) {
    gLoopHook = hook;
}

// TRUE means that the command was queued, not that it was handled: the procedure sees it when the
// modal loop next takes messages.
BOOL Platform_DialogClickButton(HWND hDlg, int id) {
    DialogState* state = StateOf(hDlg);
    HWND__* button = FindControl(state, id);
    if (!button || !IsButton(ControlOf(button)) || !button->enabled)
        return FALSE;
    PostCommand(Window_Find(hDlg), id, button);
    return TRUE;
}

// Works for each kind of control and for headless dialogs too, as the rectangles come from the
// template and not from the SDL window.
BOOL Platform_DialogControlRect(HWND hDlg, int id, RECT* rect) {
    HWND__* control = FindControl(StateOf(hDlg), id);
    if (!control || !rect)
        return FALSE;
    *rect = control->rect;
    return TRUE;
}
