/*
 * Builds the list of tilt controllers, starts the one the settings name and hands it to callers.
 * DllControllers_Init puts the built-in controller first, then each plug-in whose seven exports
 * resolve, and compares sanitised names to find the wanted one. The selection is an index into
 * gControllers, so entries must keep their places while one is selected. DllControllers_Close
 * stops the selected controller before it unloads a library, because the function pointers lead
 * into that library.
 */
#include "inputaudio/controllers.h"

#include "core/trace.h"
#include "platform/win32/files.h"
#include "platform/win32/plugins.h"

#include <cstring>

CArray<SController> gControllers(16);
int32_t gSelectedController = -1;

namespace {

// Counts the characters kept; the buffer below has one more byte for the terminator.
const int kSanitizedNameLength = 16;
char gSanitizedName[kSanitizedNameLength + 1];

// Plug-ins come from the working folder on disk only: a name found in a mounted pack
// has no file behind it, and loading it by bare name would let the library search path
// pick the code that runs.
const char kPluginPattern[] = ".\\TiltoraController_*.so";
const char kPluginFolder[] = ".\\";

// The null module marks a controller that lives in the program itself, so DllControllers_Close has
// nothing to unload for it.
const SController kThinkPad = {nullptr,        ThinkPad_GetName, ThinkPad_IsAvailable,
                               ThinkPad_Start, ThinkPad_Stop,    ThinkPad_Play,
                               ThinkPad_Read,  ThinkPad_Center};

// The pointer type is deduced from the field passed in, so each export is cast to the signature
// that SController declares for it.
template <typename Function>
bool FindExport(HMODULE module, const char* name, Function* function) {
    FARPROC symbol = Platform_PluginSymbol(module, name);
    *function = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

// Looks up the seven exports in their documented order; false at the first missing one.
bool FindExports(HMODULE module, SController* controller, const char* fileName) {
    // The && chain stops at the first missing export and leaves the later fields null, so the
    // record may be used only when this returns true.
    const bool all = FindExport(module, "GetTiltoraControllerName", &controller->GetName) &&
                     FindExport(module, "IsAvailable", &controller->IsAvailable) &&
                     FindExport(module, "Start", &controller->Start) &&
                     FindExport(module, "Stop", &controller->Stop) &&
                     FindExport(module, "Play", &controller->Play) &&
                     FindExport(module, "Read", &controller->Read) &&
                     FindExport(module, "Center", &controller->Center);
    if (!all)
        DebugTrace("DllControllers: %s lacks an export, ignored\n", fileName);
    return all;
}

// Loads one library and adds it to the list. On success the list entry owns the module; on failure
// nothing stays loaded.
void LoadPlugin(const char* fileName) {
    char path[MAX_PATH];
    // The >= keeps room for the terminator: with a MAX_PATH of 260 and the two-character folder, a
    // file name of up to 257 characters passes.
    if (std::strlen(kPluginFolder) + std::strlen(fileName) >= sizeof(path))
        return;
    std::strcpy(path, kPluginFolder);
    std::strcat(path, fileName);
    DebugTrace("DllControllers: loading %s\n", fileName);
    HMODULE module = Platform_LoadPlugin(path);
    if (!module) {
        DebugTrace("DllControllers: %s failed to load\n", fileName);
        return;
    }
    SController controller = {};
    controller.module = module;
    if (!FindExports(module, &controller, fileName)) {
        // The module is in no list entry yet, so DllControllers_Close would not find it; it has to
        // be freed here.
        Platform_FreePlugin(module);
        return;
    }
    Controllers_Add(controller);
    DebugTrace("DllControllers: %s added\n", fileName);
}

void LoadPlugins() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(kPluginPattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // A folder can match the pattern too.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            LoadPlugin(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

} // namespace

const char* Controller_SanitizeName(const char* name) {
    int copied = 0;
    if (name) {
        // The limit counts kept characters, not those read: a tab inside a name is dropped and
        // takes no place among the 16.
        for (const char* at = name; *at && copied < kSanitizedNameLength; ++at) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c >= 0x20 && c <= 0x7F)
                gSanitizedName[copied++] = static_cast<char>(c);
        }
    }
    // A null name ends up here with nothing copied and gives an empty string.
    gSanitizedName[copied] = '\0';
    return gSanitizedName;
}

void Controllers_Add(const SController& controller) {
    gControllers.Add(controller);
}

void DllControllers_Init(const char* configuredName) {
    DebugTrace("DllControllers_Init\n");
    // The entries are plain records, so clearing them unloads nothing; after an earlier
    // DllControllers_Init, DllControllers_Close has to come first.
    gControllers.Clear();
    gSelectedController = -1;
    Controllers_Add(kThinkPad);
    LoadPlugins();

    // The first controller of that name is the one tried; when it does not start, the
    // mouse stays in charge.
    const char* wanted = configuredName ? configuredName : "";
    // Only the list's side is sanitised, so a configured name longer than 16 characters matches
    // nothing. Entry 0 is compared first and wins over a plug-in of the same name.
    for (uint32_t i = 0; i < gControllers.count; ++i) {
        if (std::strcmp(wanted, Controller_SanitizeName(gControllers[i].GetName())) != 0)
            continue;
        if (gControllers[i].Start())
            gSelectedController = static_cast<int32_t>(i);
        break;
    }
}

void DllControllers_Close() {
    DebugTrace("DllControllers_Close\n");
    if (gSelectedController >= 0) {
        gControllers[static_cast<uint32_t>(gSelectedController)].Stop();
        gSelectedController = -1;
    }
    for (SController& controller : gControllers) {
        if (controller.module)
            Platform_FreePlugin(controller.module);
        controller.module = nullptr;
    }
    gControllers.Clear();
}

int Controllers_AnyAvailable() {
    // Asks in list order and stops at the first yes. For the built-in controller the question
    // opens and closes its device, unless it is already started.
    for (const SController& controller : gControllers)
        if (controller.IsAvailable())
            return 1;
    return 0;
}

const SController* Controllers_Selected() {
    if (gSelectedController < 0 || static_cast<uint32_t>(gSelectedController) >= gControllers.count)
        return nullptr;
    // Points into the list, so it must not be kept past DllControllers_Close.
    return &gControllers[static_cast<uint32_t>(gSelectedController)];
}
