/*
 * Lets the player change the settings in gOptions through two list pages. Opening the options page
 * lays out its rows according to what the machine offers and notes in rowOf which row each setting
 * got. A press is mapped back through KindOfRow to Press, which changes the setting and refreshes
 * the shown values; sliders report through OnSliderChanged instead. The display-mode page is
 * pushed on top, condenses the adapter's modes to one row per size and switches the screen when
 * one is picked.
 */
#include "frontend/optionspage.h"

#include "core/clickqueue.h"
#include "core/d3dapp.h"
#include "core/options.h"
#include "core/trace.h"
#include "frontend/menuframe.h"
#include "frontend/texttable.h"
#include "graphics/font.h"
#include "gui/tooltip.h"
#include "inputaudio/controllers.h"
#include "inputaudio/guisounds.h"
#include "inputaudio/sound.h"

#include <cstdio>
#include <cstring>

COptionsPage gOptionsPage;
CDisplayModePage gDisplayModePage;

#define OPTIONS_ROW_WIDTH 400
#define OPTIONS_SLIDER_WIDTH 110
#define DISPLAY_ROW_WIDTH 180

namespace {

// The label row (from the text table) of each meaning, and its tooltip row.
const int kLabelOf[OPT_KINDS] = {116, 117, 118, 119, 121, 122, 123, 124, 126, 127, 129};
// Both tables are indexed by the OPT_ values, so a new kind needs its entry at the same position
// in each. A forgotten last entry would silently become 0.
const int kTooltipOf[OPT_KINDS] = {138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148};

const char* YesNo(uint32_t flag) {
    return UiText(flag ? 130 : 131);
}

} // namespace

const char* OptionsPage_DetailText(float detail) {
    // The detail slider moves in steps of 0.5, and 0.5 falls between the two limits, so it gets
    // the middle text.
    if (detail < 0.3f)
        return UiText(149);
    if (detail >= 0.6f)
        return UiText(151);
    return UiText(150);
}

int OptionsPage_NextController(int selected, int count) {
    // With two controllers the cycle runs -1, 0, 1, -1. With none it stays at -1, because 0
    // already reaches the count.
    const int next = selected + 1;
    return next >= count ? -1 : next;
}

