// Scrolling panels, list pages, rows, sliders and page buttons.
#include "gui/menupanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/d3dapp.h"
#include "core/clickqueue.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/skin.h"
#include "gui/wndmgr.h"
#include "inputaudio/input.h"
#include "platform/win32/keymap.h"

namespace {

const uint32_t kValueColour = 0xFFA9A9A9;
const int32_t kScrollStrip = 30; // the right-hand screen strip of the scroll bar

void CopyText(char* destination, size_t size, const char* source) {
    const char* text = source ? source : "";
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(destination, text, length);
    destination[length] = 0;
}

int32_t TextWidthOf(CFont* font, const char* text) {
    return static_cast<int32_t>(font->TextWidth(text));
}

} // namespace

// --- Panel ---------------------------------------------------------------------------------

void CMenuPanel::ResetScroll() {
    scroll = 0;
    smoothScroll = targetScroll = 0.0f;
    thumbPos = thumbSize = 0;
    dragging = 0;
}

void CMenuPanel::Open() {
    Create(0, 0, 0, 0, nullptr, WS_GUI_UNDRAWN);
    Layout();
    ResetScroll();
    UpdateScroll();
    contentHeight = 0;
    scrollBarShown = 0;
    header = 0;
    ensureRequested = 0;
}

void CMenuPanel::Layout() {
    const SGuiRect& f = Gui_GetFrameRect();
    SetRect(f.left - 35, f.top - 36, f.right + 34, f.bottom + 34);
}

void CMenuPanel::OnBack() {
    PopPage();
}

void CMenuPanel::EnsureVisible(int32_t y, int32_t height) {
    if (y < 0) {
        ensureRequested = 0;
        return;
    }
    ensureRequested = 1;
    ensureY = y;
    ensureHeight = height;
}

int CMenuPanel::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    if (msg == GM_RBUTTONDOWN || (msg == GM_KEYDOWN && a == VK_ESCAPE)) {
        OnBack();
        return 1;
    }
    if (msg == GM_LBUTTONDOWN && scrollBarShown && x >= gScreenWidth - kScrollStrip &&
        x <= gScreenWidth && y >= 0 && y <= gScreenHeight) {
        WndMgr_SetCapture(this);
        dragging = 1;
        return 1;
    }
    if (msg == GM_MOUSEMOVE && dragging) {
        if (viewHeight20 > 0)
            targetScroll =
                (static_cast<float>(y - trackTop) - static_cast<float>(thumbSize) * 0.5f) *
                static_cast<float>(contentHeight) / static_cast<float>(viewHeight20);
        return 1;
    }
    if (msg == GM_LBUTTONUP && dragging) {
        WndMgr_ReleaseCapture();
        dragging = 0;
    }
    return 0;
}

