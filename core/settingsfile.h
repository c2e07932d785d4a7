// The settings file "Tiltora.cfg" in the per-user data folder: the magic "QCFG", then an
// LZHUF-packed body holding, back to back:
//   1. the settings record (528 bytes, core/options.h);
//   2. the player block (the player roster; starts with gGameUID);
//   3. the "QLSY" block (per-level sync bookkeeping);
//   4. the sound block, which is empty.
// No byte filter. The file is replaced whole (temporary file, flush, rename), so a
// failed or interrupted save leaves the previous file.
//
// Blocks 2 to 4 belong to later subsystems, which register their readers and writers
// here (Settings_SetBlockHandlers). Until a subsystem has registered, the settings file
// handles its block itself: it checks the block's framing the way its owner will, keeps
// the block's bytes and writes them back unchanged (or an empty block of the right form),
// so files written by any build read back in any other.
#pragma once

#include <cstdint>

class CByteBuffer;

#define SETTINGS_FILE_NAME "Tiltora.cfg"
#define SETTINGS_MAGIC "QCFG"

// The largest unpacked body accepted from a file. A real body is the record, a roster
// of at most 8 players plus deleted profiles and cached names, and the sync bookkeeping
// of every level: far below a megabyte. A stored length beyond this is damage.
#define SETTINGS_MAX_BODY_SIZE (8u * 1024u * 1024u)

// The blocks after the settings record, in file order.
enum ESettingsBlock {
    SETTINGS_BLOCK_PLAYERS = 0, // player roster
    SETTINGS_BLOCK_SYNCBOOK,    // "QLSY" sync bookkeeping
    SETTINGS_BLOCK_SOUND,       // empty
    SETTINGS_BLOCK_COUNT
};

// A block's owner. Every function is optional (NULL: nothing to do; a NULL load reads
// nothing and succeeds).
struct SSettingsBlockHandlers {
    // Reads the block at data (size bytes remain in the body). Returns the position
    // behind the block, or NULL when the block is damaged (the whole file then counts as
    // damaged and everything is reset).
    const uint8_t* (*load)(const uint8_t* data, uint32_t size);
    // Appends the block. Returns 1, or 0 when it could not (the file is then not written).
    int (*save)(CByteBuffer* buffer);
    // Back to the state of a fresh installation (no file, or a damaged one).
    void (*reset)();
};

// Registers the owner of a block; NULL gives the block back to the settings file's own
// handling described above. Call before Settings_Load (start-up) - not while a load or
// save runs.
void Settings_SetBlockHandlers(ESettingsBlock block, const SSettingsBlockHandlers* handlers);
// NULL while no subsystem has registered the block.
const SSettingsBlockHandlers* Settings_GetBlockHandlers(ESettingsBlock block);

// Reads the settings file (see Settings_LoadFromMemory). A missing, foreign or damaged
// file resets everything (Settings_ResetDefaults) and is saved again at once; a damaged
// file's bytes are kept as "Tiltora.cfg.bad" beside it first. Returns 1 when the file
// was read, 0 when the settings were reset.
int Settings_Load();

// Parses the contents of a settings file: magic, packed body (stored length at most
// SETTINGS_MAX_BODY_SIZE), record, then while bytes remain the player, "QLSY" and sound
// blocks (a block whose turn comes when no bytes remain keeps its state). Returns 1, or
// 0 when the contents are damaged; the blocks read before the damage keep what they
// read. Touches no file.
int Settings_LoadFromMemory(const uint8_t* bytes, uint32_t size);

// Builds the file's contents ("QCFG" and the packed body) into out. Returns 1, or 0
// when a block could not be written or packing failed.
int Settings_Build(CByteBuffer* out);

// Writes the settings file. Returns 1 when the new file is in place; 0 when it could not
// be written (the old file stays; the game goes on silently).
int Settings_Save();

// Resets players, sync bookkeeping and the settings record (with a new installation
// stamp), keeping the game-id mismatch counter and raising the reset counter (stops at
// 255). Does not save.
void Settings_ResetDefaults();
