// Tilt controllers: the built-in ThinkPad accelerometer and the plug-in libraries
// "TiltoraController_*.so" of the working folder. At most one is started at a time
// (gSelectedController); when none is, the mouse tilts the board.
//
// A plug-in exports, with the C calling convention, all seven of:
//   const char* GetTiltoraControllerName(void)  the display name (valid while loaded)
//   int IsAvailable(void)                        nonzero when usable now
//   int Start(void)                              nonzero when started
//   void Stop(void)
//   void Play(void)                              play has begun (the countdown ended)
//   int Read(float* x, float* y)                 the tilt, each axis in [-1, 1]
//   void Center(void)                            required, never called
// A library that lacks any of them is unloaded and ignored.
//
// Main thread only.
#pragma once

#include "core/array.h"
#include "platform/base/win32.h"

#include <cstdint>

struct SController {
    HMODULE module; // the plug-in library; NULL for the built-in controller
    const char* (*GetName)();
    int (*IsAvailable)();
    int (*Start)();
    void (*Stop)();
    void (*Play)();
    int (*Read)(float* x, float* y);
    void (*Center)();
};

// Entry 0 is always the built-in ThinkPad controller; plug-ins follow in the order the
// file search found them.
extern CArray<SController> gControllers;
// The started controller's index in gControllers; -1 when none (the mouse tilts).
extern int32_t gSelectedController;

// Builds gControllers (the built-in controller, then every plug-in found on disk) and
// starts the controller whose sanitised name equals configuredName exactly.
void DllControllers_Init(const char* configuredName);
// Stops the started controller and unloads every plug-in.
void DllControllers_Close();
// 1 when some controller's IsAvailable says so.
int Controllers_AnyAvailable();
// The started controller, or NULL.
const SController* Controllers_Selected();
void Controllers_Add(const SController& controller);

// The name as the settings keep it: the characters 0x20..0x7F of name, at most 16, in
// one static buffer that the next call overwrites.
const char* Controller_SanitizeName(const char* name);

// The built-in controller over the accelerometer device "\\.\ShockMgr".
const char* ThinkPad_GetName();
int ThinkPad_IsAvailable();
int ThinkPad_Start();
void ThinkPad_Stop();
void ThinkPad_Play();
int ThinkPad_Read(float* x, float* y);
void ThinkPad_Center();
