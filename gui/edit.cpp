// Edit fields: keys, characters, mouse selection, the visible span and the numeric forms.
#include "gui/edit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "platform/dinput/dikeys.h"
#include "platform/win32/keymap.h"

uint32_t gSelectionColor = 0x80000000;

namespace {

const float kTwoPi = 6.28318530718f;

// Draws the field, with a red frame if asked, and then resets both frame globals so that later
// controls are not tinted. The call names CGuiEdit::Draw explicitly because a virtual call would
// land in the numeric field's Draw again and never end.
void DrawTintedFrame(CGuiEdit* field, bool red) {
    if (red) {
        gFrameColor = 0xFFFF0000;
        gFrameSpecular = 0xFF400000;
    }
    field->CGuiEdit::Draw();
    gFrameColor = 0xFFFFFFFF;
    gFrameSpecular = 0xFF000000;
}

} // namespace

// --- Text field ------------------------------------------------------------------------------

void CGuiEdit::OnCreate() {
    anchor = selStart = selEnd = caret = 0;
    Refit();
}

int32_t CGuiEdit::Length() const {
    return static_cast<int32_t>(strnlen(text, EDIT_MAX_LENGTH));
}

// Restores 0 <= selStart <= selEnd <= length and keeps the caret within the text. A drag to the
// left leaves the ends reversed: from 7 to 3 the selection becomes 3 to 7, while the caret stays
// at 3.
void CGuiEdit::Normalise() {
    if (selStart > selEnd)
        std::swap(selStart, selEnd);
    const int32_t length = Length();
    selStart = std::clamp(selStart, 0, length);
    selEnd = std::clamp(selEnd, selStart, length);
    caret = std::clamp(caret, 0, length);
}

// The caret keeps its place unless the new text is shorter, and the selection collapses onto it.
// OnChange is not called here, so SetFloat and SetInt can rewrite the text without it being parsed
// again.
void CGuiEdit::SetText(const char* newText) {
    CGuiWnd::SetText(newText);
    caret = std::min(caret, Length());
    selStart = selEnd = anchor = caret;
    Normalise();
    Refit();
}

int CGuiEdit::SetFocus(int selectAll) {
    keyFocusWnd = this;
    if (selectAll) {
        selStart = 0;
        selEnd = caret = Length();
    }
    return 1;
}

void CGuiEdit::KillFocus() {
    // The caret moves to 0 before Refit, so the view scrolls back to the start of the text.
    caret = 0;
    selStart = selEnd = 0;
    Refit();
    keyFocusWnd = nullptr;
}

// The numeric fields override this to parse first and then call it, so the parent already finds
// the new value when GM_CHANGED arrives.
void CGuiEdit::OnChange() {
    Refit();
    WndMgr_SendMessage(parent, GM_CHANGED, reinterpret_cast<uintptr_t>(this), 0);
}

int CGuiEdit::IsCharAllowed(int c) {
    return c >= 32 && c <= 127;
}

// Typing, Delete and Backspace all go through here; an empty s just removes the selection. With 10
// characters and 2 to 5 selected, the tail is 5 long and room is EDIT_MAX_LENGTH - 7.
void CGuiEdit::ReplaceSelection(const char* s) {
    Normalise();
    const int32_t length = Length();
    const int32_t tail = length - selEnd;
    // A field holds EDIT_MAX_LENGTH characters: what does not fit is not inserted.
    const int32_t room = EDIT_MAX_LENGTH - selStart - tail;
    const int32_t inserted = std::min(static_cast<int32_t>(std::strlen(s)), std::max(room, 0));
    if (inserted == 0 && s[0] && selStart == selEnd)
        return; // full: the character is refused
    // The new text is put together in a separate buffer because the tail may move over its own old
    // place. The zero fill supplies the terminator.
    char result[GUI_TEXT_SIZE] = {};
    std::memcpy(result, text, static_cast<size_t>(selStart));
    std::memcpy(result + selStart, s, static_cast<size_t>(inserted));
    std::memcpy(result + selStart + inserted, text + selEnd, static_cast<size_t>(tail));
    std::memcpy(text, result, sizeof(text));
    caret = selStart + inserted;
    selStart = selEnd = anchor = caret;
    Normalise();
    OnChange();
}