void CMenuPanel::UpdateScroll() {
    trackTop = absRect.top + 1;
    trackBottom = absRect.bottom - 1;
    trackHeight = trackBottom - trackTop;
    viewHeight20 = trackHeight - 20;
    viewHeight = trackHeight - header - 20;

    // A list that fits (an empty one too) is centred and has no scroll bar.
    if (viewHeight >= contentHeight || contentHeight <= 0) {
        scroll = -(viewHeight - contentHeight) / 2;
        smoothScroll = targetScroll = static_cast<float>(scroll);
        scrollBarShown = 0;
        thumbPos = 0;
        return;
    }
    scrollBarShown = 1;
    thumbSize =
        static_cast<int32_t>(static_cast<int64_t>(viewHeight) * trackHeight / contentHeight);
    int32_t py = std::clamp(gInput.pointerY, trackTop, trackBottom);
    if (modalWnd)
        py = (trackTop + trackBottom) / 2; // no edge scrolling behind a dialog

    float d = 0.0f;
    if (ensureRequested) {
        if (static_cast<float>(ensureY) < targetScroll)
            d = static_cast<float>(ensureY) - targetScroll;
        const float below = static_cast<float>(ensureY + ensureHeight) - targetScroll -
                            static_cast<float>(viewHeight);
        if (below > 0.0f)
            d = below;
    }
    float speed = 0.0f;
    if (gInput.pointerX >= absRect.left && gInput.pointerX <= absRect.right) {
        if (py == trackTop || d < 0.0f)
            speed = -MENUPANEL_EDGE_SPEED * gFrameDelta;
        else if (py == trackBottom || d >= 1.0f)
            speed = MENUPANEL_EDGE_SPEED * gFrameDelta;
    }
    const float maxScroll = static_cast<float>(contentHeight - viewHeight);
    targetScroll += speed;
    targetScroll -= static_cast<float>(WndMgr_GetWheelDelta(this) / 4);
    targetScroll = std::clamp(targetScroll, 0.0f, maxScroll);

    smoothScroll += (targetScroll - smoothScroll) / 6.0f;
    smoothScroll = std::clamp(smoothScroll, 0.0f, maxScroll);
    const int32_t previous = scroll;
    scroll = static_cast<int32_t>(smoothScroll + 0.5f);
    if (scroll != previous)
        Widget_PollHover(this); // the row under the still pointer changes
    thumbPos = static_cast<int32_t>(static_cast<int64_t>(trackHeight) * scroll / contentHeight);
}

// --- Rows ----------------------------------------------------------------------------------

void CMenuRow::Init(CMenuListPage* owner, int index, const char* text, uint32_t rowType,
                    int32_t alignment, uint32_t argb) {
    page = owner;
    SetLabel(text);
    type = rowType;
    align = alignment;
    colour = argb;
    height = owner ? owner->rowPitch : 0;
    if (!owner || index < 0)
        return;
    while (owner->rows.count <= static_cast<uint32_t>(index))
        owner->rows.Add(nullptr);
    owner->rows[static_cast<uint32_t>(index)] = this;
}

void CMenuRow::SetLabel(const char* text) {
    CopyText(label, sizeof(label), text);
}

void CMenuRow::SetValue(const char* text) {
    CopyText(value, sizeof(value), text);
}

void CMenuRow::OnMouse(uint32_t, int32_t, int32_t) {}

void MenuRow_ShortenValue(CFont* font, const char* label, const char* value, int32_t rowWidth,
                          char* out, size_t outSize) {
    CopyText(out, outSize, value);
    const int32_t labelWidth = TextWidthOf(font, label);
    bool shortened = false;
    while (labelWidth + TextWidthOf(font, out) > rowWidth) {
        const size_t length = std::strlen(out);
        if (!shortened) {
            if (length == 0)
                return;
            // "..." takes the place of the first character.
            char rest[256];
            CopyText(rest, sizeof(rest), out + 1);
            std::snprintf(out, outSize, "...%s", rest);
            shortened = true;
        } else {
            if (length <= 3)
                return; // "..." alone: the label fills the row by itself
            std::memmove(out + 3, out + 4, length - 3);
        }
    }
}

