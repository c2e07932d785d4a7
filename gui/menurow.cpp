// Rows and sliders of list pages.
#include "gui/menurow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/strsafe.h"
#include "graphics/font.h"
#include "graphics/sprite.h"
#include "gui/menulistpage.h"
#include "gui/page.h"
#include "gui/skin.h"
#include "gui/wnd.h"

namespace {

// Draws the rows of a list page and turns mouse input on a slider into a value. Init registers a
// row in its page's array, and the page then calls Draw and OnMouse through that slot. A slider
// shares its drag state with the page: dragSlider freezes the page's hoverRow so that moves keep
// reaching the same row, and OnSliderChanged reports each new value. A slider must be drawn once
// before it reacts, since Draw sets barEnd.
const uint32_t kValueColour = 0xFFA9A9A9;

int32_t TextWidthOf(CFont* font, const char* text) {
    return static_cast<int32_t>(font->TextWidth(text));
}

} // namespace

void CMenuRow::Init(CMenuListPage* owner, int index, const char* text, uint32_t rowType,
                    int32_t alignment, uint32_t argb) {
    page = owner;
    SetLabel(text);
    type = rowType;
    align = alignment;
    colour = argb;
    // Copied once, so the page's SetRows must run before this and a later pitch change does not
    // reach the row.
    height = owner ? owner->rowPitch : 0;
    if (!owner || index < 0)
        return;
    // Rows may be added in any order: index 3 on an empty array adds four null slots and fills the
    // last. A slot already in use is overwritten.
    while (owner->rows.count <= static_cast<uint32_t>(index))
        owner->rows.Add(nullptr);
    owner->rows[static_cast<uint32_t>(index)] = this;
}

void CMenuRow::SetLabel(const char* text) {
    Str_CopyN(label, sizeof(label), text ? text : "");
}

void CMenuRow::SetValue(const char* text) {
    Str_CopyN(value, sizeof(value), text ? text : "");
}

void CMenuRow::OnMouse(uint32_t, int32_t, int32_t) {}

// Keeps the tail of the value. With 10-pixel characters, a 60-pixel label and a row of 100,
// "abcdefg" becomes "...bcdefg" and loses characters until "...g" fits exactly. The first step
// lengthens the text by two characters, so out needs that much spare room.
void MenuRow_ShortenValue(CFont* font, const char* label, const char* value, int32_t rowWidth,
                          char* out, size_t outSize) {
    Str_CopyN(out, outSize, value ? value : "");
    const int32_t labelWidth = TextWidthOf(font, label);
    bool shortened = false;
    while (labelWidth + TextWidthOf(font, out) > rowWidth) {
        const size_t length = std::strlen(out);
        if (!shortened) {
            if (length == 0)
                return;
            // "..." takes the place of the first character.
            char rest[256];
            // Copied aside because snprintf must not read from the buffer it writes.
            Str_CopyN(rest, sizeof(rest), out + 1);
            std::snprintf(out, outSize, "...%s", rest);
            shortened = true;
        } else {
            if (length <= 3)
                return; // "..." alone: the label fills the row by itself
            // The count includes the terminator: "...cd" has length 5, so two bytes move, the "d"
            // and the null.
            std::memmove(out + 3, out + 4, length - 3);
        }
    }
}

void CMenuRow::Draw(int32_t l, int32_t t, int32_t r, int32_t b, int highlighted) {
    // Separators are recognised by label before type is looked at, so they are never highlighted.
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
    // The page's rows share this font, and CMenuSlider::Draw relies on left alignment being
    // restored for its own text.
    font->SetColor(0xFFFFFFFF);
    font->SetAlign(FONT_ALIGN_LEFT);
}

void CMenuSlider::Init(CMenuListPage* owner, int index, const char* text, int32_t width,
                       float initialValue, float snapStep, float knob, int32_t alignment) {
    CMenuRow::Init(owner, index, text, 1, alignment, 0xFFFFFFFF);
    barWidth = width;
    sliderValue = initialValue;
    step = snapStep;
    knobFraction = knob;
    // A 600-pixel row with a 200-pixel bar starts it at 310, leaving 90 pixels on the right for
    // the value text.
    barStart = (owner ? owner->rowWidth : 0) - barWidth - 90;
    barEnd = barStart; // not drawn yet
}

void CMenuSlider::Draw(int32_t l, int32_t t, int32_t r, int32_t b, int highlighted) {
    char kept[sizeof(value)];
    std::memcpy(kept, value, sizeof(value));
    // Blanked while the base class draws, so that it paints just the label; the value is restored
    // for the text beside the bar.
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
        Str_CopyN(shown, sizeof(shown), value);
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
    // Rounds to the nearest step: 0.37 with step 0.25 becomes 0.25. The cap matters when steps do
    // not divide 1: at step 0.6, a full value would round to 1.2.
    if (step > 0.0f)
        v = std::min(1.0f, static_cast<float>(static_cast<int>(v / step + 0.5f)) * step);
    return v;
}

void CMenuSlider::OnMouse(uint32_t msg, int32_t x, int32_t) {
    // Also protects the divisions here and in ValueAt from a zero bar length.
    if (barEnd == barStart || !page)
        return;
    const float f = static_cast<float>(x - barStart) / static_cast<float>(barEnd - barStart);
    // A press starts the drag without changing the value; the next move does that.
    if (msg == GM_LBUTTONDOWN && f >= 0.0f && f <= 1.0f) {
        page->dragRow = page->hoverRow;
        page->dragSlider = 1;
    } else if (msg == GM_MOUSEMOVE && page->dragSlider) {
        const float v = ValueAt(x);
        // Snapping maps many pointer positions to one value, so the page is told only when it
        // differs.
        if (v != sliderValue) {
            sliderValue = v;
            page->OnSliderChanged(this);
        }
    } else if (msg == GM_LBUTTONUP) {
        page->dragSlider = 0;
        // The hover was frozen during the drag, and the pointer may now be over another row.
        Widget_PollHover(page);
    }
}