void CGuiEdit::OnKeyDown(uint32_t key) {
    const int32_t length = Length();
    switch (key) {
    case VK_RETURN:
        KillFocus();
        return;
    case VK_TAB:
        CycleFocus(gInput.IsKeyDown(DIK_LSHIFT) ? 0 : 1);
        return;
    case VK_LEFT:
    case VK_RIGHT:
        caret = std::clamp(caret + (key == VK_LEFT ? -1 : 1), 0, length);
        selStart = selEnd = caret;
        break;
    case VK_DELETE:
        // With nothing selected, the character after the caret is selected and then removed like
        // any selection: caret 3 gives 3 to 4. At the end of the text the range stays empty.
        if (selStart == selEnd) {
            selStart = caret;
            selEnd = std::min(caret + 1, length);
        }
        ReplaceSelection("");
        return;
    case VK_BACK:
        if (selStart == selEnd) {
            selStart = std::max(caret - 1, 0);
            selEnd = caret;
        }
        ReplaceSelection("");
        return;
    case VK_HOME:
        caret = selStart = selEnd = 0;
        break;
    case VK_END:
        caret = selStart = selEnd = length;
        break;
    default:
        return;
    }
    Normalise();
}

int CGuiEdit::OnMessage(uint32_t msg, uintptr_t a, uintptr_t) {
    switch (msg) {
    case GM_KEYDOWN:
        OnKeyDown(static_cast<uint32_t>(a));
        return 1;
    case GM_CHAR: {
        // Only the low byte is used as the character. A refused character still counts as handled.
        const int c = static_cast<int>(a & 0xFF);
        if (IsCharAllowed(c)) {
            const char s[2] = {static_cast<char>(c), 0};
            ReplaceSelection(s);
        }
        return 1;
    }
    case GM_LBUTTONDOWN:
        // A press on a field gives it the keyboard focus (a field that held it lets go
        // first, so that a numeric field writes its value back).
        if (keyFocusWnd != this) {
            if (keyFocusWnd)
                keyFocusWnd->KillFocus();
            SetFocus(0);
        }
        WndMgr_SetCapture(this);
        anchor = caret = selStart = selEnd = CharIndexAt(static_cast<int32_t>(a));
        Normalise();
        return 1;
    case GM_MOUSEMOVE:
        if (captureWnd == this) {
            // Normalise may have swapped the ends on the previous move, so each move starts again
            // from the anchor, the one end that stays put during a drag.
            selStart = anchor;
            selEnd = caret = CharIndexAt(static_cast<int32_t>(a));
            Normalise();
        }
        return 1;
    case GM_LBUTTONUP:
        if (captureWnd == this)
            WndMgr_ReleaseCapture();
        return 1;
    default:
        return 0;
    }
}

// The cast keeps characters above 127 from turning negative where char is signed.
int32_t CGuiEdit::Advance(int32_t i) {
    return static_cast<int32_t>(font->CharWidth(static_cast<unsigned char>(text[i])));
}

int32_t CGuiEdit::SpanWidth(int32_t first, int32_t end) {
    int32_t width = 0;
    for (int32_t i = first; i < end; ++i)
        width += Advance(i);
    return width;
}

// Fits the visible span, viewFirst up to but not including viewEnd, to the client width with the
// caret inside it. Text narrower than the client area is shown whole. Otherwise the span is
// stretched to reach the caret and then trimmed, but never below one character, even if that one
// is too wide.
void CGuiEdit::ScrollToCaret() {
    const int32_t length = Length();
    const int32_t clientWidth = ClientWidth();
    viewFirst = std::clamp(viewFirst, 0, length);
    viewEnd = std::clamp(viewEnd, viewFirst, length);
    if (SpanWidth(0, length) < clientWidth) {
        viewFirst = 0;
        viewEnd = length;
        return;
    }
    viewFirst = std::min(viewFirst, caret);
    viewEnd = std::max(viewEnd, caret);
    while (SpanWidth(viewFirst, viewEnd) > clientWidth && viewEnd - viewFirst >= 2) {
        // The side with more characters loses one, so the caret stays inside: with a span of 0 to
        // 10 and the caret at 8, the front is cut. A tie also cuts the front.
        if (caret - viewFirst < viewEnd - caret)
            --viewEnd;
        else
            ++viewFirst;
    }
}