void CMenuRow::Draw(int32_t l, int32_t t, int32_t r, int32_t b, int highlighted) {
    if (std::strcmp(label, "_") == 0) {
        gSkinRowLine.DrawFrame(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r),
                               static_cast<float>(t + 4), 0);
        return;
    }
    if (std::strcmp(label, "=") == 0) {
        const int32_t m = t + height / 2;
        gSkinRowLine.DrawFrame(static_cast<float>(l), static_cast<float>(m - 2),
                               static_cast<float>(r), static_cast<float>(m + 2), 0);
        return;
    }
    if (type != 0 && highlighted)
        Sprite_FillRect(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                        static_cast<float>(b - t), 0x5F000000);
    if (!page)
        return;
    CFont* font = page->font;
    const int32_t y = t + (height - static_cast<int32_t>(font->LineHeight())) / 2;
    const int32_t x =
        align == FONT_ALIGN_CENTRE ? (l + r) / 2 : (align == FONT_ALIGN_RIGHT ? r : l);
    font->SetPixelSnap(1);
    font->SetAlign(align);
    font->SetColor(colour);
    font->DrawText(label, static_cast<float>(x), static_cast<float>(y), 0);
    if (value[0] && (page->valueMode == VALUEMODE_COLUMN || page->valueMode == VALUEMODE_RIGHT)) {
        font->SetColor(kValueColour);
        if (page->valueMode == VALUEMODE_COLUMN) {
            font->SetAlign(FONT_ALIGN_LEFT);
            font->DrawText(value, static_cast<float>(r - 200), static_cast<float>(y), 0);
        } else {
            char shown[sizeof(value) + 4];
            MenuRow_ShortenValue(font, label, value, page->rowWidth, shown, sizeof(shown));
            font->SetAlign(FONT_ALIGN_RIGHT);
            font->DrawText(shown, static_cast<float>(r - 2), static_cast<float>(y), 0);
        }
    }
    font->SetColor(0xFFFFFFFF);
    font->SetAlign(FONT_ALIGN_LEFT);
}

// --- Slider --------------------------------------------------------------------------------

void CMenuSlider::Init(CMenuListPage* owner, int index, const char* text, int32_t width,
                       float initialValue, float snapStep, float knob, int32_t alignment) {
    CMenuRow::Init(owner, index, text, 1, alignment, 0xFFFFFFFF);
    barWidth = width;
    sliderValue = initialValue;
    step = snapStep;
    knobFraction = knob;
    barStart = (owner ? owner->rowWidth : 0) - barWidth - 90;
    barEnd = barStart; // not drawn yet
}

void CMenuSlider::Draw(int32_t l, int32_t t, int32_t r, int32_t b, int highlighted) {
    char kept[sizeof(value)];
    std::memcpy(kept, value, sizeof(value));
    value[0] = 0;
    CMenuRow::Draw(l, t, r, b, highlighted);
    std::memcpy(value, kept, sizeof(value));
    barEnd = barStart + barWidth;
    Gui_DrawSliderBar(l + barStart, t, barWidth, height, sliderValue, knobFraction);
    if (!page)
        return;
    CFont* font = page->font;
    char shown[sizeof(value)];
    if (value[0])
        CopyText(shown, sizeof(shown), value);
    else
        std::snprintf(shown, sizeof(shown), "%i%%", static_cast<int>(sliderValue * 100.0f));
    font->SetColor(kValueColour);
    font->DrawText(shown, static_cast<float>(l + barEnd + 8),
                   static_cast<float>(t + (height - static_cast<int32_t>(font->LineHeight())) / 2),
                   0);
    font->SetColor(0xFFFFFFFF);
}

float CMenuSlider::ValueAt(int32_t x) const {
    const float f = static_cast<float>(x - barStart) / static_cast<float>(barEnd - barStart);
    // A knob as wide as the bar leaves nothing to slide.
    float v = knobFraction < 1.0f ? (f - knobFraction / 2.0f) / (1.0f - knobFraction) : 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    if (step > 0.0f)
        v = std::min(1.0f, static_cast<float>(static_cast<int>(v / step + 0.5f)) * step);
    return v;
}

void CMenuSlider::OnMouse(uint32_t msg, int32_t x, int32_t) {
    if (barEnd == barStart || !page)
        return;
    const float f = static_cast<float>(x - barStart) / static_cast<float>(barEnd - barStart);
    if (msg == GM_LBUTTONDOWN && f >= 0.0f && f <= 1.0f) {
        page->dragRow = page->hoverRow;
        page->dragSlider = 1;
    } else if (msg == GM_MOUSEMOVE && page->dragSlider) {
        const float v = ValueAt(x);
        if (v != sliderValue) {
            sliderValue = v;
            page->OnSliderChanged(this);
        }
    } else if (msg == GM_LBUTTONUP) {
        page->dragSlider = 0;
        Widget_PollHover(page);
    }
}

