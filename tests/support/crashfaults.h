// Faults for the crash tests, made by plain machine instructions so that no compiler check
// (the sanitizers of a test build) steps in before the processor does.
#pragma once

#include "platform/win32/threads.h"

namespace testsupport {

inline void WriteToNull() {
    __asm__ volatile("movl $42, (%0)" : : "r"(static_cast<int*>(nullptr)) : "memory");
}

// Deep enough to run into the guard page below any thread stack; not a tail call.
__attribute__((noinline)) inline int Recurse(volatile char* above, int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(above ? above[0] + 1 : 0);
    if (depth == 0x7fffffff)
        return frame[0];
    return Recurse(frame, depth + 1) + frame[1];
}

// A thread function that runs out of stack.
inline DWORD WINAPI OverflowTheStack(LPVOID) {
    return static_cast<DWORD>(Recurse(nullptr, 0));
}

} // namespace testsupport
