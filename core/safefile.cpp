/*
 * Rejects null arguments, except null data with size 0, before the platform write.
 */
#include "core/safefile.h"

#include "platform/win32/files.h"

bool SafeFile_Write(const char* path, const void* data, size_t size) {
    if (!path || (!data && size))
        return false;
    return Platform_WriteFileReplacing(path, data, size);
}
