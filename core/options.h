// The settings: gOptions, one fixed 528-byte record that holds every persistent setting
// and a few counters. It is copied whole: from the built-in defaults, to and from the
// edit stack while a page edits it, and into the settings file "Tiltora.cfg".
//
// This is the chief header of the settings: it also brings the settings file
// (core/settingsfile.h), the registry game id (core/gameuid.h) and the data folders
// (core/datafolders.h).
#pragma once

#include "core/datafolders.h"
#include "core/gameuid.h"
#include "core/settingsfile.h"
#include "platform/win32/files.h" // FILETIME

#include <cstddef>
#include <cstdint>

class CByteBuffer;

#define OPTIONS_RECORD_SIZE 528
#define OPTIONS_STACK_CAPACITY 5
#define OPTIONS_CONTROLLER_NAME_LENGTH 36

// The usage counters (COptions::usage), sent to the sync server in this order.
enum EUsageCounter {
    USAGE_PROGRAM_STARTS = 0,
    USAGE_LEVELS_STARTED,
    USAGE_LEVELS_FINISHED,
    USAGE_LOCAL_CHART_REPLAYS_WATCHED, // replays whose record is in the level's local chart
    USAGE_OTHER_REPLAYS_WATCHED,
    USAGE_FULL_SYNCS_STARTED,
    USAGE_FULL_SYNCS_COMPLETED,
    USAGE_LEVEL_SYNCS_STARTED,
    USAGE_LEVEL_SYNCS_COMPLETED,
    USAGE_PACK_DOWNLOADS_STARTED,
    USAGE_PACK_DOWNLOADS_COMPLETED,
    USAGE_GAMEUID_REPLACEMENTS, // the server gave this installation a new game id
    USAGE_COUNTER_COUNT
};

// The settings record, laid out as the settings file body stores it (little-endian;
// Options_Save and Options_Load write and read it field by field).
struct COptions {
    uint32_t screenWidth;         // 0x00 full-screen mode
    uint32_t screenHeight;        // 0x04
    uint32_t screenBits;          // 0x08
    int32_t currentPlayer;        // 0x0C index into the player roster
    float musicVolume;            // 0x10 0..1, streamed sounds
    float soundVolume;            // 0x14 0..1, every other sound
    uint32_t invertMouse;         // 0x18 1 = the vertical mouse axis is inverted
    float mouseSensitivity;       // 0x1C
    uint32_t fullScreen;          // 0x20 0 = windowed
    float detail;                 // 0x24 0..1, mesh resolution and effects
    uint32_t cursorMode;          // 0x28 0 hidden near play, 1 shown, 2 always hidden
    uint32_t mirror;              // 0x2C mirror image on the playfield
    uint32_t shadowQuality;       // 0x30 2 (with detail >= 0.3) lets walls cast floor shadows
    uint32_t installStamp;        // 0x34 written into records files and replay stores
    uint32_t syncCount;           // 0x38 sync greetings sent
    uint32_t autoSync;            // 0x3C 0 off, 1 daily, 2 weekly
    uint32_t chartLength;         // 0x40 length of the global charts
    uint32_t replayDownloadLimit; // 0x44 per level
    uint32_t loadingSteps;        // 0x48 counted by the last start-up (next loading screen's total)
    uint32_t loadingStepsEcho;    // 0x4C written at the end of loading, not read
    uint32_t useWindowRect;       // 0x50 use windowRect at start-up
    int32_t windowRect[4];        // 0x54 left, top, right, bottom (outer, screen coordinates)
    uint32_t gameUidStored;       // 0x64 the game id was stored in the registry value "gid"
    float netProgressWeight;      // 0x68 below 1.0 counts as 1.0
    float unused6C;               // 0x6C
    float syncPhaseTime;          // 0x70 learned duration of a sync phase
    float syncPhaseTime2;         // 0x74 learned duration of the second sync phase
    uint8_t reserved[296];        // 0x78
    FILETIME lastSyncTime;        // 0x1A0 last successful sync; 0 = never
    FILETIME lastAutoSyncAttempt; // 0x1A8
    uint32_t unused1B0;           // 0x1B0
    uint32_t usage[USAGE_COUNTER_COUNT]; // 0x1B4 see EUsageCounter
    uint8_t resetCount;                  // 0x1E4 settings resets, stops at 255
    uint8_t flagSummary;                 // 0x1E5 stored by every sync greeting, not read
    uint16_t volumeSummary;              // 0x1E6 stored by every sync greeting, not read
    uint8_t mismatchCount;    // 0x1E8 game-id mismatches found by GameUID_Sync, stops at 255
    uint8_t compactionCount;  // 0x1E9 replay-store compactions, stops at 255
    uint8_t greetingConstant; // 0x1EA sent with every sync greeting, never changed
    uint8_t unused1EB;        // 0x1EB
    char controllerName[OPTIONS_CONTROLLER_NAME_LENGTH]; // 0x1EC empty = mouse
};