// --- Page buttons --------------------------------------------------------------------------

void CPageButton::Init(CFont* captionFont, int32_t centreX, int32_t centreY, const char* text) {
    font = captionFont;
    CopyText(caption, sizeof(caption), text);
    enabled = 1;
    decoration = 0;
    const int32_t width = TextWidthOf(font, caption) + 44;
    left = centreX - width / 2;
    top = centreY - 22;
    right = left + width;
    bottom = centreY + 22;
}

void CPageButton::Draw(int32_t dx, int32_t dy, int frame) {
    const uint32_t c = enabled ? 0xFFFFFFFF : 0x5FFFFFFF;
    Sprite_SetColors(c, 0xFF000000);
    gSkinButton.DrawFrame(static_cast<float>(left + dx), static_cast<float>(top + dy),
                          static_cast<float>(right + dx + 8), static_cast<float>(bottom + dy),
                          frame);
    const int32_t yo =
        dy + (44 - static_cast<int32_t>(font->LineHeight())) / 2 + (font == &gFontBig ? 2 : 0);
    font->SetColor(c);
    font->SetPixelSnap(1);
    font->SetAlign(FONT_ALIGN_CENTRE);
    font->DrawText(caption, static_cast<float>(dx + (left + right) / 2),
                   static_cast<float>(top + yo), 0);
    font->SetAlign(FONT_ALIGN_LEFT);
    const int32_t my = (top + bottom) / 2 + yo;
    if (decoration == 1) {
        gSkinPageButtonMark.DrawFrameAt(static_cast<float>(left + dx + 13),
                                        static_cast<float>(my - 26), 0);
        gSkinPageButtonMark.DrawFrameAt(static_cast<float>(right + dx - 32),
                                        static_cast<float>(my - 26), 0);
    } else if (decoration == 2) {
        Sprite_Draw(gTexNetSync, static_cast<float>(left + dx + 8), static_cast<float>(my - 28));
        Sprite_Draw(gTexNetSync, static_cast<float>(right + dx - 40), static_cast<float>(my - 28));
    }
    Sprite_SetColors(0xFFFFFFFF, 0xFF000000);
    font->SetColor(0xFFFFFFFF);
    font->SetColor2(0xFF000000);
}

void PageButtonArray_Add(CArray<CPageButton>* buttons, const CPageButton& button) {
    buttons->Add(button);
}

// --- List page -----------------------------------------------------------------------------

void CMenuListPage::SetRows(int32_t count, int32_t width, int32_t pitch) {
    rowCount = count;
    rowWidth = width;
    rowPitch = pitch;
    font = &gFontSmall;
    hoverRow = hoverButton = dragRow = -1;
    dragSlider = 0;
    rows.Clear();
    buttons.Clear();
    contentHeight = count * pitch;
    ResetScroll();
    UpdateScroll();
    valueMode = VALUEMODE_COLUMN;
}

void CMenuListPage::AddButton(int32_t centreX, int32_t centreY, const char* caption) {
    CPageButton button = {};
    button.Init(font, centreX, centreY, caption);
    PageButtonArray_Add(&buttons, button);
}

CMenuRow* CMenuListPage::Row(int index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= rows.count)
        return nullptr;
    return rows.items[index];
}

int32_t CMenuListPage::RowsLeft() const {
    return (absRect.left + absRect.right - 15) / 2 - rowWidth / 2;
}

int32_t CMenuListPage::RowsTop() const {
    return absRect.top - scroll + 10;
}

int CMenuListPage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    CMenuRow* target = Row(row);
    if (target)
        target->OnMouse(msg, static_cast<int32_t>(a), static_cast<int32_t>(b));
    return 0;
}

int CMenuListPage::OnButton(int) {
    return 0;
}

void CMenuListPage::OnSliderChanged(CMenuRow*) {}

