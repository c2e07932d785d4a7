#include "graphics/deviceresource.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/trace.h"
#include "platform/win32/threads.h"

SDeviceResources gDeviceResources;

namespace {

// Counts every unlink, so that a walk can tell when a hook freed resources under it
// (the fatal-error path closes the window, which frees the whole start-up scope).
uint32_t sUnlinkCount = 0;

bool IsNumberedScope(ResourceScope scope) {
    return scope < RESOURCE_SCOPE_LIMIT;
}

bool BelongsInList(const CDeviceResource* resource) {
    return resource->arrayCount != 0 || resource->deviceState != RESOURCE_STATE_NONE ||
           resource->owned != RESOURCE_NOT_OWNED;
}

void Link(CDeviceResource* resource) {
    SDeviceResources& registry = gDeviceResources;
    resource->prev = nullptr;
    resource->next = registry.head;
    if (registry.head)
        registry.head->prev = resource;
    else
        registry.tail = resource;
    registry.head = resource;
    ++registry.count;
}

void Unlink(CDeviceResource* resource) {
    SDeviceResources& registry = gDeviceResources;
    if (resource->prev)
        resource->prev->next = resource->next;
    else
        registry.head = resource->next;
    if (resource->next)
        resource->next->prev = resource->prev;
    else
        registry.tail = resource->prev;
    resource->next = resource->prev = nullptr;
    --registry.count;
    ++sUnlinkCount;
}

// A failed or refused creation: no device objects, and the list says so.
void DropDeviceState(CDeviceResource* resource) {
    resource->deviceState = RESOURCE_STATE_NONE;
    Resources_UpdateList(resource);
}

// Init then Restore; a failing Restore takes back what Init made. A hook that ended in
// the fatal-error path may have freed the resource itself: then it is left alone.
HRESULT MakeDeviceObjects(CDeviceResource* resource) {
    uint32_t unlinksBefore = sUnlinkCount;
    HRESULT result = resource->InitDeviceObjects();
    if (FAILED(result)) {
        if (sUnlinkCount == unlinksBefore || Resources_IsListed(resource))
            DropDeviceState(resource);
        return result;
    }
    unlinksBefore = sUnlinkCount;
    result = resource->RestoreDeviceObjects();
    if (FAILED(result)) {
        if (sUnlinkCount == unlinksBefore || Resources_IsListed(resource)) {
            resource->DeleteDeviceObjects();
            DropDeviceState(resource);
        }
        return result;
    }
    return 0;
}

// The oldest listed resource of the scope, or null.
CDeviceResource* OldestOfScope(ResourceScope scope) {
    for (CDeviceResource* r = gDeviceResources.tail; r; r = r->prev) {
        if (r->scope == scope)
            return r;
    }
    return nullptr;
}

// One device hook over every listed resource with a device state, newest first. The
// next resource is taken before the call; when the hook freed resources and that one is
// gone, the walk ends there.
HRESULT ForEachCreated(HRESULT (CDeviceResource::*hook)()) {
    HRESULT result = 0;
    CDeviceResource* r = gDeviceResources.head;
    while (r) {
        CDeviceResource* older = r->next;
        if (r->deviceState != RESOURCE_STATE_NONE) {
            const uint32_t unlinksBefore = sUnlinkCount;
            if (FAILED((r->*hook)()))
                result = E_FAIL;
            if (sUnlinkCount != unlinksBefore && older && !Resources_IsListed(older))
                break;
        }
        r = older;
    }
    return result;
}

// A queued resource that is released before the drain leaves the queue, so that the
// drain never reaches a resource that no longer exists.
void RemoveFromQueue(CDeviceResource* resource) {
    SDeviceResources& registry = gDeviceResources;
    if (registry.queue.count == 0)
        return;
    if (registry.queueMutex)
        WaitForSingleObject(registry.queueMutex, INFINITE);
    for (uint32_t i = registry.queue.count; i-- > 0;) {
        if (registry.queue[i] == resource)
            registry.queue.RemoveAt(static_cast<int>(i));
    }
    if (registry.queueMutex)
        ReleaseMutex(registry.queueMutex);
}

} // namespace

