/*
 * Translates the two codes SDL gives for a key into a Windows virtual key and a DirectInput scan
 * code. One constant table, searched by scancode, holds both answers. The DirectInput code comes
 * from that table alone, so it depends only on where the key sits. The virtual key first tries the
 * keycode, for letters, punctuation and keypad navigation, and uses the table when none of these
 * gives a code. Zero means "no code" at every stage, which is what lets one lookup hand over to
 * the next.
 */
#include "platform/win32/keymap.h"

#include "platform/dinput/dikeys.h"

#include <SDL.h>

namespace {

// One row answers both questions for a key, and its two codes are independent: F16 has a virtual
// key but no DirectInput code, the keypad equals key has the reverse.
struct ScancodeEntry {
    // The search key, listed once per key. The other two columns do repeat: NONUSHASH and
    // BACKSLASH share both codes, so the table cannot be turned round to find one scancode from a
    // code.
    SDL_Scancode scancode;
    BYTE dik;
    // The left and right Shift, Control and Alt rows hold the same side-neutral code, so only the
    // DirectInput code tells the two sides apart.
    BYTE virtualKey;
};

// Every key SDL can name that has a place on a PC keyboard: its DirectInput scan code
// (the set-1 make code, extended keys with bit 7 set) and the virtual key a US layout
// gives it. A 0 means the platform has no code for that key.
const ScancodeEntry kScancodes[] = {
    {SDL_SCANCODE_A, DIK_A, 'A'},
    {SDL_SCANCODE_B, DIK_B, 'B'},
    {SDL_SCANCODE_C, DIK_C, 'C'},
    {SDL_SCANCODE_D, DIK_D, 'D'},
    {SDL_SCANCODE_E, DIK_E, 'E'},
    {SDL_SCANCODE_F, DIK_F, 'F'},
    {SDL_SCANCODE_G, DIK_G, 'G'},
    {SDL_SCANCODE_H, DIK_H, 'H'},
    {SDL_SCANCODE_I, DIK_I, 'I'},
    {SDL_SCANCODE_J, DIK_J, 'J'},
    {SDL_SCANCODE_K, DIK_K, 'K'},
    {SDL_SCANCODE_L, DIK_L, 'L'},
    {SDL_SCANCODE_M, DIK_M, 'M'},
    {SDL_SCANCODE_N, DIK_N, 'N'},
    {SDL_SCANCODE_O, DIK_O, 'O'},
    {SDL_SCANCODE_P, DIK_P, 'P'},
    {SDL_SCANCODE_Q, DIK_Q, 'Q'},
    {SDL_SCANCODE_R, DIK_R, 'R'},
    {SDL_SCANCODE_S, DIK_S, 'S'},
    {SDL_SCANCODE_T, DIK_T, 'T'},
    {SDL_SCANCODE_U, DIK_U, 'U'},
    {SDL_SCANCODE_V, DIK_V, 'V'},
    {SDL_SCANCODE_W, DIK_W, 'W'},
    {SDL_SCANCODE_X, DIK_X, 'X'},
    {SDL_SCANCODE_Y, DIK_Y, 'Y'},
    {SDL_SCANCODE_Z, DIK_Z, 'Z'},
    {SDL_SCANCODE_1, DIK_1, '1'},
    {SDL_SCANCODE_2, DIK_2, '2'},
    {SDL_SCANCODE_3, DIK_3, '3'},
    {SDL_SCANCODE_4, DIK_4, '4'},
    {SDL_SCANCODE_5, DIK_5, '5'},
    {SDL_SCANCODE_6, DIK_6, '6'},
    {SDL_SCANCODE_7, DIK_7, '7'},
    {SDL_SCANCODE_8, DIK_8, '8'},
    {SDL_SCANCODE_9, DIK_9, '9'},
    {SDL_SCANCODE_0, DIK_0, '0'},
    {SDL_SCANCODE_RETURN, DIK_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK, VK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, DIK_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, DIK_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH, VK_OEM_5},
    // The ISO key left of Enter sits where the US backslash is and sends its code.
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, DIK_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL, VK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1, VK_F1},
    {SDL_SCANCODE_F2, DIK_F2, VK_F1 + 1},
    {SDL_SCANCODE_F3, DIK_F3, VK_F1 + 2},
    {SDL_SCANCODE_F4, DIK_F4, VK_F1 + 3},
    {SDL_SCANCODE_F5, DIK_F5, VK_F1 + 4},
    {SDL_SCANCODE_F6, DIK_F6, VK_F1 + 5},
    {SDL_SCANCODE_F7, DIK_F7, VK_F1 + 6},
    {SDL_SCANCODE_F8, DIK_F8, VK_F1 + 7},
    {SDL_SCANCODE_F9, DIK_F9, VK_F1 + 8},
    {SDL_SCANCODE_F10, DIK_F10, VK_F1 + 9},
    {SDL_SCANCODE_F11, DIK_F11, VK_F1 + 10},
    {SDL_SCANCODE_F12, DIK_F12, VK_F1 + 11},
    {SDL_SCANCODE_F13, DIK_F13, VK_F1 + 12},
    {SDL_SCANCODE_F14, DIK_F14, VK_F1 + 13},
    {SDL_SCANCODE_F15, DIK_F15, VK_F1 + 14},
    {SDL_SCANCODE_F16, 0, VK_F1 + 15},
    {SDL_SCANCODE_F17, 0, VK_F1 + 16},
    {SDL_SCANCODE_F18, 0, VK_F1 + 17},
    {SDL_SCANCODE_F19, 0, VK_F1 + 18},
    {SDL_SCANCODE_F20, 0, VK_F1 + 19},
    {SDL_SCANCODE_F21, 0, VK_F1 + 20},
    {SDL_SCANCODE_F22, 0, VK_F1 + 21},
    {SDL_SCANCODE_F23, 0, VK_F1 + 22},
    {SDL_SCANCODE_F24, 0, VK_F24},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, DIK_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, DIK_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR, VK_PRIOR},
    {SDL_SCANCODE_DELETE, DIK_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, DIK_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT, VK_NEXT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, DIK_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, DIK_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, DIK_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER, VK_RETURN},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1, VK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2, VK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3, VK_NUMPAD3},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4, VK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5, VK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6, VK_NUMPAD6},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7, VK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8, VK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9, VK_NUMPAD9},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL, VK_DECIMAL},
    {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS, 0},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA, VK_SEPARATOR},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102, VK_OEM_102},
    {SDL_SCANCODE_APPLICATION, DIK_APPS, VK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER, 0},
    {SDL_SCANCODE_SLEEP, DIK_SLEEP, VK_SLEEP},
    {SDL_SCANCODE_EXECUTE, 0, VK_EXECUTE},
    {SDL_SCANCODE_HELP, 0, VK_HELP},
    {SDL_SCANCODE_SELECT, 0, VK_SELECT},
    {SDL_SCANCODE_STOP, DIK_STOP, 0},
    {SDL_SCANCODE_MUTE, DIK_MUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP, VK_VOLUME_UP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN, VK_VOLUME_DOWN},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1, 0},    // Japanese "Ro"
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA, VK_KANA}, // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN, 0},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT, VK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT, VK_NONCONVERT},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, DIK_LMENU, VK_MENU},
    {SDL_SCANCODE_LGUI, DIK_LWIN, VK_LWIN},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL, VK_CONTROL},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RALT, DIK_RMENU, VK_MENU},
    {SDL_SCANCODE_RGUI, DIK_RWIN, VK_RWIN},
    // X11 reports AltGr of some layouts as the mode switch: it is the right Alt key.
    {SDL_SCANCODE_MODE, DIK_RMENU, VK_MENU},
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK, VK_MEDIA_NEXT_TRACK},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK, VK_MEDIA_PREV_TRACK},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP, VK_MEDIA_STOP},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE, VK_MEDIA_PLAY_PAUSE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE, VK_VOLUME_MUTE},
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
    {SDL_SCANCODE_MAIL, DIK_MAIL, VK_LAUNCH_MAIL},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR, VK_LAUNCH_APP2},
    {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER, VK_LAUNCH_APP1},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH, VK_BROWSER_SEARCH},
    {SDL_SCANCODE_AC_HOME, DIK_WEBHOME, VK_BROWSER_HOME},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK, VK_BROWSER_BACK},
    {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD, VK_BROWSER_FORWARD},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP, VK_BROWSER_STOP},
    {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH, VK_BROWSER_REFRESH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES, VK_BROWSER_FAVORITES},
};