void CMenuListPage::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    CMenuRow* target = Row(row);
    if (target)
        target->Draw(x, y, x + rowWidth, y + rowPitch, highlighted);
}

int CMenuListPage::OnMessage(uint32_t msg, uintptr_t a, uintptr_t b) {
    if (CMenuPanel::OnMessage(msg, a, b))
        return 1;
    const int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    const int32_t rowsLeft = RowsLeft(), rowsTop = RowsTop();

    if (msg == GM_MOUSELEAVE) {
        hoverButton = -1;
        if (!dragSlider) {
            if (hoverRow >= 0)
                QueueGuiSound(GUISOUND_UPDOWN);
            hoverRow = -1;
        }
        return 1;
    }

    const int previousRow = hoverRow;
    if (msg == GM_MOUSEMOVE) {
        hoverButton = -1;
        if (hoverWnd == this) {
            for (uint32_t i = 0; i < buttons.count; ++i) {
                const CPageButton& pb = buttons[i];
                const SGuiRect r = {pb.left + rowsLeft, pb.top + rowsTop, pb.right + rowsLeft,
                                    pb.bottom + rowsTop};
                if (pb.enabled && Rect_Contains(r, x, y)) {
                    hoverButton = static_cast<int32_t>(i);
                    break;
                }
            }
        }
        if (!dragSlider) {
            hoverRow = -1;
            if (hoverButton < 0 && x >= rowsLeft && x < rowsLeft + rowWidth && rowPitch > 0 &&
                rowCount > 0) {
                hoverRow = std::clamp((y - rowsTop) / rowPitch, 0, rowCount - 1);
                CMenuRow* row = Row(hoverRow);
                if (row && row->type == 0)
                    hoverRow = -1;
            }
            if (scrollBarShown && x >= gScreenWidth - kScrollStrip) {
                hoverRow = -1;
                ensureRequested = 0;
            }
        }
    }
    if (hoverRow != previousRow) {
        QueueGuiSound(GUISOUND_UPDOWN);
        hoverTime = gClockTime;
    }
    if (hoverButton < 0) {
        if (hoverRow >= 0) {
            if (hoverRow != previousRow)
                EnsureVisible(hoverRow * rowPitch, rowPitch);
            if (msg == GM_KEYDOWN || msg == GM_KEYUP || msg == GM_CHAR)
                return OnRowMessage(hoverRow, msg, a, b) ? 1 : 0;
            if (msg >= GM_MOUSEMOVE && msg <= GM_RBUTTONUP)
                return OnRowMessage(hoverRow, msg, static_cast<uintptr_t>(x - rowsLeft),
                                    static_cast<uintptr_t>(y - (rowsTop + hoverRow * rowPitch)))
                           ? 1
                           : 0;
        } else {
            ensureRequested = 0;
        }
    } else if (msg == GM_LBUTTONDOWN) {
        OnButton(hoverButton);
    }
    return 0;
}

void CMenuListPage::Draw() {
    UpdateScroll();
    const int32_t rowsLeft = RowsLeft(), rowsTop = RowsTop();
    for (int i = 0; i < rowCount; ++i)
        DrawRow(rowsLeft, rowsTop + i * rowPitch, i, i == hoverRow);
    for (uint32_t i = 0; i < buttons.count; ++i)
        buttons[i].Draw(rowsLeft, rowsTop, static_cast<int>(i) == hoverButton ? 1 : 0);
    if (scrollBarShown) {
        gSkinPageScrollTrack.DrawFrame(
            static_cast<float>(absRect.right - 30), static_cast<float>(absRect.top - 6),
            static_cast<float>(absRect.right), static_cast<float>(absRect.bottom + 10), 0);
        gSkinPageScrollThumb.DrawFrame(
            static_cast<float>(absRect.right - 30), static_cast<float>(absRect.top + thumbPos + 2),
            static_cast<float>(absRect.right),
            static_cast<float>(absRect.top + thumbPos + 2 + thumbSize), 0);
    }
}