// --- The resource ------------------------------------------------------------------------

CDeviceResource::CDeviceResource() {
    scope = gDeviceResources.currentScope;
    std::strcpy(name, "___");
    if (gDeviceResources.scopeCounter > 0) {
        owned = RESOURCE_OWNED;
        Resources_UpdateList(this);
    }
}

CDeviceResource::~CDeviceResource() {
    if (gDeviceResources.blockGuard)
        return;
    arrayCount = 0;
    if (deviceState != RESOURCE_STATE_NONE)
        CDeviceResource::Release();
    owned = RESOURCE_NOT_OWNED;
    Resources_UpdateList(this);
    RemoveFromQueue(this);
}

HRESULT CDeviceResource::InitDeviceObjects() {
    return 0;
}

HRESULT CDeviceResource::RestoreDeviceObjects() {
    return 0;
}

HRESULT CDeviceResource::InvalidateDeviceObjects() {
    return 0;
}

HRESULT CDeviceResource::DeleteDeviceObjects() {
    return 0;
}

void CDeviceResource::Release() {
    if (deviceState == RESOURCE_STATE_NONE)
        return;
    // In state 2 the caller (Resources_FreeScope) has released the children already.
    if (deviceState == RESOURCE_STATE_CREATED)
        Resources_FreeScope(Resources_ScopeOf(this), 0);
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    deviceState = RESOURCE_STATE_NONE;
    Resources_UpdateList(this);
    RemoveFromQueue(this);
}

void CDeviceResource::BeginCreate() {
    scope = gDeviceResources.currentScope;
    gDeviceResources.currentScope = Resources_ScopeOf(this);
    deviceState = RESOURCE_STATE_CREATED;
    Resources_UpdateList(this);
}

HRESULT CDeviceResource::CreateDeviceObjects(int ok) {
    SDeviceResources& registry = gDeviceResources;
    registry.currentScope = scope;
    if (!ok) {
        DropDeviceState(this);
        return 0;
    }
    if (registry.deferring) {
        // The loader thread: the main thread makes the device objects at EndDeferred.
        WaitForSingleObject(registry.queueMutex, INFINITE);
        registry.queue.Add(this);
        ReleaseMutex(registry.queueMutex);
        return 0;
    }
    return MakeDeviceObjects(this);
}

void CDeviceResource::Delete() {
    SDeviceResources& registry = gDeviceResources;
    if (owned == RESOURCE_OWNED) {
        delete this;
        return;
    }
    if (owned != RESOURCE_OWNED_BLOCK)
        return;
    // The block's first element carries the count; the others were constructed after it,
    // so they lie toward the head.
    CDeviceResource* first = this;
    while (first && first->arrayCount == 0)
        first = first->next;
    if (!first || first->owned != RESOURCE_OWNED_BLOCK)
        return;
    const uint32_t elements = first->arrayCount;
    for (uint32_t i = 1; i < elements; ++i) {
        CDeviceResource* other = first->prev;
        if (!other || other->owned != RESOURCE_OWNED_BLOCK)
            break;
        other->~CDeviceResource();
    }
    // The first element ends the registry part itself; then the storage goes under the
    // guard, so that no destructor touches the list again.
    first->arrayCount = 0;
    if (first->deviceState != RESOURCE_STATE_NONE)
        first->CDeviceResource::Release();
    first->owned = RESOURCE_NOT_OWNED;
    Resources_UpdateList(first);
    registry.blockGuard = 1;
    first->~CDeviceResource();
    registry.blockGuard = 0;
    ::operator delete(static_cast<void*>(first));
}