void COptionsPage::Open() {
    CMenuPanel::Open();
    // Asks for the largest possible number of rows, 15 fixed and 3 optional; the real number
    // replaces it once the rows are built.
    SetRows(OPTIONS_ROWS, OPTIONS_ROW_WIDTH, static_cast<int32_t>(gFontSmall.LineHeight()));
    valueMode = VALUEMODE_RIGHT;
    // Clears the result of an earlier Open, as the optional rows may differ this time. A leftover
    // 0 would claim the heading row.
    for (int& r : rowOf)
        r = -1;
    int n = 0;
    auto text = [&](const char* label) {
        optionRows[n].Init(this, n, label, 0, FONT_ALIGN_LEFT, 0xFFFFFFFFu);
        ++n;
    };
    auto action = [&](int kind) {
        rowOf[kind] = n;
        optionRows[n].Init(this, n, UiText(kLabelOf[kind]), 2, FONT_ALIGN_LEFT, 0xFFFFFFFFu);
        ++n;
    };
    auto slider = [&](int kind, CMenuSlider* s, float value, float step, float knob) {
        // The slider is a row object of its own, so optionRows[n] is not set up for this row
        // number.
        rowOf[kind] = n;
        s->Init(this, n, UiText(kLabelOf[kind]), OPTIONS_SLIDER_WIDTH, value, step, knob,
                FONT_ALIGN_LEFT);
        ++n;
    };
    text(UiText(115));
    action(OPT_DISPLAY_MODE);
    if (gWindowedCapable)
        action(OPT_FULLSCREEN);
    slider(OPT_DETAIL, &detailSlider, gOptions.detail, 0.5f, 0.5f);
    if (gStencilBits > 0)
        action(OPT_MIRROR);
    text("");
    text(UiText(120));
    slider(OPT_SENSITIVITY, &sensitivitySlider, gOptions.mouseSensitivity, 0.1f, 0.2f);
    action(OPT_INVERT);
    action(OPT_CURSOR);
    if (Controllers_AnyAvailable())
        action(OPT_EXTERNAL);
    text("");
    text(UiText(125));
    slider(OPT_MUSIC, &musicSlider, gOptions.musicVolume, 0.1f, 0.2f);
    slider(OPT_SOUND, &soundSlider, gOptions.soundVolume, 0.1f, 0.2f);
    text("");
    text(UiText(128));
    action(OPT_AUTOSYNC);
    rowCount = n;
    // Rows that were left out must not count towards the height: if 16 of the 18 are present, it
    // is 16 pitches.
    contentHeight = n * rowPitch;
    UpdateValues();
    // Called for its side effect of writing the detail text beside the slider, which UpdateValues
    // does not do. It also queues a sound, hence the clear that follows.
    OnSliderChanged(&detailSlider);
    Gui_ClearSound(); // opening is no value change
    DebugTrace("options: invert %u, auto sync %u, music %.2f, sound %.2f\n",
               (unsigned)gOptions.invertMouse, (unsigned)gOptions.autoSync,
               static_cast<double>(gOptions.musicVolume),
               static_cast<double>(gOptions.soundVolume));
    for (int k = 0; k < OPT_KINDS; ++k) {
        if (rowOf[k] < 0)
            continue;
        const CMenuRow* row = Row(rowOf[k]);
        // Sliders are pressed on their bar, a little right of its start.
        const int32_t x = row && row->type == 1 ? RowsLeft() + detailSlider.barStart + 12
                                                : RowsLeft() + rowWidth / 2;
        // The y is the middle of the row: with a pitch of 16, row 3 is at RowsTop() + 48 + 8. The
        // + 1 leaves out the label's first character.
        DebugTrace("options: row '%s' at (%d, %d)\n", UiText(kLabelOf[k]) + 1, x,
                   RowsTop() + rowOf[k] * rowPitch + rowPitch / 2);
    }
}

int COptionsPage::KindOfRow(int row) const {
    // Without the test for >= 0, a row of -1 would match the first kind that is absent. Headings
    // and blank rows give -1.
    for (int k = 0; k < OPT_KINDS; ++k)
        if (rowOf[k] >= 0 && rowOf[k] == row)
            return k;
    return -1;
}

void COptionsPage::UpdateValues() {
    auto set = [&](int kind, const char* value) {
        // Callers may set the value of any kind; one without a row on this machine is skipped.
        if (rowOf[kind] >= 0)
            optionRows[rowOf[kind]].SetValue(value);
    };
    set(OPT_FULLSCREEN, YesNo(gOptions.fullScreen));
    set(OPT_MIRROR, YesNo(gOptions.mirror));
    set(OPT_INVERT, YesNo(gOptions.invertMouse));
    const SController* controller = Controllers_Selected();
    if (!controller) {
        set(OPT_EXTERNAL, UiText(132));
    } else {
        char value[64];
        // A long controller name is cut to fit the buffer, 63 characters with the bracket.
        std::snprintf(value, sizeof value, "[ %s ]",
                      Controller_SanitizeName(controller->GetName()));
        set(OPT_EXTERNAL, value);
    }
    if (gOptions.cursorMode == 0)
        set(OPT_CURSOR, UiText(133));
    else if (gOptions.cursorMode == 1)
        set(OPT_CURSOR, UiText(134));
    set(OPT_AUTOSYNC, UiText(gOptions.autoSync == 0 ? 135 : (gOptions.autoSync == 1 ? 136 : 137)));
}

