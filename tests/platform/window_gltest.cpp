// The window layer on a real video driver (Xvfb, or SDL's offscreen driver when there is
// no display): a game window and a dialog drawn and clicked.
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/sdlwindow.h"
#include "platform/win32/window.h"
#include "resources/resource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Chooses a driver once for the suite and skips a test's body when video does not start.
class RealVideo : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The last argument, 0, leaves a SDL_VIDEODRIVER that is already set as it is. The choice
        // has to be made before Platform_InitVideo, since SDL reads the variable when video
        // starts.
        if (!std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void SetUp() override {
        if (!Platform_InitVideo())
            GTEST_SKIP() << "no video driver: " << SDL_GetError();
    }
};

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO) {
        // lParam points to a structure the sender reads back, so the answer is written in place;
        // the test later finds it as SDL's minimum window size.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {800, 600};
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(RealVideo, GameWindowIsAnOpenGlWindowWithItsClientSize) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.lpszClassName = "Tiltora GL Test WndClass";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Tiltora", 0x90CE0000, 0, 0, 800,
                                  600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    SDL_Window* sdl = Platform_SdlWindowFromHwnd(window);
    ASSERT_NE(nullptr, sdl);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    // The mapping must hold both ways: from the handle to the SDL window, and from that window's
    // id back to the same handle.
    EXPECT_EQ(window, Platform_HwndFromSdlWindowId(SDL_GetWindowID(sdl)));
    MSG message;
    // Stops when the queue is empty, or after 20 messages so that a steady stream of them cannot
    // hang the test.
    for (int pass = 0; pass < 20 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++pass)
        DispatchMessageA(&message);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
    int minimumWidth = 0, minimumHeight = 0; // from WM_GETMINMAXINFO
    SDL_GetWindowMinimumSize(sdl, &minimumWidth, &minimumHeight);
    EXPECT_EQ(800, minimumWidth);
    EXPECT_EQ(600, minimumHeight);
    // The fatal path puts the desktop back: our windows leave full screen.
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(nullptr, 0));
    // SDL's desktop full-screen flag includes the SDL_WINDOW_FULLSCREEN bit, so this one test
    // covers both kinds of full screen.
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(DestroyWindow(window));
    // The handle must be forgotten along with the window; from here on sdl points to a destroyed
    // window.
    EXPECT_EQ(nullptr, Platform_SdlWindowFromHwnd(window));
    // The class goes after its window, as Windows refuses to unregister a class that still has
    // one.
    EXPECT_TRUE(UnregisterClassA(windowClass.lpszClassName, nullptr));
}

std::vector<LRESULT> gErases; // DefWindowProcA's answers to WM_ERASEBKGND

LRESULT ErasingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default procedure runs first because its answer is what gets recorded: TRUE if it erased
    // the background, FALSE if it left that undone.
    const LRESULT answer = DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_ERASEBKGND)
        gErases.push_back(answer);
    return answer;
}

// Reads one pixel as red, green and blue whatever the surface's layout, since SDL_GetRGB decodes
// it by the surface's own format. There is no range check: x and y must lie inside the surface.
SDL_Color PixelAt(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    Uint32 pixel = 0;
    // Rows are stepped by pitch, not by width times pixel size, because a row may end in padding.
    // Only BytesPerPixel bytes are copied into the zeroed value, so narrow formats do not pick up
    // the neighbouring pixel.
    SDL_memcpy(&pixel,
               static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                   x * surface->format->BytesPerPixel,
               surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    SDL_Color colour = {0, 0, 0, 255};
    SDL_GetRGB(pixel, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

TEST_F(RealVideo, ClassBrushFillsTheWindowUntilTheDeviceDrawsIntoIt) {
    HBRUSH brush = CreateSolidBrush(RGB(237, 157, 84));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ErasingProc;
    windowClass.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TILTORA));
    windowClass.hbrBackground = brush;
    windowClass.lpszClassName = "Tiltora GL Brush WndClass";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    // The list is shared by the whole test, so it is emptied before each step whose erases are
    // counted.
    gErases.clear();
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Tiltora", 0x90CE0000, 0, 0, 800,
                                  600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // Creating the window must ask for exactly one erase, and the class brush must have answered
    // it.
    EXPECT_EQ(std::vector<LRESULT>{TRUE}, gErases);
    SDL_Window* sdl = Platform_SdlWindowFromHwnd(window);
    ASSERT_NE(nullptr, sdl);
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    ASSERT_NE(nullptr, surface);
    // The two opposite corners and the centre; (799, 599) is the last pixel of an 800 by 600
    // client area.
    const POINT probes[] = {{0, 0}, {400, 300}, {799, 599}};
    for (const POINT& probe : probes) {
        const SDL_Color colour = PixelAt(surface, probe.x, probe.y);
        EXPECT_EQ(237, colour.r) << probe.x;
        EXPECT_EQ(157, colour.g) << probe.x;
        EXPECT_EQ(84, colour.b) << probe.x;
    }
    // Once an OpenGL context (the device's) is current on the window, its frames are what
    // the window shows: showing it again erases nothing.
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    // A driver may offer no OpenGL context; the brush checks above still count then.
    if (context) {
        gErases.clear();
        ShowWindow(window, SW_HIDE);
        ShowWindow(window, SW_SHOW);
        // One entry, FALSE: the window is asked to erase once on being shown and declines, so the
        // device's frame is not painted over.
        EXPECT_EQ(std::vector<LRESULT>{FALSE}, gErases);
        // The context is detached from the window before it is deleted.
        SDL_GL_MakeCurrent(sdl, nullptr);
        SDL_GL_DeleteContext(context);
    }
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA(windowClass.lpszClassName, nullptr));
    // The class refers to the brush, so the brush outlives both window and class.
    DeleteObject(brush);
}

