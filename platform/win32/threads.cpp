/*
 * Maps Win32 handles to reference-counted objects. A table keyed by object address owns a
 * reference for each open handle; calls on a handle copy that reference under the table lock and
 * use the object after releasing it. Threads and unnamed mutexes each carry their own lock and
 * condition variable, while named mutexes come from another module. Thread ids come from one
 * counter and also mark a mutex's owner.
 */
#include "platform/win32/threads.h"

#include "platform/win32/crash.h"
#include "platform/win32/namedmutex.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {

typedef std::shared_ptr<PlatformKernelObject> ObjectRef;

// Open handles. A handle is the address of its object; the map holds the reference the
// handle owns.
std::mutex gHandleLock;
std::unordered_map<HANDLE, ObjectRef> gHandles;

// Returns a copy of the reference, which keeps the object alive for the caller once the lock is
// dropped. An unknown or closed handle gives an empty reference.
ObjectRef FindObject(HANDLE handle) {
    std::lock_guard<std::mutex> hold(gHandleLock);
    const auto found = gHandles.find(handle);
    return found == gHandles.end() ? ObjectRef() : found->second;
}

HANDLE OpenHandle(const ObjectRef& object) {
    std::lock_guard<std::mutex> hold(gHandleLock);
    HANDLE handle = object.get();
    gHandles[handle] = object;
    return handle;
}

// Starts at 1 because 0 marks both a thread without an id and a mutex without an owner.
std::atomic<DWORD> gNextThreadId{1};
thread_local DWORD tThreadId = 0;

// Numbers a thread on first use when CreateThread did not start it, such as the main thread.
DWORD CurrentThreadId() {
    if (tThreadId == 0)
        tThreadId = gNextThreadId.fetch_add(1);
    return tThreadId;
}

// Waits on a condition variable for at most the Win32 time-out.
template <typename Predicate>
bool WaitFor(std::condition_variable& signal, std::unique_lock<std::mutex>& hold,
             DWORD milliseconds, Predicate ready) {
    // Taken as a plain count, 0xFFFFFFFF ms would end after about 49.7 days, so INFINITE needs the
    // untimed wait.
    if (milliseconds == INFINITE) {
        signal.wait(hold, ready);
        return true;
    }
    // The predicate is checked even with a time-out of 0, which makes that a test of the current
    // state.
    return signal.wait_for(hold, std::chrono::milliseconds(milliseconds), ready);
}

class ThreadObject : public PlatformKernelObject {
public:
    explicit ThreadObject(DWORD id) : id_(id) {}

    // Nothing sets finished_ back, so waits made after the thread has ended succeed at once.
    DWORD Wait(DWORD milliseconds) override {
        std::unique_lock<std::mutex> hold(lock_);
        return WaitFor(ended_, hold, milliseconds, [this] { return finished_; }) ? WAIT_OBJECT_0
                                                                                 : WAIT_TIMEOUT;
    }

    void Finish(DWORD exitCode) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            exitCode_ = exitCode;
            finished_ = true;
        }
        ended_.notify_all();
    }

    DWORD ExitCode() {
        std::lock_guard<std::mutex> hold(lock_);
        // A start routine that itself returns 259 cannot be told from a running thread here.
        return finished_ ? exitCode_ : STILL_ACTIVE;
    }

    DWORD Id() const { return id_; }

private:
    const DWORD id_;
    std::mutex lock_;
    std::condition_variable ended_;
    bool finished_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
};

// Runs on the new thread. It holds its own reference, so the thread object outlives every
// handle that is closed while the thread still runs.
void RunThread(std::shared_ptr<ThreadObject> thread, LPTHREAD_START_ROUTINE start,
               LPVOID parameter) {
    // Set before start runs, so GetCurrentThreadId on this thread agrees with the id CreateThread
    // gave its caller.
    tThreadId = thread->Id();
    // A crash on this thread is reported like one on the main thread, also when the
    // thread ran out of stack.
    const bool crashStack = Platform_InstallThreadCrashStack();
    const DWORD exitCode = start(parameter);
    if (crashStack)
        Platform_RemoveThreadCrashStack();
    thread->Finish(exitCode);
}