void COptionsPage::Press(int kind) {
    switch (kind) {
    case OPT_DISPLAY_MODE:
        PushPage(&gDisplayModePage);
        QueueGuiSound(GUISOUND_ENTER);
        break;
    case OPT_FULLSCREEN:
        // Played directly, not queued, so that it starts before the switch of the display mode
        // below.
        gClickLeftRight.Play();
        gOptions.fullScreen = gOptions.fullScreen ? 0 : 1;
        UpdateValues();
        App_ToggleFullScreen();
        break;
    case OPT_MIRROR:
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        gOptions.mirror = gOptions.mirror ? 0 : 1;
        UpdateValues();
        break;
    case OPT_INVERT:
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        gOptions.invertMouse = gOptions.invertMouse ? 0 : 1;
        UpdateValues();
        break;
    case OPT_CURSOR:
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        // Swaps 0 and 1: 0 - 1 has its lowest bit set and gives 1, 1 - 1 gives 0. Any other value
        // also ends up as 0 or 1.
        gOptions.cursorMode = (gOptions.cursorMode - 1) & 1;
        UpdateValues();
        break;
    case OPT_EXTERNAL: {
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        // The old controller is stopped while its index is still known; -1 means none was
        // selected, and there is nothing to stop.
        if (gSelectedController >= 0)
            gControllers[static_cast<uint32_t>(gSelectedController)].Stop();
        gSelectedController =
            OptionsPage_NextController(gSelectedController, static_cast<int>(gControllers.count));
        if (gSelectedController >= 0) {
            SController& next = gControllers[static_cast<uint32_t>(gSelectedController)];
            next.Start();
            std::snprintf(gOptions.controllerName, sizeof gOptions.controllerName, "%s",
                          Controller_SanitizeName(next.GetName()));
        } else {
            // An empty name in the settings stands for no controller.
            gOptions.controllerName[0] = '\0';
        }
        UpdateValues();
        break;
    }
    case OPT_AUTOSYNC:
        QueueGuiSound(GUISOUND_LEFTRIGHT);
        // Runs 0, 1, 2 and back to 0, matching the three texts in UpdateValues.
        gOptions.autoSync = (gOptions.autoSync + 1) % 3;
        UpdateValues();
        break;
    default:
        break;
    }
}

int COptionsPage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    // The base handles the row itself first, such as moving a slider. Press then ignores slider
    // kinds and -1, yet any press is reported as handled.
    CMenuListPage::OnRowMessage(row, msg, a, b);
    if (msg != GM_LBUTTONDOWN)
        return 0;
    Press(KindOfRow(row));
    return 1;
}

void COptionsPage::OnSliderChanged(CMenuRow* row) {
    QueueGuiSound(GUISOUND_LEFTRIGHT);
    // The cast pointer is only compared at first; sliderValue is read once the address has matched
    // one of this page's sliders, so another kind of row does no harm.
    CMenuSlider* slider = static_cast<CMenuSlider*>(row);
    if (slider == &detailSlider) {
        gOptions.detail = slider->sliderValue;
        slider->SetValue(OptionsPage_DetailText(slider->sliderValue));
    } else if (slider == &sensitivitySlider) {
        gOptions.mouseSensitivity = slider->sliderValue;
    } else if (slider == &musicSlider) {
        gOptions.musicVolume = slider->sliderValue;
        Sound_SetMusicVolume(gOptions.musicVolume);
    } else if (slider == &soundSlider) {
        gOptions.soundVolume = slider->sliderValue;
        Sound_SetSfxVolume(gOptions.soundVolume);
    }
}

void COptionsPage::OnBack() {
    MenuPage_DefaultBack();
}

void COptionsPage::Draw() {
    CMenuListPage::Draw();
    // The tooltip's id is the page address plus the kind, so each setting has a different one.
    // Rows without a kind show no tooltip.
    const int kind = KindOfRow(hoverRow);
    // Drawn literally: "0%" is shown as it stands.
    if (kind >= 0)
        Gui_SetTooltip(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)) +
                           static_cast<uint32_t>(kind),
                       UiText(kTooltipOf[kind]), -1, -1, 0);
}

// ---- display modes ----