// Widens the span after a change of text or caret, so that deleted characters do not leave empty
// space while others are hidden. It grows at both ends and may overshoot the width on the last
// step; ScrollToCaret then trims it.
void CGuiEdit::Refit() {
    const int32_t length = Length();
    if (viewFirst > length)
        viewFirst = 0;
    viewEnd = std::clamp(viewEnd, viewFirst, length);
    const int32_t clientWidth = ClientWidth();
    while (SpanWidth(viewFirst, viewEnd) < clientWidth && (viewFirst > 0 || viewEnd < length)) {
        if (viewFirst > 0)
            --viewFirst;
        if (viewEnd < length)
            ++viewEnd;
    }
    ScrollToCaret();
}

// Alignment uses the width of the visible characters only. With the client area at 100 and 80
// wide, and 50 visible, the first one starts at 130 when right-aligned and 115 when centred. An
// index before viewFirst gives the same x as viewFirst.
int32_t CGuiEdit::CharX(int32_t i) {
    const int32_t clientWidth = ClientWidth();
    const int32_t visible = SpanWidth(viewFirst, viewEnd);
    int32_t x = absRect.left + clientRect.left;
    if (style & WS_GUI_ALIGNRIGHT)
        x += clientWidth - visible;
    else if (style & WS_GUI_ALIGNCENTRE)
        x += clientWidth / 2 - visible / 2;
    return x + SpanWidth(viewFirst, i);
}

// The middle of a character decides which side the caret goes to: for one 10 wide at 100, x 104
// gives its own index and x 105 the next. Positions outside the span give viewFirst or viewEnd.
int32_t CGuiEdit::CharIndexAt(int32_t x) {
    int32_t start = CharX(viewFirst);
    for (int32_t i = viewFirst; i < viewEnd; ++i) {
        const int32_t advance = Advance(i);
        if (start + advance / 2 > x)
            return i;
        start += advance;
    }
    return viewEnd;
}

void CGuiEdit::Draw() {
    // The arrow, Home and End keys move the caret without refitting the view, so it is brought
    // into sight here before anything is measured.
    ScrollToCaret();
    CGuiWnd::Draw();
    const int32_t lineHeight = static_cast<int32_t>(font->LineHeight());
    const int32_t clientLeft = absRect.left + clientRect.left;
    const int32_t clientTop = absRect.top + clientRect.top;
    const int32_t y = clientTop + ClientHeight() / 2 - lineHeight / 2;
    font->SetAlign(FONT_ALIGN_LEFT);
    font->SetColor(gGuiTextColor);
    // Each character is placed by CharX, which also places the selection and the caret and serves
    // the mouse test, so they all agree.
    for (int32_t i = viewFirst; i < viewEnd; ++i) {
        const char glyph[2] = {text[i], 0};
        font->DrawText(glyph, static_cast<float>(CharX(i)), static_cast<float>(y), 0);
    }
    if (selStart != selEnd) {
        // An end of the selection that is scrolled out of view is drawn at the edge of the client
        // area.
        const int32_t x0 = selStart < viewFirst ? clientLeft : CharX(selStart);
        const int32_t x1 = selEnd > viewEnd ? clientLeft + ClientWidth() : CharX(selEnd);
        Sprite_FillRect(static_cast<float>(x0), static_cast<float>(clientTop),
                        static_cast<float>(x1 - x0), static_cast<float>(ClientHeight()),
                        gSelectionColor);
    }
    // The caret shows in every other fifth of a time unit: 0.3 gives 1 and shows it, 0.5 gives 2
    // and hides it.
    const bool blinkOn = static_cast<int>(gTotalTime * 5.0f) % 2 == 1;
    if (keyFocusWnd == this && blinkOn && caret >= viewFirst && caret <= viewEnd) {
        const int32_t x = CharX(caret);
        Sprite_FillRect(static_cast<float>(x), static_cast<float>(clientTop), 1.0f,
                        static_cast<float>(ClientHeight()), 0xFFFFFFFF);
    }
}

// --- Float, position and angle fields ----------------------------------------------------

CGuiEditFloat::CGuiEditFloat() {
    // The CGuiWnd version only is called, because CGuiEdit::SetText would also refit the view,
    // which measures characters with the font.
    CGuiWnd::SetText("0.000");
}

