/*
 * Holds two small tables in memory, both keyed by level UID, and turns them into one block of
 * bytes and back. The setters update the entry a UID already has or add one, and the getters
 * search the same tables. The tables and the stamp minute are shared by the whole program, with no
 * lock here. SyncBook_Load replaces the tables, and compares the stored stamp with the current
 * clock to decide whether the sent times can still be used.
 */
#include "records/syncbook.h"

#include "core/array.h"
#include "core/bytebuffer.h"
#include "platform/base/win32.h"
#include "records/bytes.h"

#include <cstring>

using records_bytes::ReadU32;
using records_bytes::StoreU32;

namespace {

struct SSentTime {
    uint32_t uid;
    uint32_t minute;
};

struct SWorldStamp {
    uint32_t uid;
    uint32_t date;
    uint32_t topnum;
};

CArray<SSentTime> sSentTimes;
CArray<SWorldStamp> sWorldStamps;
uint32_t sStampMinute = 0;

// A linear search returning the first match, or null. The pointer leads into the table, so it must
// not be kept across an Add or a Clear.
template <typename T>
T* FindUid(CArray<T>& table, uint32_t uid) {
    for (T& entry : table)
        if (entry.uid == uid)
            return &entry;
    return nullptr;
}

int AppendU32(CByteBuffer* buffer, uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    return buffer->Append(bytes, 4);
}

} // namespace

uint32_t SyncBook_CurrentMinute() {
    return static_cast<uint32_t>(Platform_TimeSeconds() / 60);
}

void SyncBook_Reset() {
    SyncBook_Clear();
    sStampMinute = SyncBook_CurrentMinute();
}

void SyncBook_Clear() {
    sSentTimes.Clear();
    sWorldStamps.Clear();
}

void SyncBook_SetSentTime(uint32_t uid, uint32_t minute) {
    if (SSentTime* entry = FindUid(sSentTimes, uid))
        entry->minute = minute;
    else
        sSentTimes.Add(SSentTime{uid, minute});
}

void SyncBook_SetWorldStamp(uint32_t uid, uint32_t date, uint32_t topnum) {
    if (SWorldStamp* entry = FindUid(sWorldStamps, uid)) {
        entry->date = date;
        entry->topnum = topnum;
    } else {
        sWorldStamps.Add(SWorldStamp{uid, date, topnum});
    }
}

uint32_t SyncBook_GetSentTime(uint32_t uid) {
    const SSentTime* entry = FindUid(sSentTimes, uid);
    return entry ? entry->minute : 0;
}

int SyncBook_GetWorldStamp(uint32_t uid, uint32_t* date, uint32_t* topnum) {
    if (date)
        *date = 0;
    if (topnum)
        *topnum = 0;
    const SWorldStamp* entry = FindUid(sWorldStamps, uid);
    if (!entry)
        return 0;
    if (date)
        *date = entry->date;
    if (topnum)
        *topnum = entry->topnum;
    return 1;
}

uint32_t SyncBook_GetStampMinute() {
    return sStampMinute;
}

uint32_t SyncBook_GetSentCount() {
    return sSentTimes.count;
}

uint32_t SyncBook_GetWorldCount() {
    return sWorldStamps.count;
}

// The order must match SyncBook_Load. On failure 0 is returned and whatever was appended so far
// stays in the buffer.
int SyncBook_Save(CByteBuffer* buffer) {
    if (!buffer->Append(SYNCBOOK_MAGIC, 4) || !AppendU32(buffer, sStampMinute) ||
        !AppendU32(buffer, sSentTimes.count) || !AppendU32(buffer, sWorldStamps.count))
        return 0;
    for (const SSentTime& entry : sSentTimes)
        if (!AppendU32(buffer, entry.uid) || !AppendU32(buffer, entry.minute))
            return 0;
    for (const SWorldStamp& entry : sWorldStamps)
        if (!AppendU32(buffer, entry.uid) || !AppendU32(buffer, entry.date) ||
            !AppendU32(buffer, entry.topnum))
            return 0;
    return 1;
}

const uint8_t* SyncBook_Load(const uint8_t* data, uint32_t size) {
    // The old tables are dropped before the data is checked, so a refused block leaves an empty
    // book stamped with the present minute.
    SyncBook_Clear();
    const uint32_t now = SyncBook_CurrentMinute();
    if (!data || size < SYNCBOOK_HEAD_SIZE || std::memcmp(data, SYNCBOOK_MAGIC, 4) != 0) {
        sStampMinute = now;
        return nullptr;
    }
    const uint32_t nSent = ReadU32(data + 8);
    const uint32_t nWorld = ReadU32(data + 12);
    // In 64 bits, so that huge counts cannot wrap into a length that fits.
    const uint64_t length = SYNCBOOK_HEAD_SIZE + 8 * uint64_t(nSent) + 12 * uint64_t(nWorld);
    // Two pairs and one triple need 16 + 16 + 12 = 44 bytes. More data than that is fine: the
    // returned pointer stands just behind the block, where the caller can read on.
    if (length > size) {
        sStampMinute = now;
        return nullptr;
    }
    sStampMinute = ReadU32(data + 4);
    const uint8_t* cursor = data + SYNCBOOK_HEAD_SIZE;
    // Entries are added as they come, with no search for repeated UIDs; lookups would then find
    // the first.
    for (uint32_t i = 0; i < nSent; ++i, cursor += 8)
        sSentTimes.Add(SSentTime{ReadU32(cursor), ReadU32(cursor + 4)});
    for (uint32_t i = 0; i < nWorld; ++i, cursor += 12)
        sWorldStamps.Add(SWorldStamp{ReadU32(cursor), ReadU32(cursor + 4), ReadU32(cursor + 8)});
    // Only the sent times are dropped; the world stamps just read are kept.
    if (now < sStampMinute) {
        // The clock was set back: sent times after "now" would hold records back forever.
        sStampMinute = now;
        sSentTimes.Clear();
    }
    return cursor;
}