// Walks the table from the top and returns the first row that matches. The pointer leads into the
// constant table, so it stays valid and nobody frees it. A scancode without a row gives null,
// which both public functions turn into 0.
const ScancodeEntry* FindScancode(int scancode) {
    for (const ScancodeEntry& entry : kScancodes)
        if (entry.scancode == scancode)
            return &entry;
    return nullptr;
}

// Punctuation follows the layout: the character SDL reports for the key picks the
// virtual key a Windows layout gives that character.
UINT VirtualKeyOfPunctuation(int keycode) {
    // The result depends on the character alone and not on the key's place. On a German layout the
    // key at the US slash position reports a minus, so it gives VK_OEM_MINUS here, where the table
    // would give VK_OEM_2.
    switch (keycode) {
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    // Both characters belong to one virtual key. A US layout has them on the same key and reports
    // the equals sign; a layout with an unshifted plus key reports the plus.
    case SDLK_EQUALS:
    case SDLK_PLUS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    // A character outside this list, such as an accented letter, gives 0. The caller then takes
    // the virtual key of the key's position from the table.
    default:
        return 0;
    }
}

// Decides by position whether the character may choose the virtual key. The digit row is left out
// on purpose of the result: the French "6" key reports a minus when unshifted, and without this
// test it would become VK_OEM_MINUS instead of '6'.
bool IsPunctuationScancode(int scancode) {
    switch (scancode) {
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_EQUALS:
    case SDL_SCANCODE_LEFTBRACKET:
    case SDL_SCANCODE_RIGHTBRACKET:
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
    case SDL_SCANCODE_SEMICOLON:
    case SDL_SCANCODE_APOSTROPHE:
    case SDL_SCANCODE_GRAVE:
    case SDL_SCANCODE_COMMA:
    case SDL_SCANCODE_PERIOD:
    case SDL_SCANCODE_SLASH:
    // The extra ISO key beside the left Shift. Where it reports a character the switch above
    // knows, that character decides; where it reports "<", the lookup gives 0 and the table
    // supplies VK_OEM_102.
    case SDL_SCANCODE_NONUSBACKSLASH:
        return true;
    default:
        return false;
    }
}