// A recursive mutex that knows its owner: Win32 lets only the owner release it, and
// waits on it take a time-out.
class MutexObject : public PlatformKernelObject {
public:
    DWORD Wait(DWORD milliseconds) override {
        const DWORD self = CurrentThreadId();
        std::unique_lock<std::mutex> hold(lock_);
        // The owner must not wait for owner_ to become 0, as it would block on itself.
        if (owner_ == self) {
            ++recursion_;
            return WAIT_OBJECT_0;
        }
        if (!WaitFor(released_, hold, milliseconds, [this] { return owner_ == 0; }))
            return WAIT_TIMEOUT;
        owner_ = self;
        recursion_ = 1;
        return WAIT_OBJECT_0;
    }

    bool Release() {
        const DWORD self = CurrentThreadId();
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (owner_ != self)
                return false;
            // After two waits the first release takes the count from 2 to 1 and keeps the owner;
            // the second reaches 0 and frees the mutex.
            if (--recursion_ > 0)
                return true;
            owner_ = 0;
        }
        // One waiter is enough to wake, since only one can become the next owner.
        released_.notify_one();
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    DWORD owner_ = 0;
    unsigned recursion_ = 0;
};

} // namespace

HANDLE Platform_OpenHandle(PlatformKernelObject* object) {
    if (!object)
        return nullptr;
    // A new reference count starts here, so the object must be allocated with new and passed in
    // only once; a second call would lead to a double delete.
    return OpenHandle(ObjectRef(object));
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, SIZE_T /*dwStackSize*/,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress || dwCreationFlags != 0)
        return nullptr;
    std::shared_ptr<ThreadObject> thread;
    try {
        // The id is drawn before the thread starts, so it can be reported without waiting for the
        // thread to run.
        thread = std::make_shared<ThreadObject>(gNextThreadId.fetch_add(1));
        std::thread(RunThread, thread, lpStartAddress, lpParameter).detach();
    } catch (const std::exception&) {
        return nullptr; // out of memory or no more threads
    }
    if (lpThreadId)
        *lpThreadId = thread->Id();
    return OpenHandle(thread);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    const ObjectRef object = FindObject(hThread);
    // The cast gives null for an empty reference and for another kind of object, such as a mutex,
    // so both return FALSE.
    ThreadObject* thread = dynamic_cast<ThreadObject*>(object.get());
    if (!thread || !lpExitCode)
        return FALSE;
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

DWORD GetCurrentThreadId() {
    return CurrentThreadId();
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
    if (lpName)
        return Platform_CreateNamedMutex(lpMutexAttributes, bInitialOwner, lpName);
    std::shared_ptr<MutexObject> mutex;
    try {
        mutex = std::make_shared<MutexObject>();
    } catch (const std::exception&) {
        return nullptr;
    }
    // No other thread can know this mutex yet, so the wait takes it at once.
    if (bInitialOwner)
        mutex->Wait(INFINITE);
    return OpenHandle(mutex);
}

BOOL ReleaseMutex(HANDLE hMutex) {
    // This reference keeps the mutex alive while Release notifies after unlocking.
    const ObjectRef object = FindObject(hMutex);
    MutexObject* mutex = dynamic_cast<MutexObject*>(object.get());
    return mutex && mutex->Release() ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    const ObjectRef object = FindObject(hHandle);
    if (!object)
        return WAIT_FAILED;
    // The handle lock is free during the wait, so other threads can go on opening and closing
    // handles.
    return object->Wait(dwMilliseconds);
}

BOOL CloseHandle(HANDLE hObject) {
    ObjectRef released;
    {
        std::lock_guard<std::mutex> hold(gHandleLock);
        const auto found = gHandles.find(hObject);
        if (found == gHandles.end())
            return FALSE;
        // Moved out so that erasing the entry does not run the destructor under gHandleLock, where
        // one that closed a handle would lock it again.
        released = std::move(found->second);
        gHandles.erase(found);
    }
    // The object may be destroyed here, outside the handle lock.
    return TRUE;
}
