// Edit fields: the key table, characters and the length cap, the numeric fields, focus
// by click and the visible span.
#include "tests/gui/guitestfixture.h"

#include "platform/win32/keymap.h"

using guitest::CRecordingWnd;

namespace {

// Feeds keys, characters and clicks to edit fields and checks their text, caret, selection and
// visible span, plus the GM_CHANGED messages that reach holder. Some tests call OnMessage
// directly; the others go through gInput, where the order matters: focus the field, queue with
// Type, Char or KeyDown, then call Deliver, since nothing arrives before a frame runs. Deliver
// parks the pointer at (700, 500), outside the 400 x 300 holder, so that frame points at no field.
// Numeric fields keep the text as typed and write their limited value back on Return or when the
// focus leaves.
class EditTest : public guitest::GuiTest {
protected:
    CRecordingWnd holder{"holder"};
    void SetUp() override {
        GuiTest::SetUp();
        holder.Create(0, 0, 400, 300, nullptr, 0);
    }
    void TearDown() override {
        holder.Destroy();
        GuiTest::TearDown();
    }
    // Counts from the start of the test, because received is not cleared in between; a test that
    // needs a difference saves the earlier value.
    int Changes() const { return holder.Count(GM_CHANGED); }
    // Runs one frame so that queued keys and characters reach the focus window.
    void Deliver() { PointAt(700, 500); }
};

// The members up to key set the field up, the last two are the expected result. The selection
// needs no expected value because each of these keys must leave it empty.
struct SKeyCase {
    const char* name;
    const char* text;
    int32_t caret, selStart, selEnd;
    uint32_t key;
    const char* expectedText;
    int32_t expectedCaret;
};

TEST_F(EditTest, KeyTable) {
    // With a selection, Right steps on from the caret (1 to 2) and does not jump to the
    // selection's end at 4, while Delete and Backspace remove just the selected characters.
    const SKeyCase cases[] = {
        {"left", "hello", 3, 3, 3, VK_LEFT, "hello", 2},
        {"left at the start", "hello", 0, 0, 0, VK_LEFT, "hello", 0},
        {"right at the end", "hello", 5, 5, 5, VK_RIGHT, "hello", 5},
        {"right collapses a selection", "hello", 1, 1, 4, VK_RIGHT, "hello", 2},
        {"delete", "hello", 1, 1, 1, VK_DELETE, "hllo", 1},
        {"delete at the end", "hello", 5, 5, 5, VK_DELETE, "hello", 5},
        {"delete a selection", "hello", 1, 1, 4, VK_DELETE, "ho", 1},
        {"backspace", "hello", 3, 3, 3, VK_BACK, "helo", 2},
        {"backspace a selection", "hello", 4, 0, 4, VK_BACK, "o", 0},
        {"home", "hello", 3, 3, 3, VK_HOME, "hello", 0},
        {"end", "hello", 1, 1, 1, VK_END, "hello", 5},
        {"another key", "hello", 2, 2, 2, 'X', "hello", 2},
    };
    for (const SKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGuiEdit field;
        field.Create(10, 10, 210, 30, &holder, 0);
        field.SetText(c.text);
        field.caret = c.caret;
        field.selStart = c.selStart;
        field.selEnd = c.selEnd;
        EXPECT_EQ(field.OnMessage(GM_KEYDOWN, c.key, 0), 1);
        EXPECT_STREQ(field.text, c.expectedText);
        EXPECT_EQ(field.caret, c.expectedCaret);
        EXPECT_EQ(field.selStart, field.selEnd);
        // A key press is taken even when it does nothing, as with 'X', but the release is left for
        // others.
        EXPECT_EQ(field.OnMessage(GM_KEYUP, c.key, 0), 0);
        field.Destroy();
    }
}

TEST_F(EditTest, BackspaceAtTheStartChangesNothingButStillReportsAChange) {
    CGuiEdit field;
    field.Create(10, 10, 210, 30, &holder, 0);
    field.SetText("abc");
    field.caret = 0;
    field.OnMessage(GM_KEYDOWN, VK_BACK, 0);
    EXPECT_STREQ(field.text, "abc");
    // A parent that gets GM_CHANGED can therefore not assume that the text differs from before.
    EXPECT_EQ(Changes(), 1);
    field.Destroy();
}

TEST_F(EditTest, TypingTwelveIntoAPositionFieldGoesRedAndReturnShowsTen) {
    CGuiEditPos pos;
    pos.Create(10, 10, 210, 30, &holder, 0);
    EXPECT_STREQ(pos.text, "0.000");
    pos.SetFocus(1); // the whole text selected
    Type("12");
    Deliver();
    EXPECT_STREQ(pos.text, "12");
    // One change for each character: '1' replaces the selected "0.000", then '2' makes it "12".
    EXPECT_EQ(Changes(), 2);
    EXPECT_EQ(pos.outOfRange, 1u);
    // The value is already held at the limit of 10 while the text still reads 12; Return then
    // rewrites the text from the value, clears the flag and gives up the focus.
    EXPECT_EQ(pos.value, 10.0f);
    KeyDown(VK_RETURN);
    Deliver();
    EXPECT_STREQ(pos.text, "10.000");
    EXPECT_EQ(pos.outOfRange, 0u);
    EXPECT_EQ(keyFocusWnd, nullptr);
    pos.Destroy();
}

TEST_F(EditTest, SetAngleWrapsKeepingTheSignAndShowsDegrees) {
    CGuiEditAngle angle;
    angle.Create(10, 10, 210, 30, &holder, 0);
    EXPECT_STREQ(angle.text, "0.00");
    angle.SetAngle(-7.0f);
    // Radians go in and degrees are shown: -7 is -401.07 degrees, and one full turn added gives
    // -41.07, not the positive 318.93.
    EXPECT_STREQ(angle.text, "-41.07");
    angle.SetAngle(7.0f);
    EXPECT_STREQ(angle.text, "41.07");
    EXPECT_EQ(Changes(), 0); // setting a value announces nothing
    angle.Destroy();
}

TEST_F(EditTest, TheSixtyFourthCharacterIsRefused) {
    CGuiEdit field;
    field.Create(10, 10, 210, 30, &holder, 0);
    field.SetFocus(0);
    for (int i = 0; i < 63; ++i)
        Char('a');
    Deliver();
    ASSERT_EQ(field.Length(), 63);
    const int changes = Changes();
    Char('b');
    Deliver();
    EXPECT_EQ(field.Length(), 63);
    EXPECT_EQ(std::string(field.text).find('b'), std::string::npos);
    // A refused character must not announce a change, or the parent would react to nothing.
    EXPECT_EQ(Changes(), changes);
    // Replacing a selection of a full field still works.
    field.selStart = 0;
    field.selEnd = 3;
    Char('b');
    Deliver();
    // 63 less the three selected plus the new one: the cap has to be judged without the characters
    // about to be replaced.
    EXPECT_EQ(field.Length(), 61);
    EXPECT_EQ(field.text[0], 'b');
    field.Destroy();
}

TEST_F(EditTest, CharactersOutsideAFieldsSetAreTakenAndDropped) {
    CGuiEditInt number;
    number.Create(10, 10, 210, 30, &holder, 0);
    number.SetFocus(1);
    EXPECT_EQ(number.OnMessage(GM_CHAR, '.', 0), 1);
    EXPECT_EQ(number.OnMessage(GM_CHAR, 'x', 0), 1);
    // The focus call had selected the whole text, so a dropped character must not delete the
    // selection either.
    EXPECT_STREQ(number.text, "0");
    EXPECT_EQ(Changes(), 0);
    number.Destroy();
}

TEST_F(EditTest, NumbersBeyondTheirTypeAreOutOfRange) {
    CGuiEditInt number;
    number.Create(10, 10, 210, 30, &holder, 0);
    number.SetFocus(1);
    Type("99999999999");
    Deliver();
    EXPECT_EQ(number.outOfRange, 1u);
    KeyDown(VK_RETURN);
    Deliver();
    // Eleven nines do not fit 32 bits; the value stops at the largest int instead of wrapping
    // round.
    EXPECT_STREQ(number.text, "2147483647");
    // Return gave up the focus, so it is taken again, with the old number selected for the typing
    // to replace.
    number.SetFocus(1);
    Type("-99999999999");
    Deliver();
    KeyDown(VK_RETURN);
    Deliver();
    EXPECT_STREQ(number.text, "-2147483648");
    number.Destroy();

    CGuiEditFloat real;
    real.Create(10, 40, 210, 60, &holder, 0);
    real.SetFocus(1);
    for (int i = 0; i < 50; ++i)
        Char('9');
    Deliver();
    EXPECT_EQ(real.outOfRange, 1u); // beyond the float range
    KeyDown(VK_RETURN);
    Deliver();
    // Fifty nines overflow a float, yet the field falls back to its upper limit of 1000 and not to
    // infinity.
    EXPECT_STREQ(real.text, "1000.000");
    real.Destroy();
}

TEST_F(EditTest, AClickGivesTheFieldTheFocusAndThePreviousFieldWritesBack) {
    CGuiEditPos first;
    CGuiEdit second;
    first.Create(10, 10, 210, 30, &holder, 0);
    second.Create(10, 40, 210, 60, &holder, 0);
    first.SetFocus(1);
    Type("5");
    Deliver();
    Press(50, 50);
    Release(50, 50);
    EXPECT_EQ(keyFocusWnd, &second);
    // Losing the focus writes the value back just as Return does, so "5" has become "5.000".
    EXPECT_STREQ(first.text, "5.000");
    Type("hi");
    Deliver();
    EXPECT_STREQ(second.text, "hi");
    first.Destroy();
    second.Destroy();
}

TEST_F(EditTest, AWideTextScrollsWithTheCaretAndAClickLandsOnTheCharacterUnderIt) {
    CGuiEdit field;
    field.Create(10, 10, 110, 30, &holder, 0); // 100 pixels: 12 characters of 8
    field.SetText("abcdefghijklmnopqrstuvwxyz0123");
    field.caret = 30;
    field.ScrollToCaret();
    EXPECT_EQ(field.viewEnd, 30);
    // Twelve characters take 96 of the 100 pixels, so with the end at 30 the view starts at 18 or
    // later.
    EXPECT_LE((field.viewEnd - field.viewFirst) * 8, 100);
    EXPECT_GE(field.viewFirst, 17);
    field.OnMessage(GM_KEYDOWN, VK_HOME, 0);
    field.ScrollToCaret();
    EXPECT_EQ(field.viewFirst, 0);
    EXPECT_LE(field.viewEnd * 8, 100);
    // Scroll to the end again and click on the third visible character.
    field.OnMessage(GM_KEYDOWN, VK_END, 0);
    field.ScrollToCaret();
    const int32_t first = field.viewFirst;
    // Two pixels into an 8 pixel character is its left half, so the caret lands in front of it.
    const int32_t x = field.CharX(first + 2) + 2;
    // No input frame runs here to find the window under the pointer, so the test names it.
    hoverWnd = &field;
    field.OnMessage(GM_LBUTTONDOWN, static_cast<uintptr_t>(x), 20);
    EXPECT_EQ(field.caret, first + 2);
    // Six pixels in is the right half of character first + 5, so the selection ends behind it, at
    // first + 6, while its start stays where the press put it.
    field.OnMessage(GM_MOUSEMOVE, static_cast<uintptr_t>(field.CharX(first + 5) + 6), 20);
    EXPECT_EQ(field.selStart, first + 2);
    EXPECT_EQ(field.selEnd, first + 6);
    field.OnMessage(GM_LBUTTONUP, 0, 0);
    EXPECT_EQ(captureWnd, nullptr);
    field.Destroy();
}

} // namespace