// Checks the character but not its position, so "1-2" can be typed; Parse then reads it as 1.
int CGuiEditFloat::IsCharAllowed(int c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int CGuiEditFloat::Clamp() {
    if (value < min) {
        value = min;
        return 1;
    }
    if (value > max) {
        value = max;
        return 1;
    }
    return 0;
}

// Reads the text into value and returns 1 when the number had to be moved into range. Empty or
// unreadable text, such as a lone minus, counts as 0. The text itself is left alone, so clamping
// does not disturb someone still typing.
int CGuiEditFloat::Parse() {
    value = 0.0f;
    if (text[0] && std::sscanf(text, "%f", &value) != 1)
        value = 0.0f;
    if (!std::isfinite(value)) {
        // Digits beyond the float range: out of range, held at the nearer bound.
        value = value > 0.0f ? max : min;
        return 1;
    }
    return clamp ? Clamp() : 0;
}

namespace {

// A numeric field that loses the focus shows its value again (the caller has written it
// back), in range, from its start.
void LeaveNumberField(CGuiEdit* field, uint32_t* outOfRange) {
    *outOfRange = 0;
    field->caret = field->selStart = field->selEnd = 0;
    field->Refit();
    keyFocusWnd = nullptr;
}

} // namespace

// Stores v unclamped and shows it rounded by format. KillFocus reads the text back, so an angle
// field set to 12.3456 shows 12.35 and holds 12.35 after losing the focus.
void CGuiEditFloat::SetFloat(float v) {
    value = v;
    char formatted[64];
    std::snprintf(formatted, sizeof(formatted), format, static_cast<double>(v));
    CGuiEdit::SetText(formatted);
}

void CGuiEditFloat::OnChange() {
    outOfRange = static_cast<uint32_t>(Parse());
    CGuiEdit::OnChange();
}

// Parse clamps the value and SetFloat then shows it: 500 typed into an angle field becomes 360.00.
// Clearing the out-of-range flag comes last and ends the red frame.
void CGuiEditFloat::KillFocus() {
    Parse();
    SetFloat(value);
    LeaveNumberField(this, &outOfRange);
}

void CGuiEditFloat::Draw() {
    DrawTintedFrame(this, outOfRange != 0);
}

CGuiEditPos::CGuiEditPos() {
    min = -10.0f;
    max = 10.0f;
    clamp = 1;
}

CGuiEditAngle::CGuiEditAngle() {
    min = -360.0f;
    max = 360.0f;
    clamp = 1;
    format = "%.2f";
    // The base constructor has already written three decimals, so the text is set again to match
    // this format.
    CGuiWnd::SetText("0.00");
}

// Whole turns are dropped, which keeps the result inside the field's limits: 7 radians leave about
// 0.717 and show as 41.07, and -7 shows as -41.07.
void CGuiEditAngle::SetAngle(float radians) {
    const float wrapped = std::fmod(radians, kTwoPi); // keeps the sign
    SetFloat(wrapped * (180.0f / 3.14159265359f));
}

// --- Integer field -------------------------------------------------------------------------

CGuiEditInt::CGuiEditInt() {
    CGuiWnd::SetText("0");
}

int CGuiEditInt::IsCharAllowed(int c) {
    return (c >= '0' && c <= '9') || c == '-';
}

int CGuiEditInt::Clamp() {
    if (value < min) {
        value = min;
        return 1;
    }
    if (value > max) {
        value = max;
        return 1;
    }
    return 0;
}

int CGuiEditInt::Parse() {
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // count against a good number.
    errno = 0;
    const long long read = text[0] ? std::strtoll(text, nullptr, 10) : 0;
    // Digits beyond 32 bits saturate and count as out of range.
    const bool saturated = errno == ERANGE || read > INT32_MAX || read < INT32_MIN;
    // Reading into 64 bits first lets 3000000000 be recognised as too large and held at
    // 2147483647.
    value = static_cast<int32_t>(std::clamp<long long>(read, INT32_MIN, INT32_MAX));
    // Clamp runs in a statement of its own; placed after the || below, it would be skipped for a
    // saturated number, leaving value outside min and max.
    const int clamped = clamp ? Clamp() : 0;
    return saturated || clamped ? 1 : 0;
}

void CGuiEditInt::SetInt(int32_t v) {
    value = v;
    char formatted[32];
    std::snprintf(formatted, sizeof(formatted), "%i", v);
    CGuiEdit::SetText(formatted);
}

void CGuiEditInt::OnChange() {
    outOfRange = static_cast<uint32_t>(Parse());
    CGuiEdit::OnChange();
}

// As in the float field, the clamped value replaces the typed text before the flag is cleared.
void CGuiEditInt::KillFocus() {
    Parse();
    SetInt(value);
    LeaveNumberField(this, &outOfRange);
}

void CGuiEditInt::Draw() {
    DrawTintedFrame(this, outOfRange != 0);
}
