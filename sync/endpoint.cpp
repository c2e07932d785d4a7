// The sync endpoint setting.
#include "core/strsafe.h"
#include "sync/syncproto.h"

#include <cstdlib>

namespace {

const char kDefaultSyncUrl[] = "http://sync.tiltora.invalid/_trial/tiltora.php";
char gSyncUrl[512];
bool gSyncUrlSet = false;

} // namespace

// An address given to Net_SetSyncUrl wins, then a non-empty environment variable, then the
// default.
const char* Net_GetSyncUrl() {
    if (gSyncUrlSet)
        return gSyncUrl;
    const char* url = std::getenv("TILTORA_SYNC_URL");
    return url && url[0] ? url : kDefaultSyncUrl;
}

void Net_SetSyncUrl(const char* url) {
    // Null drops the override, so the environment variable or default applies again.
    gSyncUrlSet = url != nullptr;
    if (url)
        Str_CopyN(gSyncUrl, sizeof(gSyncUrl), url);
}
