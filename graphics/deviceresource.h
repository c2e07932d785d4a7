// Device resources: every object that owns Direct3D objects, or that must be rebuilt when
// the device is lost, reset or recreated (textures, images, buffers, fonts and the CPU
// bitmaps they are made from), derives from CDeviceResource. The registry of live
// resources (gDeviceResources) lets the device framework run one of its four hooks on
// every resource, frees what a load scope owns, and queues the device objects of
// resources loaded on the loader thread until the main thread can make them.
//
// Scopes: a resource belongs to the scope that was current when it was constructed or
// began its creation. A numbered scope (below RESOURCE_SCOPE_LIMIT) is opened by
// Resources_NewScope; while a Create/Load runs, the resource itself is the current scope,
// so whatever it reads meanwhile (its bitmap, a font's texture) is released with it.
//
// Threads: the live list, the scope counter and the current scope are not locked; one
// thread at a time constructs, creates or releases resources. Only the deferred queue is
// guarded, by its mutex on the loader thread's side.
#pragma once

#include <cstdint>
#include <new>

#include "core/array.h"
#include "platform/base/win32.h"

// A scope is a number below this limit or the address of a resource.
#define RESOURCE_SCOPE_LIMIT 4096u
typedef uintptr_t ResourceScope;

#define RESOURCE_NAME_LENGTH 64

// CDeviceResource::owned
#define RESOURCE_NOT_OWNED 0u
#define RESOURCE_OWNED 1u
#define RESOURCE_OWNED_BLOCK 2u // element of a block created and deleted together

// CDeviceResource::deviceState
#define RESOURCE_STATE_NONE 0u
#define RESOURCE_STATE_CREATED 1u   // between BeginCreate and its release
#define RESOURCE_STATE_RELEASING 2u // set by Resources_FreeScope just before Release

class CDeviceResource {
public:
    uint32_t arrayCount = 0; // non-zero on the first element of an owned block
    uint32_t owned = RESOURCE_NOT_OWNED;
    uint32_t deviceState = RESOURCE_STATE_NONE;
    ResourceScope scope = 0;
    CDeviceResource* next = nullptr; // toward older resources in the live list
    CDeviceResource* prev = nullptr; // toward newer resources
    char name[RESOURCE_NAME_LENGTH];

    CDeviceResource();
    virtual ~CDeviceResource();
    CDeviceResource(const CDeviceResource&) = delete;
    CDeviceResource& operator=(const CDeviceResource&) = delete;

    // The four device hooks; the base versions do nothing and return 0.
    // Objects that survive a device reset (managed pool).
    virtual HRESULT InitDeviceObjects();
    // Objects a reset destroys (default pool, render targets, surfaces).
    virtual HRESULT RestoreDeviceObjects();
    // Frees what RestoreDeviceObjects made.
    virtual HRESULT InvalidateDeviceObjects();
    // Frees what InitDeviceObjects made.
    virtual HRESULT DeleteDeviceObjects();
    // Frees everything. Overrides do their own freeing, then call CDeviceResource::Release,
    // which releases the resources this one owns, then its device objects.
    virtual void Release();

    // The first call of every Create/Load: this resource becomes the current scope.
    void BeginCreate();
    // The last call of every Create/Load: puts back the scope of the matching BeginCreate;
    // ok = 0 ends a refused creation; otherwise makes the device objects (or queues them
    // while deferring). Returns the failing hook's code, else 0.
    HRESULT CreateDeviceObjects(int ok);
    // Destroys an owned resource and frees its storage; an element of an owned block takes
    // the whole block with it. Not for resources the registry does not own.
    void Delete();

    // printf-style; cut to RESOURCE_NAME_LENGTH - 1 characters.
    void SetName(const char* format, ...);
};

inline ResourceScope Resources_ScopeOf(const CDeviceResource* resource) {
    return reinterpret_cast<ResourceScope>(resource);
}

struct SDeviceResources {
    uint32_t deferring = 0; // 1 while device-object creation is only queued
    HANDLE queueMutex = nullptr;
    uint32_t drainStart = 0;
    CDeviceResource* head = nullptr; // newest listed resource
    CDeviceResource* tail = nullptr; // oldest
    uint32_t count = 0;
    uint32_t blockGuard = 0; // 1 while an owned block is freed (destructors do nothing)
    uint32_t scopeCounter = 0;
    ResourceScope currentScope = 0;
    CArray<CDeviceResource*> queue{16}; // deferred device-object creations
};
extern SDeviceResources gDeviceResources;

// Opens a numbered scope: every resource constructed from now on is owned. Returns the
// scope's number.
ResourceScope Resources_NewScope();
// Releases, children first and oldest first, every resource of the scope (deleting the
// owned ones). close = 1 also ends the scope: a numbered scope lowers the counter, a
// resource scope releases (and, when owned, deletes) the resource itself.
void Resources_FreeScope(ResourceScope scope, int close);

// Destroys a resource made with new: an owned one through the registry (released, then
// deleted), any other one with delete. Null is ignored.
void Resources_DeleteHeld(CDeviceResource* resource);

// Puts a resource into the live list or takes it out, as its fields now say.
void Resources_UpdateList(CDeviceResource* resource);
// 1 when the resource is in the live list.
int Resources_IsListed(const CDeviceResource* resource);

// The framework's calls over all listed resources with a device state, newest first.
// E_FAIL when any resource failed (every resource is still visited), else 0.
HRESULT Resources_InitDeviceObjects();
HRESULT Resources_RestoreDeviceObjects();
HRESULT Resources_InvalidateDeviceObjects();
HRESULT Resources_DeleteDeviceObjects();

// Loader-thread mode: from BeginDeferred on, CreateDeviceObjects only queues; EndDeferred
// (main thread, after the loader has finished) makes the queued device objects and
// returns the last failure or 0.
void Resources_BeginDeferred();
HRESULT Resources_EndDeferred();

// A block of count resources created and deleted together (owned by the registry).
// Nothing in the game makes one; the registry supports them for arrays of resources.
template <typename T>
T* Resources_NewBlock(uint32_t count) {
    if (count == 0)
        return nullptr;
    void* storage = ::operator new(sizeof(T) * count);
    T* items = static_cast<T*>(storage);
    for (uint32_t i = 0; i < count; ++i) {
        new (&items[i]) T();
        items[i].owned = RESOURCE_OWNED_BLOCK;
        Resources_UpdateList(&items[i]);
    }
    items[0].arrayCount = count;
    return items;
}
