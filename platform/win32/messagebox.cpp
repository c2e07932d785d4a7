// Message boxes over SDL's message box.
#include "platform/win32/windowobject.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace {

// While this is null, boxes go to SDL. Once set, the hook replaces that whole path and its return
// value becomes the caller's result as is.
PlatformMessageBoxHook gHook = nullptr;

// The list is never empty, which MessageBoxA relies on when it takes front(). Labels are string
// literals, so the bare pointers stay valid.
struct ButtonSet {
    std::vector<std::pair<int, const char*>> buttons; // result, label; first is default
    int escape;                                       // the result of Esc (0: none)
};

// The low four bits are one number, not separate flags: MB_YESNO | MB_ICONHAND is 0x14, which
// masks to 4 and gives Yes and No. Unlisted values get a lone OK.
ButtonSet ButtonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}, 0};
    case MB_YESNOCANCEL:
        return {{{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    case MB_YESNO:
        return {{{IDYES, "Yes"}, {IDNO, "No"}}, 0};
    case MB_RETRYCANCEL:
        return {{{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    default:
        return {{{IDOK, "OK"}}, IDOK};
    }
}

// The icon bits are compared as a whole, because MB_ICONEXCLAMATION (0x30) contains the bit of
// MB_ICONHAND (0x10).
Uint32 IconFlags(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONASTERISK:
    case MB_ICONQUESTION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

} // namespace

void Platform_SetMessageBoxHook(PlatformMessageBoxHook hook) {
    gHook = hook;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    // The hook gets the text before conversion to UTF-8, and never a null text or caption.
    if (gHook)
        return gHook(hWnd, text, caption, uType);

    // Both strings must outlive the SDL call, since box keeps only their c_str() pointers.
    const std::string utf8Text = Text_1252ToUtf8(text);
    const std::string utf8Caption = Text_1252ToUtf8(caption);
    const ButtonSet set = ButtonsOf(uType);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t index = 0; index < set.buttons.size(); ++index) {
        SDL_MessageBoxButtonData button = {};
        button.buttonid = set.buttons[index].first;
        button.text = set.buttons[index].second;
        if (index == 0)
            button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // A lone OK matches here too, so it answers both Return and Esc. With escape 0 no button
        // matches.
        if (button.buttonid == set.escape)
            button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back(button);
    }
    HWND__* owner = Window_Find(hWnd);
    SDL_MessageBoxData box = {};
    box.flags = IconFlags(uType);
    box.window = owner ? owner->sdlWindow : nullptr;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    int pressed = 0;
    // Headless is tested first, so SDL is not called then. The 0 returned below matches no
    // button's result.
    if (Window_Headless() || SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No display to show it on: the message still reaches whoever started the game.
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // Closing the box without a button counts as Esc, or as the only button.
    if (pressed < 0)
        pressed = set.escape ? set.escape : set.buttons.front().first;
    return pressed;
}
