// The device-resource registry with fake resources that log their hooks: scopes and
// ownership, the order of release (children first, oldest first), the walks over all
// resources, and the deferred queue of the loader thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/deviceresource.h"
#include "platform/win32/threads.h"

namespace {

// One log shared by all the fakes, so the order of hooks across different resources can be
// compared. Tests clear it just before the step they examine.
std::vector<std::string> gLog;

class FakeResource : public CDeviceResource {
public:
    // Handed back by the hooks below. Set before Create it makes the creation fail; set afterwards
    // it affects just a later walk or drain.
    HRESULT initResult = 0;
    HRESULT restoreResult = 0;
    // Made inside this resource's creation, so they belong to it.
    std::vector<FakeResource*> children;

    explicit FakeResource(const char* label = "fake") { SetName("%s", label); }
    // The release happens here because virtual calls made from the base destructor would no longer
    // reach this class's hooks. Naming the base version skips the "release" line, so a fake that
    // simply goes out of scope logs its hooks and its "~" line.
    ~FakeResource() override {
        CDeviceResource::Release();
        gLog.push_back(std::string("~") + name);
    }

    HRESULT InitDeviceObjects() override { return Log("init", initResult); }
    HRESULT RestoreDeviceObjects() override { return Log("restore", restoreResult); }
    HRESULT InvalidateDeviceObjects() override { return Log("invalidate", 0); }
    HRESULT DeleteDeviceObjects() override { return Log("delete", 0); }
    // Logs before calling the base, so a resource's own line comes ahead of those of the children
    // that the base release frees. One that was not created logs no line.
    void Release() override {
        if (deviceState != RESOURCE_STATE_NONE)
            gLog.push_back(std::string("release ") + name);
        CDeviceResource::Release();
    }

    // A creation that makes (and creates) the named children on the heap while it runs.
    HRESULT Create(std::vector<const char*> childLabels = {}, int ok = 1) {
        // Opens this resource's scope, and CreateDeviceObjects below closes it. Children must be
        // made between the two calls to belong to this resource. An `ok` of 0 makes the creation
        // end with no hook run and the state still NONE.
        BeginCreate();
        for (const char* label : childLabels) {
            FakeResource* child = new FakeResource(label);
            child->Create();
            children.push_back(child);
        }
        return CreateDeviceObjects(ok);
    }

private:
    HRESULT Log(const char* hook, HRESULT result) {
        gLog.push_back(std::string(hook) + " " + name);
        return result;
    }
};

class DeviceResourceTest : public ::testing::Test {
protected:
    // The registry is a global that outlives a test, so the scope numbers are put back to 0 for
    // tests that expect the first scope to be 1.
    void SetUp() override {
        gLog.clear();
        gDeviceResources.scopeCounter = 0;
        gDeviceResources.currentScope = 0;
    }
    // Runs after the test body's locals are destroyed, so fakes on the stack have already left the
    // list.
    void TearDown() override {
        // Whatever a test left listed is a leak of the registry.
        EXPECT_EQ(gDeviceResources.count, 0u);
        EXPECT_EQ(gDeviceResources.head, nullptr);
        EXPECT_EQ(gDeviceResources.tail, nullptr);
        gDeviceResources.scopeCounter = 0;
        gDeviceResources.currentScope = 0;
    }