void DisplayModePage_AddMode(CArray<SScreenSize>* sizes, uint32_t width, uint32_t height,
                             uint32_t bits, int modeIndex) {
    // 800x600 at 16 bits followed by 800x600 at 32 bits leaves one entry with 32 bits and the
    // second mode's index. For equal depth the first mode found stays.
    for (SScreenSize& size : *sizes) {
        if (size.width == width && size.height == height) {
            if (bits > size.bits) {
                size.bits = bits;
                size.modeIndex = modeIndex;
            }
            return;
        }
    }
    // Tested after the search, so a full list can still raise the depth of a size it already
    // holds.
    if (sizes->count >= DISPLAY_MODE_MAX_SIZES)
        return;
    sizes->Add(SScreenSize{width, height, bits, modeIndex});
}

void CDisplayModePage::BuildRows() {
    const int n = static_cast<int>(sizes.count);
    // One row more than there are sizes, for the way back; modeRows has room for it even when the
    // list is full.
    SetRows(n + 1, DISPLAY_ROW_WIDTH, static_cast<int32_t>(gFontSmall.LineHeight()));
    for (int i = 0; i < n; ++i) {
        const SScreenSize& s = sizes[static_cast<uint32_t>(i)];
        char label[64];
        // Only the size is compared, so the mark appears whatever colour depth is set.
        if (s.width == gOptions.screenWidth && s.height == gOptions.screenHeight)
            std::snprintf(label, sizeof label, ">> %ix%i <<", (int)s.width, (int)s.height);
        else
            std::snprintf(label, sizeof label, "%ix%i", (int)s.width, (int)s.height);
        modeRows[i].Init(this, i, label, 2, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
    }
    modeRows[n].Init(this, n, UiText(114), 2, FONT_ALIGN_CENTRE, 0xFFFFFFFFu);
}

void CDisplayModePage::BuildList() {
    sizes.Clear();
    // Without a device the list stays empty and the page shows just the way back.
    const int modes = gD3DDevice ? App_GetNumModes() : 0;
    for (int i = 0; i < modes; ++i) {
        DWORD width = 0, height = 0, bits = 0;
        App_GetMode(i, &width, &height, &bits);
        // The adapter's own index is kept with the size, because merged modes make row numbers and
        // mode numbers differ.
        DisplayModePage_AddMode(&sizes, width, height, bits, i);
    }
    BuildRows();
}

void CDisplayModePage::Open() {
    CMenuPanel::Open();
    BuildList();
}

void CDisplayModePage::OnBack() {
    QueueGuiSound(GUISOUND_CANCEL);
    PopPage();
}

int CDisplayModePage::OnRowMessage(int row, uint32_t msg, uintptr_t a, uintptr_t b) {
    CMenuListPage::OnRowMessage(row, msg, a, b);
    if (msg != GM_LBUTTONDOWN)
        return 0;
    // The row after the last size leads back and has to be caught before sizes is indexed.
    if (row == static_cast<int>(sizes.count)) {
        QueueGuiSound(GUISOUND_CANCEL);
        PopPage();
        return 1;
    }
    if (row < 0 || row > static_cast<int>(sizes.count))
        return 0;
    gClickEnter.Play();
    const SScreenSize chosen = sizes[static_cast<uint32_t>(row)];
    DWORD width = 0, height = 0, bits = 0;
    App_GetMode(chosen.modeIndex, &width, &height, &bits);
    // Worked out before the settings are overwritten; afterwards the comparison would find no
    // difference.
    const bool changed = width != gOptions.screenWidth || height != gOptions.screenHeight ||
                         bits != gOptions.screenBits;
    Options_Push();
    gOptions.screenWidth = width;
    gOptions.screenHeight = height;
    gOptions.screenBits = bits;
    Options_Pop(1);
    // In a window even the size already set is applied, since picking a size also means going to
    // full screen.
    if (changed || gWindowed)
        SetFullScreen(width, height, bits);
    // Built again so that the >> << mark moves to the size just chosen.
    BuildList();
    return 1;
}

void CDisplayModePage::DrawRow(int32_t x, int32_t y, int row, int highlighted) {
    CMenuRow* target = Row(row);
    if (target)
        target->Draw(x, y, x + 200, y + static_cast<int32_t>(gFontSmall.LineHeight()), highlighted);
}
