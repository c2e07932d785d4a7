/*
 * Keeps one atomic pointer to the program's table and sends each lookup through the function
 * pointer the table holds for it. A lookup loads the pointer once, so a swap on another thread
 * cannot come between the null check and the call.
 */
#include "platform/win32/resourcetable.h"

#include <atomic>

namespace {

// Read by the dialog threads of the reports too.
std::atomic<const SResourceTable*> gTable{nullptr};

} // namespace

void Platform_SetResourceTable(const SResourceTable* table) {
    gTable.store(table);
}

const DialogTemplate* Resources_FindDialog(WORD id) {
    const SResourceTable* table = gTable.load();
    return table && table->findDialog ? table->findDialog(id) : nullptr;
}

// With no table or no function set, count is left unwritten.
const ACCEL* Resources_FindAccelerators(WORD id, int* count) {
    const SResourceTable* table = gTable.load();
    return table && table->findAccelerators ? table->findAccelerators(id, count) : nullptr;
}

const ResourcePicture* Resources_FindPicture(ResourcePictureKind kind, WORD id) {
    const SResourceTable* table = gTable.load();
    return table && table->findPicture ? table->findPicture(kind, id) : nullptr;
}
