/*
 * Appends formatted texts to a file chosen by the environment on the first trace call; that choice
 * and the open file last for the whole run.
 */
#include "core/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex gTraceMutex;

FILE* TraceFile() {
    // Opened once; a name that cannot be opened leaves tracing off.
    static FILE* file = [] {
        const char* path = std::getenv("TILTORA_TRACE");
        return (path && *path) ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

} // namespace

void DebugTrace(const char* format, ...) {
    FILE* file = TraceFile();
    if (!file)
        return;
    // Keeps each text whole when several threads trace at once.
    std::lock_guard<std::mutex> lock(gTraceMutex);
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    // Flushed per call so the last text survives a crash.
    std::fflush(file);
}

int ReturnZero() {
    return 0;
}
void EmptyOp1(void*) {}
void EmptyOp3(void*, void*, void*) {}
int ReturnZero3(void*, void*, void*) {
    return 0;
}
