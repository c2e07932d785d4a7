// The two key tables: SDL key events to Windows virtual keys (window messages) and to
// DirectInput scan codes (the keyboard device).
#include "platform/dinput/dikeys.h"
#include "platform/win32/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// One key press as SDL reports it, with the two codes expected from it. The name only labels
// failures.
struct KeyCase {
    const char* name;
    // The keycode follows the active layout, while the scancode names the physical position. Rows
    // where the two disagree show which one decides each result.
    int keycode;
    int scancode;
    // 0 means that the key has no virtual key. Left and right Shift, Ctrl and Alt share one value
    // here and differ only in their DirectInput codes.
    UINT virtualKey;
    // 0 means that there is no DirectInput code, as for F24, which still has a virtual key. An
    // extended key carries its base code plus 0x80: keypad 8 is 0x48 and the up arrow 0xC8, keypad
    // 0 is 0x52 and Insert 0xD2.
    BYTE dik;
};

// The virtual key comes from the keycode where that names a known key and otherwise falls back on
// the position: "&" on the US 1 key still gives '1', and 0xF6 on the semicolon key gives VK_OEM_1.
// The hex values in the last column are written out so that they do not depend on the header's
// constants. The last two rows check that an unknown key and the highest scancode give 0 in both
// tables.
const KeyCase kKeyCases[] = {
    {"letter", SDLK_a, SDL_SCANCODE_A, 'A', DIK_A},
    {"letter z", SDLK_z, SDL_SCANCODE_Z, 'Z', DIK_Z},
    // An AZERTY keyboard: the key in the US "Q" place types "a".
    {"azerty letter follows layout", SDLK_a, SDL_SCANCODE_Q, 'A', DIK_Q},
    {"digit", SDLK_1, SDL_SCANCODE_1, '1', DIK_1},
    {"digit zero", SDLK_0, SDL_SCANCODE_0, '0', DIK_0},
    // On AZERTY the digit row types "&" unshifted; Windows still gives VK '1'.
    {"azerty digit row", SDLK_AMPERSAND, SDL_SCANCODE_1, '1', DIK_1},
    {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE, DIK_ESCAPE},
    {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN, DIK_RETURN},
    {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VK_BACK, DIK_BACK},
    {"tab", SDLK_TAB, SDL_SCANCODE_TAB, VK_TAB, DIK_TAB},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE, DIK_SPACE},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, VK_F1, DIK_F1},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, VK_F10, DIK_F10},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, VK_F11, DIK_F11},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, VK_F12, DIK_F12},
    {"F13", SDLK_F13, SDL_SCANCODE_F13, 0x7C, DIK_F13},
    {"F24 has no scan code", SDLK_F24, SDL_SCANCODE_F24, VK_F24, 0},
    {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT, DIK_LSHIFT},
    {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT, DIK_RSHIFT},
    {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL, DIK_LCONTROL},
    {"right ctrl (extended)", SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL, 0x9D},
    {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU, DIK_LMENU},
    {"right alt (extended)", SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU, 0xB8},
    {"left windows (extended)", SDLK_LGUI, SDL_SCANCODE_LGUI, VK_LWIN, 0xDB},
    {"right windows (extended)", SDLK_RGUI, SDL_SCANCODE_RGUI, VK_RWIN, 0xDC},
    {"menu key (extended)", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, VK_APPS, 0xDD},
    {"up (extended)", SDLK_UP, SDL_SCANCODE_UP, VK_UP, 0xC8},
    {"down (extended)", SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN, 0xD0},
    {"left (extended)", SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT, 0xCB},
    {"right (extended)", SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT, 0xCD},
    {"home (extended)", SDLK_HOME, SDL_SCANCODE_HOME, VK_HOME, 0xC7},
    {"end (extended)", SDLK_END, SDL_SCANCODE_END, VK_END, 0xCF},
    {"page up (extended)", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR, 0xC9},
    {"page down (extended)", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0xD1},
    {"insert (extended)", SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT, 0xD2},
    {"delete (extended)", SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE, 0xD3},
    {"print screen (extended)", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0xB7},
    {"pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, VK_PAUSE, 0xC5},
    {"caps lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, DIK_CAPITAL},
    {"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45},
    {"scroll lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46},
    {"keypad enter (extended)", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x9C},
    {"keypad divide (extended)", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0xB5},
    {"keypad multiply", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37},
    {"keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A},
    {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E},
    {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52},
    {"keypad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47},
    {"keypad period", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53},
    // Num Lock off: the keypad 8 is an up arrow, though DirectInput still sees the keypad.
    {"keypad 8 without num lock", SDLK_UP, SDL_SCANCODE_KP_8, VK_UP, 0x48},
    {"keypad 0 without num lock", SDLK_INSERT, SDL_SCANCODE_KP_0, VK_INSERT, 0x52},
    {"minus", SDLK_MINUS, SDL_SCANCODE_MINUS, VK_OEM_MINUS, DIK_MINUS},
    {"equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, VK_OEM_PLUS, DIK_EQUALS},
    {"left bracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, DIK_LBRACKET},
    {"right bracket", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, DIK_RBRACKET},
    {"backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, VK_OEM_5, DIK_BACKSLASH},
    {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1, DIK_SEMICOLON},
    {"apostrophe", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, VK_OEM_7, DIK_APOSTROPHE},
    {"grave", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VK_OEM_3, DIK_GRAVE},
    {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, VK_OEM_COMMA, DIK_COMMA},
    {"period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, DIK_PERIOD},
    {"slash", SDLK_SLASH, SDL_SCANCODE_SLASH, VK_OEM_2, DIK_SLASH},
    // A German layout: "-" sits on the US slash key.
    {"punctuation follows layout", SDLK_MINUS, SDL_SCANCODE_SLASH, VK_OEM_MINUS, DIK_SLASH},
    // A character with no US key keeps the key's US code.
    {"non-US character on a punctuation key", 0xF6 /* o umlaut */, SDL_SCANCODE_SEMICOLON, VK_OEM_1,
     DIK_SEMICOLON},
    {"ISO key beside left shift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56},
    {"ISO hash key", SDLK_BACKSLASH, SDL_SCANCODE_NONUSHASH, VK_OEM_5, DIK_BACKSLASH},
    {"mute (extended)", SDLK_MUTE, SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0xA0},
    {"volume up (extended)", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0xB0},
    {"next track (extended)", SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0x99},
    {"browser back (extended)", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK, 0xEA},
    {"japanese yen", 0, SDL_SCANCODE_INTERNATIONAL3, 0, 0x7D},
    {"japanese convert", 0, SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0x79},
    {"unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0},
    {"scancode beyond the table", 0, SDL_NUM_SCANCODES - 1, 0, 0},
};

// Runs each row through both translations, with the row's name attached to a failure.
TEST(KeyMap, TranslatesSdlKeysToVirtualKeysAndScanCodes) {
    for (const KeyCase& key : kKeyCases) {
        SCOPED_TRACE(key.name);
        // Needs both codes: the same SDLK_UP comes from the arrow key and from keypad 8 without
        // Num Lock, and the scancode alone cannot tell which character a layout puts on a key.
        EXPECT_EQ(Platform_VirtualKeyFromSdl(key.keycode, key.scancode), key.virtualKey);
        // Gets the scancode only, so the layout cannot affect it. The AZERTY row therefore expects
        // 'A' as virtual key but DIK_Q as scan code.
        EXPECT_EQ(Platform_DikFromSdlScancode(key.scancode), key.dik);
    }
}

// Walks the whole scancode range rather than chosen rows, so a code entered twice in the table is
// found even if no sample above uses that key.
TEST(KeyMap, EveryScanCodeBelongsToOneKeyOnly) {
    // Two SDL keys may share a DirectInput code only where one physical key has two SDL
    // names.
    const std::set<std::pair<int, int>> aliases = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_RALT, SDL_SCANCODE_MODE},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
    };
    // Maps each DirectInput code to the lowest scancode that produced it.
    std::map<int, int> firstScancodeOfDik;
    // Counts scancodes with a code, aliases included. The minimum checked at the end keeps an
    // empty table, which has no repeats, from passing.
    int mapped = 0;
    // Ascending order matters: a repeat is looked up as the earlier scancode followed by the later
    // one, so each alias pair above must list its lower scancode first.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const BYTE dik = Platform_DikFromSdlScancode(scancode);
        // 0 is shared by all keys without a code and must be left out before the repeat check, or
        // the second such key would count as a repeat.
        if (!dik)
            continue;
        ++mapped;
        // emplace keeps an existing entry and returns it with false. For the ISO hash key it finds
        // the backslash scancode already stored, and that pair is among the permitted aliases.
        const auto first = firstScancodeOfDik.emplace(dik, scancode);
        if (!first.second) {
            EXPECT_TRUE(aliases.count({first.first->second, scancode}))
                << SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) << " repeats 0x"
                << std::hex << int(dik);
        }
    }
    // Letters, digits, the function keys, the keypad, the navigation block and more.
    EXPECT_GE(mapped, 110);
}

} // namespace