static_assert(sizeof(COptions) == OPTIONS_RECORD_SIZE, "COptions is the 528-byte record");
static_assert(offsetof(COptions, screenWidth) == 0x00, "COptions layout");
static_assert(offsetof(COptions, screenHeight) == 0x04, "COptions layout");
static_assert(offsetof(COptions, screenBits) == 0x08, "COptions layout");
static_assert(offsetof(COptions, currentPlayer) == 0x0C, "COptions layout");
static_assert(offsetof(COptions, musicVolume) == 0x10, "COptions layout");
static_assert(offsetof(COptions, soundVolume) == 0x14, "COptions layout");
static_assert(offsetof(COptions, invertMouse) == 0x18, "COptions layout");
static_assert(offsetof(COptions, mouseSensitivity) == 0x1C, "COptions layout");
static_assert(offsetof(COptions, fullScreen) == 0x20, "COptions layout");
static_assert(offsetof(COptions, detail) == 0x24, "COptions layout");
static_assert(offsetof(COptions, cursorMode) == 0x28, "COptions layout");
static_assert(offsetof(COptions, mirror) == 0x2C, "COptions layout");
static_assert(offsetof(COptions, shadowQuality) == 0x30, "COptions layout");
static_assert(offsetof(COptions, installStamp) == 0x34, "COptions layout");
static_assert(offsetof(COptions, syncCount) == 0x38, "COptions layout");
static_assert(offsetof(COptions, autoSync) == 0x3C, "COptions layout");
static_assert(offsetof(COptions, chartLength) == 0x40, "COptions layout");
static_assert(offsetof(COptions, replayDownloadLimit) == 0x44, "COptions layout");
static_assert(offsetof(COptions, loadingSteps) == 0x48, "COptions layout");
static_assert(offsetof(COptions, loadingStepsEcho) == 0x4C, "COptions layout");
static_assert(offsetof(COptions, useWindowRect) == 0x50, "COptions layout");
static_assert(offsetof(COptions, windowRect) == 0x54, "COptions layout");
static_assert(offsetof(COptions, gameUidStored) == 0x64, "COptions layout");
static_assert(offsetof(COptions, netProgressWeight) == 0x68, "COptions layout");
static_assert(offsetof(COptions, unused6C) == 0x6C, "COptions layout");
static_assert(offsetof(COptions, syncPhaseTime) == 0x70, "COptions layout");
static_assert(offsetof(COptions, syncPhaseTime2) == 0x74, "COptions layout");
static_assert(offsetof(COptions, reserved) == 0x78, "COptions layout");
static_assert(offsetof(COptions, lastSyncTime) == 0x1A0, "COptions layout");
static_assert(offsetof(COptions, lastAutoSyncAttempt) == 0x1A8, "COptions layout");
static_assert(offsetof(COptions, unused1B0) == 0x1B0, "COptions layout");
static_assert(offsetof(COptions, usage) == 0x1B4, "COptions layout");
static_assert(offsetof(COptions, resetCount) == 0x1E4, "COptions layout");
static_assert(offsetof(COptions, flagSummary) == 0x1E5, "COptions layout");
static_assert(offsetof(COptions, volumeSummary) == 0x1E6, "COptions layout");
static_assert(offsetof(COptions, mismatchCount) == 0x1E8, "COptions layout");
static_assert(offsetof(COptions, compactionCount) == 0x1E9, "COptions layout");
static_assert(offsetof(COptions, greetingConstant) == 0x1EA, "COptions layout");
static_assert(offsetof(COptions, unused1EB) == 0x1EB, "COptions layout");
static_assert(offsetof(COptions, controllerName) == 0x1EC, "COptions layout");

extern COptions gOptions;              // the live record; the defaults until loaded
extern const COptions gDefaultOptions; // the built-in defaults
extern COptions gOptionsStack[OPTIONS_STACK_CAPACITY];
extern int gOptionsStackDepth;

// gOptions = gDefaultOptions, then a new installation stamp from Rand_Next.
void Options_Reset();

// Reads the record from the start of a settings body. Returns the position behind the
// record, or NULL when size is below 528 (gOptions is then unchanged). The controller
// name is always terminated.
const uint8_t* Options_Load(const uint8_t* bytes, uint32_t size);
// Appends the 528 bytes of gOptions. Returns 1, or 0 when memory ran out.
int Options_Save(CByteBuffer* buffer);

// Byte form of one record (what Options_Save appends and Options_Load reads).
void Options_Encode(const COptions& options, uint8_t out[OPTIONS_RECORD_SIZE]);
void Options_Decode(const uint8_t in[OPTIONS_RECORD_SIZE], COptions* options);

// The edit stack. A page pushes a copy before it edits gOptions and pops it when done:
// Options_Pop(1) commits (every copy still on the stack takes the current gOptions, so
// cancelling an outer edit keeps what an inner edit committed, and the settings file is
// saved); Options_Pop(0) restores gOptions from the copy taken off. A pop with an empty
// stack does nothing. A push onto a full stack (5 copies) stores nothing and returns 0;
// the pop paired with it restores nothing (a commit still saves), so the pops of the
// stored copies stay paired with their pushes.
int Options_Push();
void Options_Pop(int commit);
