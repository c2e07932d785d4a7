// Internal to the platform layer: the SDL window behind a game window, for the modules
// of the layer that draw into it or read its events (the Direct3D device over OpenGL,
// the DirectInput devices). Nothing outside platform/ includes this header.
//
// Every top-level window CreateWindowExA makes is an SDL window created with
// SDL_WINDOW_OPENGL (plus SDL_WINDOW_RESIZABLE while its style has WS_THICKFRAME), so
// the device can make its OpenGL context on it with SDL_GL_CreateContext. When
// Platform_InitVideo starts SDL's video it asks for a double-buffered RGBA 8888 frame
// buffer with 24 depth bits and 8 stencil bits; GL attributes the device sets after that
// (or before, when it started video itself) stay as it set them. The device may also set
// attributes right before each window is made through Platform_SetGlAttributeHook.
//
// Sizes: a window's client area is the SDL window's size in screen pixels;
// SDL_GL_GetDrawableSize gives the same figure (no high-density scaling is asked for).
#pragma once

#include "platform/base/win32.h"

struct SDL_Window;

// The flags every game window is created with (besides the resizable flag).
#define PLATFORM_SDL_WINDOW_FLAGS SDL_WINDOW_OPENGL

// Starts SDL's video subsystem once (the first caller starts it; it stays up until the
// process ends). Direct3D enumerates display modes before any window exists, so the
// device calls this too. Returns false when no video driver can start (SDL_GetError
// tells why); callers report that as the platform would (no adapter, no window).
bool Platform_InitVideo();

// True on the thread that started SDL's video (the main thread), and while video has not
// started. SDL's window calls belong to that thread; other threads leave them out.
bool Platform_OnVideoThread();

// The SDL window of a top-level window, or nullptr for NULL, a destroyed window, a
// child control or a window of the dialog runner.
SDL_Window* Platform_SdlWindowFromHwnd(HWND window);

// The game window whose SDL window has this SDL window id (SDL_Event's windowID), or
// NULL.
HWND Platform_HwndFromSdlWindowId(unsigned int windowId);

// Called right before each SDL_CreateWindow of a game window, so that the device can set
// GL attributes (SDL_GL_SetAttribute) for the window's visual.
typedef void (*PlatformGlAttributeHook)();
void Platform_SetGlAttributeHook(PlatformGlAttributeHook hook);

// The SDL window id that events of this window carry (made up for headless windows).
unsigned int Platform_SdlWindowIdFromHwnd(HWND window);

// Tests: windows made from now on have no SDL window (no video driver needed); their
// events are fed with SdlEvents_Dispatch using Platform_SdlWindowIdFromHwnd.
void Platform_SetWindowsHeadless(bool headless);
