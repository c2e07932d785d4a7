// The sync bookkeeping: for each level, the minute at which the sync server last
// accepted its local records (only newer ones are sent again), and the date stamp and
// record count of its last verified global chart (the server sends only what changed).
// Stored as the "QLSY" block of the settings file (little-endian):
//   "QLSY", u32 stamp minute, u32 nSent, u32 nWorld,
//   nSent pairs (level UID, minute), nWorld triples (level UID, date, topnum).
// Minutes count from 1970-01-01 UTC. The stamp minute is the last reset: a clock found
// earlier than it was set back, and every local record is sent again.
#pragma once

#include <cstdint>

class CByteBuffer;

#define SYNCBOOK_MAGIC "QLSY"
#define SYNCBOOK_HEAD_SIZE 16

void SyncBook_Reset(); // both tables emptied; stamp minute := now
void SyncBook_Clear(); // both tables emptied; the stamp minute stays
void SyncBook_SetSentTime(uint32_t uid, uint32_t minute);
void SyncBook_SetWorldStamp(uint32_t uid, uint32_t date, uint32_t topnum);
uint32_t SyncBook_GetSentTime(uint32_t uid); // 0 when the level has no entry
// Both outputs 0 first; 1 when the level has an entry. Either output may be NULL.
int SyncBook_GetWorldStamp(uint32_t uid, uint32_t* date, uint32_t* topnum);
uint32_t SyncBook_GetStampMinute();
uint32_t SyncBook_GetSentCount();
uint32_t SyncBook_GetWorldCount();

int SyncBook_Save(CByteBuffer* buffer);
const uint8_t* SyncBook_Load(const uint8_t* data, uint32_t size);

// Now, in whole minutes since 1970 (the platform clock, which tests can set).
uint32_t SyncBook_CurrentMinute();
