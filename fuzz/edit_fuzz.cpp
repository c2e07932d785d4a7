// Key, character and mouse sequences into every kind of edit field. Whatever arrives, a
// field keeps its text within its 63 characters, its caret and selection inside the text
// and its visible span inside the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/d3dapp.h"
#include "graphics/font.h"
#include "gui/edit.h"
#include "gui/wndmgr.h"
#include "platform/win32/keymap.h"

namespace {

const uint32_t kKeys[] = {VK_RETURN, VK_TAB,  VK_LEFT, VK_RIGHT, VK_DELETE,
                          VK_BACK,   VK_HOME, VK_END,  'A',      VK_ESCAPE};

// Runs once per process, giving the fields a screen size and font metrics without a device.
// Advances run from 3.5 to 13.5.
void SetUpOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    gScreenWidth = 800;
    gScreenHeight = 600;
    // Characters of varied widths, so that spans and hit positions are not uniform.
    for (int c = 0; c < FNT_GLYPH_COUNT; ++c)
        gDefaultFont.advance[c] = static_cast<float>(3 + c % 11) + 0.5f;
    gDefaultFont.heightMetric = 16.0f;
    WndMgr_Init();
}

void Check(CGuiEdit& field) {
    const int32_t length = static_cast<int32_t>(std::strlen(field.text));
    // The field's own length must also agree with the terminated text.
    if (length > EDIT_MAX_LENGTH || field.Length() != length)
        std::abort();
    // An empty selection, with both ends equal, is allowed.
    if (field.selStart < 0 || field.selStart > field.selEnd || field.selEnd > length)
        std::abort();
    if (field.caret < 0 || field.caret > length)
        std::abort();
    if (field.viewFirst < 0 || field.viewFirst > field.viewEnd || field.viewEnd > length)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    CGuiWnd holder;
    holder.Create(0, 0, 400, 300, nullptr, 0);
    CGuiEdit text;
    CGuiEditFloat real;
    CGuiEditPos position;
    CGuiEditAngle angle;
    CGuiEditInt number;
    CGuiEdit* fields[] = {&text, &real, &position, &angle, &number};
    const uint32_t styles[] = {0, WS_GUI_ALIGNRIGHT, WS_GUI_ALIGNCENTRE, WS_GUI_SUNKEN, 0};
    // Widths grow from 40 to 160 pixels, so the same text overflows some fields sooner than
    // others.
    for (int i = 0; i < 5; ++i)
        fields[i]->Create(10, 10 + 40 * i, 10 + 40 + 30 * i, 30 + 40 * i, &holder, styles[i]);

    size_t at = 0;
    // Yields 0 past the end, so a last lone operation byte still gets an argument.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t op = next();
        // The high four bits pick the field and the low three the action: 0x23 presses the mouse
        // button in the position field.
        CGuiEdit& field = *fields[(op >> 4) % 5];
        const uint8_t argument = next();
        // Reaches from 20 pixels left of the field to 235 right of its left edge, so hits outside
        // it are covered too.
        const uintptr_t x = static_cast<uintptr_t>(field.absRect.left - 20 + argument);
        switch (op & 7) {
        case 0:
            field.OnMessage(GM_KEYDOWN, kKeys[argument % 10], 0);
            break;
        case 1:
        case 2:
            // Sign-extended, so bytes from 0x80 up arrive as negative characters.
            field.OnMessage(GM_CHAR, static_cast<uintptr_t>(static_cast<int8_t>(argument)), 0);
            break;
        case 3:
            // Messages go straight to the field, so the hovered window is set by hand.
            hoverWnd = &field;
            field.OnMessage(GM_LBUTTONDOWN, x, 20);
            break;
        case 4:
            field.OnMessage(GM_MOUSEMOVE, x, 20);
            break;
        case 5:
            field.OnMessage(GM_LBUTTONUP, x, 20);
            break;
        case 6:
            if (argument & 1)
                field.KillFocus();
            else
                field.SetFocus(argument & 2);
            break;
        default:
            field.Draw(); // no device: only the span follows the caret
            break;
        }
        // Checks every field, as an action on one may change another, for instance through the
        // focus.
        for (CGuiEdit* each : fields)
            Check(*each);
    }
    // The input may end between a press and its release, so capture is dropped before the windows
    // go away.
    WndMgr_ReleaseCapture();
    holder.Destroy();
    return 0;
}