// With Num Lock off the keypad digits are navigation keys; SDL then reports the
// navigation keycode for them.
UINT VirtualKeyOfKeypadNavigation(int keycode) {
    // The results are the same virtual keys the separate navigation block gives, so keypad 4
    // without Num Lock and the left arrow are both VK_LEFT. Their DirectInput codes still differ,
    // as those never look at the keycode.
    switch (keycode) {
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_END:
        return VK_END;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_UP:
        return VK_UP;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    // Keypad 5 has no direction to stand for; without Num Lock it is the Clear key.
    case SDLK_CLEAR:
        return VK_CLEAR;
    // With Num Lock on, the keycode is a keypad digit or the decimal point and ends here. The 0
    // sends the caller to the table, which gives VK_NUMPAD0 to VK_NUMPAD9 or VK_DECIMAL.
    default:
        return 0;
    }
}

// SDL numbers the keypad keys 1 to 9 and then 0 without a gap, so the range from KP_1 to KP_0
// covers exactly the ten digits. The period is added because it doubles as Delete. Enter and the
// operators have no navigation meaning and stay outside.
bool IsKeypadDigitScancode(int scancode) {
    return (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) ||
           scancode == SDL_SCANCODE_KP_PERIOD;
}

} // namespace

// The order of the tests matters. A letter keycode wins before the position is looked at: the
// French "M" key sits at the US semicolon position, and it must give 'M' and not a punctuation
// code. The sum works because both alphabets run without gaps: keycode 'c' is 2 past 'a', and 'A'
// + 2 is 'C'. Returns 0 for a key with no virtual key.
UINT Platform_VirtualKeyFromSdl(int sdlKeycode, int sdlScancode) {
    // Letters follow the layout (an AZERTY "A" key gives 'A'); digits stay on their row.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
        return static_cast<UINT>('A' + (sdlKeycode - SDLK_a));
    // Both arguments are needed here: the scancode admits the key, the keycode chooses the result.
    if (IsPunctuationScancode(sdlScancode)) {
        const UINT byCharacter = VirtualKeyOfPunctuation(sdlKeycode);
        // Returning only a nonzero code keeps a key with an unlisted character usable, since it
        // falls through to the code of its position.
        if (byCharacter)
            return byCharacter;
    }
    // Tested by scancode because the arrow keys report the same keycodes. Those need no
    // translation, as their table rows already hold the navigation codes.
    if (IsKeypadDigitScancode(sdlScancode)) {
        const UINT navigation = VirtualKeyOfKeypadNavigation(sdlKeycode);
        if (navigation)
            return navigation;
    }
    // Reached by digits, function keys, modifiers and whatever the steps above left open. It also
    // serves layouts without Latin letters: a Cyrillic letter is outside a to z, so the key at the
    // US A position still gives 'A'.
    const ScancodeEntry* entry = FindScancode(sdlScancode);
    return entry ? entry->virtualKey : 0;
}

// Takes no keycode, because DirectInput names keys by place. The French "A" key sits where a US
// keyboard has Q, so it gives DIK_Q here while its virtual key is 'A'. A scancode without a row
// and a row without a DirectInput code both give 0, so 0 must be read as "no key".
BYTE Platform_DikFromSdlScancode(int sdlScancode) {
    const ScancodeEntry* entry = FindScancode(sdlScancode);
    return entry ? entry->dik : 0;
}
