// Accelerator tables: key combinations that become WM_COMMAND before the key message is
// translated or dispatched.
#include "platform/win32/keymap.h"
#include "platform/win32/resourcetable.h"
#include "platform/win32/windowobject.h"

#include <algorithm>
#include <memory>
#include <vector>

struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace {

// Every table made and not destroyed; the game's own (from resources) live as long as the
// program, as the platform keeps them.
std::vector<std::unique_ptr<HACCEL__>> gTables;

HACCEL__* FindTable(HACCEL table) {
    for (const auto& owned : gTables)
        if (owned.get() == table)
            return table;
    return nullptr;
}

// The modifier bits of the table's flags that are down for this message.
BYTE HeldModifiers(const MSG& message) {
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        held |= FCONTROL;
    // Alt is the message's context code, as the platform tests it.
    if (message.lParam & (1 << 29))
        held |= FALT;
    return held;
}

} // namespace

HACCEL CreateAcceleratorTableA(ACCEL* paccel, int cAccel) {
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto table = std::make_unique<HACCEL__>();
    table->entries.assign(paccel, paccel + cAccel);
    gTables.push_back(std::move(table));
    return gTables.back().get();
}

HACCEL LoadAcceleratorsA(HINSTANCE /*hInstance*/, LPCSTR lpTableName) {
    int count = 0;
    const ACCEL* entries = IS_INTRESOURCE(lpTableName)
                               ? Resources_FindAccelerators(LOWORD(lpTableName), &count)
                               : nullptr;
    if (!entries) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    static std::vector<std::pair<WORD, HACCEL>> loaded;
    for (const auto& entry : loaded)
        if (entry.first == LOWORD(lpTableName) && FindTable(entry.second))
            return entry.second;
    HACCEL table = CreateAcceleratorTableA(const_cast<ACCEL*>(entries), count);
    loaded.push_back({LOWORD(lpTableName), table});
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    for (auto it = gTables.begin(); it != gTables.end(); ++it)
        if (it->get() == hAccel) {
            gTables.erase(it);
            return TRUE;
        }
    return FALSE;
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    HACCEL__* table = FindTable(hAccTable);
    if (!table || !lpMsg || !Window_Find(hWnd))
        return 0;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)
        return 0;
    const BYTE held = HeldModifiers(*lpMsg);
    for (const ACCEL& entry : table->entries) {
        if (!(entry.fVirt & FVIRTKEY) || entry.key != lpMsg->wParam)
            continue;
        if ((entry.fVirt & (FSHIFT | FCONTROL | FALT)) != held)
            continue;
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}