// What the loop hook saw and did, kept in a global because the hook receives just the dialog's
// handle. The test resets it before opening the dialog and reads it after the dialog has ended.
struct ShownDialog {
    // Calls of the hook so far; the first two only count.
    int passes = 0;
    bool clickSent = false;
    int barPixels = 0;  // pixels of the bar's fill colour in its left half
    int textPixels = 0; // dark pixels in the error text
    // Fill-coloured pixels right of the middle, where a bar at 500 of 1000 must have none.
    int rightBarPixels = 0;
    int iconPixels = 0; // pixels of the board's orange in the icon's corner
};
ShownDialog gShown;

INT_PTR CALLBACK ShowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The range goes first: a progress bar limits its position to the current range, and 500
        // would not fit the default of 0 to 100.
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        SendDlgItemMessageA(dialog, IDC_PROGRESS, PBM_SETPOS, 500, 0);
        SetDlgItemTextA(dialog, IDC_ERROR_TEXT,
                        "Not enough video memory.\r\n\r\nThis "
                        "application will now exit.");
        return TRUE;
    }
    // The click on Exit arrives here with the button's id in the low word. The value given to
    // EndDialog becomes the result of DialogBoxParamA.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// Counts the pixels in area that wanted accepts. The right and bottom edges are excluded and also
// cut off at the surface's size; left and top are used as given, so they must not be negative.
int CountPixels(SDL_Surface* surface, const RECT& area, bool (*wanted)(Uint8, Uint8, Uint8)) {
    int count = 0;
    SDL_LockSurface(surface);
    for (int y = area.top; y < area.bottom && y < surface->h; ++y)
        for (int x = area.left; x < area.right && x < surface->w; ++x) {
            const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            Uint32 pixel = 0;
            SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel,
                       surface->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(pixel, surface->format, &r, &g, &b);
            count += wanted(r, g, b);
        }
    SDL_UnlockSurface(surface);
    return count;
}

// A range rather than an exact colour, so small differences in drawing still count as fill.
bool IsBarFill(Uint8 r, Uint8 g, Uint8 b) {
    return r < 40 && g > 150 && b < 80;
}

bool IsDark(Uint8 r, Uint8 g, Uint8 b) {
    return r < 100 && g < 100 && b < 100;
}

bool IsBoardOrange(Uint8 r, Uint8 g, Uint8 b) {
    return r > 200 && g > 120 && g < 190 && b < 120;
}

// Runs as the dialog's loop hook, inside the modal call, and is the test's only chance to look at
// the dialog while it is open. It returns void because the ASSERT macros need that.
void LookThenClick(HWND dialog) {
    // Two passes go by first so that the dialog can draw itself. After the click has been sent
    // nothing more is done, so pixels are counted and the button pressed once.
    if (++gShown.passes < 3 || gShown.clickSent)
        return;
    SDL_Window* window = SDL_GetWindowFromID(Platform_SdlWindowIdFromHwnd(dialog));
    ASSERT_NE(nullptr, window);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(nullptr, surface);
    RECT bar, text, exitButton;
    ASSERT_TRUE(Platform_DialogControlRect(dialog, IDC_PROGRESS, &bar));
    ASSERT_TRUE(Platform_DialogControlRect(dialog, IDC_ERROR_TEXT, &text));
    ASSERT_TRUE(Platform_DialogControlRect(dialog, IDCANCEL, &exitButton));
    const LONG middle = (bar.left + bar.right) / 2;
    // Two pixels on each side of the middle are left out, so the edge of the fill cannot tip
    // either count. For a bar from 10 to 210 the middle is 110: columns 10 to 107 count as left,
    // 112 to 209 as right.
    gShown.barPixels = CountPixels(surface, {bar.left, bar.top, middle - 2, bar.bottom}, IsBarFill);
    gShown.rightBarPixels =
        CountPixels(surface, {middle + 2, bar.top, bar.right, bar.bottom}, IsBarFill);
    gShown.textPixels = CountPixels(surface, text, IsDark);
    // Icon 106 stands in the top-left corner, at (7, 7) dialog units.
    gShown.iconPixels = CountPixels(surface, {0, 0, 48, 48}, IsBoardOrange);

    // A real click on Exit: press and release inside the button.
    const int x = (exitButton.left + exitButton.right) / 2;
    const int y = (exitButton.top + exitButton.bottom) / 2;
    // The press must be queued before the release, and both carry the same point, for the dialog
    // to see one click on the button.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        // 1 means the event was queued; 0 would mean an event filter dropped it.
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }
    gShown.clickSent = true;
}

TEST_F(RealVideo, ErrorReportDialogDrawsAndEndsOnAClick) {
    gShown = ShownDialog();
    // Installed before the dialog opens, because DialogBoxParamA returns only once the dialog has
    // ended.
    Platform_SetDialogLoopHook(LookThenClick);
    const INT_PTR result =
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_ERRORREPORT), nullptr, ShowProc, 0);
    // Taken out again so that a later dialog is not clicked as well.
    Platform_SetDialogLoopHook(nullptr);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(gShown.clickSent);
    EXPECT_GT(gShown.barPixels, 100);    // half the bar is filled ...
    EXPECT_EQ(0, gShown.rightBarPixels); // ... and only half
    EXPECT_GT(gShown.textPixels, 50);    // the error text is drawn
    EXPECT_GT(gShown.iconPixels, 100);   // and the icon
}

} // namespace