void CDeviceResource::SetName(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(name, sizeof(name), format, args);
    va_end(args);
}

// --- The registry ------------------------------------------------------------------------

int Resources_IsListed(const CDeviceResource* resource) {
    for (const CDeviceResource* r = gDeviceResources.head; r; r = r->next) {
        if (r == resource)
            return 1;
    }
    return 0;
}

void Resources_UpdateList(CDeviceResource* resource) {
    const bool listed = Resources_IsListed(resource) != 0;
    const bool belongs = BelongsInList(resource);
    if (belongs && !listed)
        Link(resource);
    else if (!belongs && listed)
        Unlink(resource);
}

ResourceScope Resources_NewScope() {
    ++gDeviceResources.scopeCounter;
    gDeviceResources.currentScope = gDeviceResources.scopeCounter;
    return gDeviceResources.currentScope;
}

void Resources_FreeScope(ResourceScope scope, int close) {
    SDeviceResources& registry = gDeviceResources;
    // Oldest first; each call unlinks what it frees, so the walk starts again at the tail.
    while (CDeviceResource* child = OldestOfScope(scope)) {
        Resources_FreeScope(Resources_ScopeOf(child), 1);
        // A child that stays listed (an override that never reached the base Release)
        // leaves the scope, so that the walk ends.
        if (Resources_IsListed(child) && child->scope == scope)
            child->scope = 0;
    }
    if (!close)
        return;
    if (IsNumberedScope(scope)) {
        if (registry.scopeCounter > 0)
            --registry.scopeCounter;
        registry.currentScope = registry.scopeCounter;
        return;
    }
    CDeviceResource* resource = reinterpret_cast<CDeviceResource*>(scope);
    if (resource->deviceState != RESOURCE_STATE_NONE) {
        resource->deviceState = RESOURCE_STATE_RELEASING;
        resource->Release();
    }
    if (resource->owned != RESOURCE_NOT_OWNED)
        resource->Delete();
}

void Resources_DeleteHeld(CDeviceResource* resource) {
    if (!resource)
        return;
    if (resource->owned != RESOURCE_NOT_OWNED)
        Resources_FreeScope(Resources_ScopeOf(resource), 1);
    else
        delete resource;
}

HRESULT Resources_InitDeviceObjects() {
    return ForEachCreated(&CDeviceResource::InitDeviceObjects);
}

HRESULT Resources_RestoreDeviceObjects() {
    return ForEachCreated(&CDeviceResource::RestoreDeviceObjects);
}

HRESULT Resources_InvalidateDeviceObjects() {
    return ForEachCreated(&CDeviceResource::InvalidateDeviceObjects);
}

HRESULT Resources_DeleteDeviceObjects() {
    return ForEachCreated(&CDeviceResource::DeleteDeviceObjects);
}

void Resources_BeginDeferred() {
    SDeviceResources& registry = gDeviceResources;
    registry.queue.Clear();
    registry.deferring = 1;
    registry.drainStart = 0;
    registry.queueMutex = CreateMutexA(nullptr, FALSE, nullptr);
}

HRESULT Resources_EndDeferred() {
    SDeviceResources& registry = gDeviceResources;
    registry.deferring = 0;
    HRESULT failure = 0;
    // Released resources have left the queue; a hook can still free some on the fatal
    // path, which shortens the queue under the walk.
    for (uint32_t i = registry.drainStart; i < registry.queue.count; ++i) {
        CDeviceResource* resource = registry.queue[i];
        if (resource->deviceState == RESOURCE_STATE_NONE)
            continue;
        HRESULT result = MakeDeviceObjects(resource);
        if (FAILED(result)) {
            DebugTrace("deferred device objects failed: 0x%08x\n", (unsigned)result);
            failure = result;
        }
    }
    registry.queue.Clear();
    if (registry.queueMutex)
        CloseHandle(registry.queueMutex);
    registry.queueMutex = nullptr;
    return failure;
}