    static std::vector<std::string> Only(const char* prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : gLog) {
            // Searching backwards from position 0 can match just at the start of the line, which
            // makes this a prefix test.
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(DeviceResourceTest, FreeingTheStartupScopeReleasesChildrenFirstOldestFirst) {
    FakeResource staticResource("static"); // constructed before the scope: never owned
    EXPECT_EQ(staticResource.owned, RESOURCE_NOT_OWNED);
    EXPECT_FALSE(Resources_IsListed(&staticResource));

    ASSERT_EQ(Resources_NewScope(), 1u);
    FakeResource* a = new FakeResource("a");
    FakeResource* b = new FakeResource("b");
    FakeResource* idle = new FakeResource("idle"); // owned, never created
    EXPECT_EQ(a->owned, RESOURCE_OWNED);
    EXPECT_TRUE(Resources_IsListed(idle)) << "an owned resource is listed from construction";
    ASSERT_EQ(a->Create(), 0);
    ASSERT_EQ(b->Create({"b1", "b2"}), 0);
    ASSERT_EQ(staticResource.Create(), 0);
    EXPECT_EQ(b->children[0]->scope, Resources_ScopeOf(b));
    EXPECT_EQ(b->scope, 1u);
    // The scope is taken at creation, not construction: this fake was built with no scope open but
    // created while scope 1 was, so freeing scope 1 releases it too.
    EXPECT_EQ(staticResource.scope, 1u);
    EXPECT_EQ(gDeviceResources.currentScope, 1u) << "each creation puts the scope back";
    // The static fake, a, b, idle, b1 and b2.
    EXPECT_EQ(gDeviceResources.count, 6u);

    gLog.clear();
    Resources_FreeScope(gDeviceResources.scopeCounter, 1);
    // "idle" is missing because it was not created, yet it is still deleted in the next check,
    // after the created ones.
    EXPECT_EQ(Only("release"),
              (Lines{"release a", "release b1", "release b2", "release b", "release static"}));
    EXPECT_EQ(Only("~"), (Lines{"~a", "~b1", "~b2", "~b", "~idle"}))
        << "owned resources are deleted, the static one is not";
    EXPECT_EQ(gDeviceResources.scopeCounter, 0u);
    EXPECT_EQ(gDeviceResources.currentScope, 0u);
    EXPECT_EQ(staticResource.deviceState, RESOURCE_STATE_NONE);
    EXPECT_FALSE(Resources_IsListed(&staticResource)) << "released and not owned: unlisted";
}

TEST_F(DeviceResourceTest, ReleasingAResourceReleasesWhatItLoaded) {
    FakeResource font("font");
    ASSERT_EQ(font.Create({"texture"}), 0);
    FakeResource* texture = font.children[0];
    EXPECT_EQ(texture->scope, Resources_ScopeOf(&font));
    EXPECT_EQ(texture->owned, RESOURCE_NOT_OWNED) << "no scope open: nothing is owned";

    gLog.clear();
    font.Release();
    // The font's own freeing comes first, then the base release frees what it loaded
    // before the font's device objects go.
    EXPECT_EQ(Only("release"), (Lines{"release font", "release texture"}));
    // Opposite in order to the "release" lines: the font logs its release first, but its children
    // are invalidated before its own hook runs.
    EXPECT_EQ(Only("invalidate"), (Lines{"invalidate texture", "invalidate font"}));
    EXPECT_EQ(texture->deviceState, RESOURCE_STATE_NONE);
    // The test made this child with no scope open, so the registry won't delete it.
    delete texture;
}

// A failed init runs no further hook, while a failed restore is followed by delete, which undoes
// the init that succeeded. Both leave the state NONE and the resource unlisted.
TEST_F(DeviceResourceTest, CreationOutcomes) {
    struct Case {
        const char* name;
        int ok;
        HRESULT initResult, restoreResult;
        HRESULT result;
        uint32_t state;
        Lines hooks;
    } cases[] = {
        {"made", 1, 0, 0, 0, RESOURCE_STATE_CREATED, {"init r", "restore r"}},
        {"refused", 0, 0, 0, 0, RESOURCE_STATE_NONE, {}},
        {"init fails", 1, E_OUTOFMEMORY, 0, E_OUTOFMEMORY, RESOURCE_STATE_NONE, {"init r"}},
        {"restore fails",
         1,
         0,
         E_FAIL,
         E_FAIL,
         RESOURCE_STATE_NONE,
         {"init r", "restore r", "delete r"}},
    };
    for (const Case& c : cases) {
        gLog.clear();
        FakeResource r("r");
        r.initResult = c.initResult;
        r.restoreResult = c.restoreResult;
        EXPECT_EQ(r.Create({}, c.ok), c.result) << c.name;
        EXPECT_EQ(r.deviceState, c.state) << c.name;
        // Compares the whole log, so an extra hook fails the case as much as a missing one. The
        // "~r" line of the previous pass is gone by then, wiped by the clear at the top.
        EXPECT_EQ(gLog, c.hooks) << c.name;
        EXPECT_EQ(Resources_IsListed(&r) != 0, c.state != RESOURCE_STATE_NONE) << c.name;
    }
}

TEST_F(DeviceResourceTest, WalksVisitEveryCreatedResourceNewestFirst) {
    using Walk = HRESULT (*)();
    struct Case {
        const char* name;
        Walk walk;
        const char* hook;
        bool failTwo;
        HRESULT result;
    } cases[] = {
        {"init", Resources_InitDeviceObjects, "init", false, 0},
        {"restore", Resources_RestoreDeviceObjects, "restore", false, 0},
        {"invalidate", Resources_InvalidateDeviceObjects, "invalidate", false, 0},
        {"delete", Resources_DeleteDeviceObjects, "delete", false, 0},
        {"two failing inits", Resources_InitDeviceObjects, "init", true, E_FAIL},
        {"two failing restores", Resources_RestoreDeviceObjects, "restore", true, E_FAIL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.walk(), 0) << c.name << ": an empty list";
        FakeResource first("first"), second("second"), third("third"), idle("idle");
        first.Create();
        second.Create();
        third.Create();
        // Set after the creations, which must succeed for the fakes to be listed. The walk goes
        // third, second, first, so E_OUTOFMEMORY from "third" comes earlier and E_FAIL from
        // "first" is the result: a failure doesn't stop the walk, and the last one is returned.
        if (c.failTwo) {
            first.initResult = first.restoreResult = E_FAIL;
            third.initResult = third.restoreResult = E_OUTOFMEMORY;
        }
        gLog.clear();
        EXPECT_EQ(c.walk(), c.result) << c.name;
        const std::string hook = c.hook;
        EXPECT_EQ(gLog, (Lines{hook + " third", hook + " second", hook + " first"})) << c.name;
    }
}

// The fatal-error path closes the window from inside a hook, which frees the whole
// start-up scope: the walk must end without touching what was freed.
class ClosingResource : public FakeResource {
public:
    // Stays false through Create, whose own restore hook would otherwise free the scope in the
    // middle of the creation.
    bool armed = false;
    ClosingResource() : FakeResource("closing") {}
    HRESULT RestoreDeviceObjects() override {
        FakeResource::RestoreDeviceObjects();
        if (!armed)
            return 0;
        // Deletes this very object, which the scope owns, so no member may be touched after the
        // call. The return value is a constant for that reason.
        Resources_FreeScope(1, 1);
        return E_FAIL;
    }
};

TEST_F(DeviceResourceTest, AHookThatFreesEverythingEndsTheWalk) {
    Resources_NewScope();
    FakeResource* older = new FakeResource("older");
    older->Create();
    ClosingResource* closing = new ClosingResource;
    closing->Create();
    closing->armed = true;
    FakeResource* newer = new FakeResource("newer");
    newer->Create();

    gLog.clear();
    EXPECT_EQ(Resources_RestoreDeviceObjects(), E_FAIL);
    // The walk is newest first, so "older" would have been next. It was deleted from inside the
    // hook and must not be visited.
    EXPECT_EQ(Only("restore"), (Lines{"restore newer", "restore closing"}));
    EXPECT_EQ(Only("~").size(), 3u);
    EXPECT_EQ(gDeviceResources.count, 0u);
}

TEST_F(DeviceResourceTest, FreeingAnEmptyScope) {
    Resources_FreeScope(3, 0);
    EXPECT_EQ(gDeviceResources.scopeCounter, 0u);
    Resources_FreeScope(3, 1);
    EXPECT_EQ(gDeviceResources.scopeCounter, 0u) << "a closed counter stays at 0";
    EXPECT_EQ(gDeviceResources.currentScope, 0u);

    Resources_NewScope();
    Resources_NewScope();
    // Two scopes are open here, and the call lowers the counter from 2 to 1 although scope 7 was
    // not opened.
    Resources_FreeScope(7, 1); // the number itself is not compared with the counter
    EXPECT_EQ(gDeviceResources.scopeCounter, 1u);
    EXPECT_EQ(gDeviceResources.currentScope, 1u);
    Resources_FreeScope(1, 1);
}

// Points at fakes on the test's stack, which is sound because the test waits for the thread before
// going on.
struct LoaderJob {
    FakeResource* resources[4];
};

DWORD WINAPI LoadOnWorker(LPVOID parameter) {
    LoaderJob* job = static_cast<LoaderJob*>(parameter);
    for (FakeResource* r : job->resources)
        r->Create();
    return 0;
}

TEST_F(DeviceResourceTest, DeferredCreationsAreMadeAtTheDrain) {
    FakeResource good("good"), badInit("badInit"), badRestore("badRestore"), gone("gone");
    badInit.initResult = E_OUTOFMEMORY;
    badRestore.restoreResult = E_FAIL;

    Resources_BeginDeferred();
    ASSERT_NE(gDeviceResources.queueMutex, nullptr);
    LoaderJob job = {{&good, &badInit, &gone, &badRestore}};
    HANDLE worker = CreateThread(nullptr, 0, LoadOnWorker, &job, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    // The log and the queue are read without a lock below, so the worker must have finished first.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);

    EXPECT_TRUE(gLog.empty()) << "no device hook runs on the loader thread";
    EXPECT_EQ(gDeviceResources.queue.count, 4u);
    // A queued resource already counts as created, even one whose init is going to fail. The
    // failure shows at the drain, which sets the state back to NONE.
    EXPECT_EQ(badInit.deviceState, RESOURCE_STATE_CREATED);
    // A resource released before the drain leaves the queue.
    gone.Release();
    EXPECT_EQ(gDeviceResources.queue.count, 3u);

    gLog.clear();
    EXPECT_EQ(Resources_EndDeferred(), E_FAIL) << "the last failure";
    // The drain keeps the order in which the worker created them, with "gone" left out. The E_FAIL
    // of "badRestore" therefore replaces the earlier E_OUTOFMEMORY of "badInit" as the result.
    EXPECT_EQ(gLog, (Lines{"init good", "restore good", "init badInit", "init badRestore",
                           "restore badRestore", "delete badRestore"}));
    EXPECT_EQ(good.deviceState, RESOURCE_STATE_CREATED);
    EXPECT_EQ(badInit.deviceState, RESOURCE_STATE_NONE);
    EXPECT_EQ(badRestore.deviceState, RESOURCE_STATE_NONE);
    EXPECT_EQ(gDeviceResources.queue.count, 0u);
    EXPECT_EQ(gDeviceResources.queueMutex, nullptr);
    EXPECT_EQ(gDeviceResources.deferring, 0u);

    EXPECT_EQ(good.Create(), 0) << "after the drain creations are made at once";
    EXPECT_EQ(gLog.back(), "restore good");
}

TEST_F(DeviceResourceTest, AnOwnedBlockIsDeletedWhole) {
    Resources_NewScope();
    FakeResource* block = Resources_NewBlock<FakeResource>(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0].arrayCount, 3u);
    EXPECT_EQ(block[2].owned, RESOURCE_OWNED_BLOCK);
    block[1].Create();
    // Owned elements are listed from construction, so all three count although one was created.
    EXPECT_EQ(gDeviceResources.count, 3u);

    gLog.clear();
    Resources_FreeScope(1, 1);
    // Three destructor lines show that the block went as a unit, with no element skipped or
    // destroyed twice.
    EXPECT_EQ(Only("~").size(), 3u);
    EXPECT_EQ(Only("invalidate"), (Lines{"invalidate fake"})) << "the created element";
}

} // namespace
