/*
 * Holds the current settings in one global record, converts that record to and from a fixed-size
 * byte form, and supports nested edits that can be kept or undone. Both conversions run through
 * one field visitor, which passes the fields in turn to a stream that advances its own offset. For
 * an edit, a push stores a copy of gOptions, the global is changed in place, and the matching pop
 * restores the copy or commits the change. Each push needs its pop, even when the push was
 * refused.
 */
#include "core/options.h"

#include "core/bytebuffer.h"
#include "core/random.h"
#include "core/trace.h"

#include <cstring>

// Any value serves: every reset replaces it with a random draw.
static constexpr uint32_t kDefaultInstallStamp = 0x51A7E5D1u;

// constexpr, so that both records are filled before any code runs (no order of
// static initialisation to get wrong).
static constexpr COptions MakeDefaultOptions() {
    // The empty braces zero every field that is not assigned below.
    COptions options{};
    options.screenWidth = 800;
    options.screenHeight = 600;
    options.screenBits = 32;
    options.musicVolume = 0.3f;
    options.soundVolume = 0.6f;
    options.mouseSensitivity = 0.3f;
    options.fullScreen = 1;
    options.detail = 1.0f;
    options.mirror = 1;
    options.shadowQuality = 2;
    options.installStamp = kDefaultInstallStamp;
    options.autoSync = 1;
    options.chartLength = 20;
    options.loadingSteps = 39;
    options.loadingStepsEcho = 100;
    options.useWindowRect = 1;
    options.netProgressWeight = 2.0f;
    options.unused6C = 2.0f;
    options.syncPhaseTime = 5.0f;
    options.syncPhaseTime2 = 5.0f;
    options.unused1B0 = 0x01000001u;
    options.greetingConstant = 1;
    return options;
}

const COptions gDefaultOptions = MakeDefaultOptions();
COptions gOptions = MakeDefaultOptions();
// Entries 0 to gOptionsStackDepth - 1 are in use, with the outermost edit at 0.
COptions gOptionsStack[OPTIONS_STACK_CAPACITY];
int gOptionsStackDepth = 0;

// Pushes refused because the stack was full; their pops are matched first.
static int sRefusedPushes = 0;

// Only the live record changes: copies on the edit stack stay as they are, and nothing is saved
// here.
void Options_Reset() {
    gOptions = gDefaultOptions;
    gOptions.installStamp = Rand_Next();
}

// ---------------------------------------------------------------------------------------
// Byte form

namespace {

// Writes the fields of a record in file order, little-endian.
class CRecordWriter {
public:
    explicit CRecordWriter(uint8_t* out) : out_(out) {}
    // The wider overloads all end up here, low half first, so the byte order does not depend on
    // the machine: 0x51A7E5D1 is written as D1 E5 A7 51.
    void operator()(uint8_t value) { out_[at_++] = value; }
    void operator()(uint16_t value) {
        (*this)(static_cast<uint8_t>(value));
        (*this)(static_cast<uint8_t>(value >> 8));
    }
    void operator()(uint32_t value) {
        (*this)(static_cast<uint16_t>(value));
        (*this)(static_cast<uint16_t>(value >> 16));
    }
    void operator()(int32_t value) { (*this)(static_cast<uint32_t>(value)); }
    void operator()(float value) {
        uint32_t bits;
        // Copies the bit pattern, so a float is stored without rounding.
        std::memcpy(&bits, &value, 4);
        (*this)(bits);
    }
    void Bytes(const void* bytes, size_t n) {
        std::memcpy(out_ + at_, bytes, n);
        at_ += n;
    }

private:
    uint8_t* out_;
    size_t at_ = 0;
};

// Reads the fields of a record in file order, little-endian.
class CRecordReader {
public:
    explicit CRecordReader(const uint8_t* in) : in_(in) {}
    void operator()(uint8_t& value) { value = in_[at_++]; }
    void operator()(uint16_t& value) {
        uint8_t low, high;
        (*this)(low);
        (*this)(high);
        value = static_cast<uint16_t>(low | (high << 8));
    }
    void operator()(uint32_t& value) {
        uint16_t low, high;
        (*this)(low);
        (*this)(high);
        // The cast comes before the shift because a uint16_t would be promoted to int, and a high
        // half of 0x8000 or more would then reach the sign bit.
        value = low | (static_cast<uint32_t>(high) << 16);
    }
    void operator()(int32_t& value) {
        uint32_t bits;
        (*this)(bits);
        value = static_cast<int32_t>(bits);
    }
    void operator()(float& value) {
        uint32_t bits;
        (*this)(bits);
        std::memcpy(&value, &bits, 4);
    }
    void Bytes(void* bytes, size_t n) {
        std::memcpy(bytes, in_ + at_, n);
        at_ += n;
    }

private:
    const uint8_t* in_;
    size_t at_ = 0;
};

// One field list serves both directions, so the writer and the reader cannot drift
// apart. Record is COptions or const COptions.
template <typename Stream, typename Record>
void VisitRecord(Stream& v, Record& o) {
    // The order of these calls is the file layout, and the declared type of each field selects the
    // overload and so its width. Reordering, inserting or retyping a field shifts everything after
    // it and makes existing records decode wrongly.
    v(o.screenWidth);
    v(o.screenHeight);
    v(o.screenBits);
    v(o.currentPlayer);
    v(o.musicVolume);
    v(o.soundVolume);
    v(o.invertMouse);
    v(o.mouseSensitivity);
    v(o.fullScreen);
    v(o.detail);
    v(o.cursorMode);
    v(o.mirror);
    v(o.shadowQuality);
    v(o.installStamp);
    v(o.syncCount);
    v(o.autoSync);
    v(o.chartLength);
    v(o.replayDownloadLimit);
    v(o.loadingSteps);
    v(o.loadingStepsEcho);
    v(o.useWindowRect);
    for (auto& edge : o.windowRect)
        v(edge);
    v(o.gameUidStored);
    v(o.netProgressWeight);
    v(o.unused6C);
    v(o.syncPhaseTime);
    v(o.syncPhaseTime2);
    // Carried through unchanged, so a record that is loaded and saved again keeps these bytes.
    v.Bytes(o.reserved, sizeof(o.reserved));
    v(o.lastSyncTime.dwLowDateTime);
    v(o.lastSyncTime.dwHighDateTime);
    v(o.lastAutoSyncAttempt.dwLowDateTime);
    v(o.lastAutoSyncAttempt.dwHighDateTime);
    v(o.unused1B0);
    for (auto& counter : o.usage)
        v(counter);
    v(o.resetCount);
    v(o.flagSummary);
    v(o.volumeSummary);
    v(o.mismatchCount);
    v(o.compactionCount);
    v(o.greetingConstant);
    v(o.unused1EB);
    v.Bytes(o.controllerName, sizeof(o.controllerName));
}

} // namespace

void Options_Encode(const COptions& options, uint8_t out[OPTIONS_RECORD_SIZE]) {
    CRecordWriter writer(out);
    VisitRecord(writer, options);
}

void Options_Decode(const uint8_t in[OPTIONS_RECORD_SIZE], COptions* options) {
    CRecordReader reader(in);
    VisitRecord(reader, *options);
    // The name comes from a file: whatever it holds, it ends inside its field.
    options->controllerName[OPTIONS_CONTROLLER_NAME_LENGTH - 1] = '\0';
}

// On success the result points just past the record, so the caller can go on reading there.
// Missing or short input leaves gOptions untouched.
const uint8_t* Options_Load(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size < OPTIONS_RECORD_SIZE)
        return nullptr;
    Options_Decode(bytes, &gOptions);
    return bytes + OPTIONS_RECORD_SIZE;
}

int Options_Save(CByteBuffer* buffer) {
    uint8_t record[OPTIONS_RECORD_SIZE];
    Options_Encode(gOptions, record);
    return buffer->Append(record, OPTIONS_RECORD_SIZE);
}

// ---------------------------------------------------------------------------------------
// Edit stack

int Options_Push() {
    // A refused push still counts, so that its pop does not take the copy belonging to an outer
    // edit.
    if (gOptionsStackDepth >= OPTIONS_STACK_CAPACITY) {
        ++sRefusedPushes;
        DebugTrace("$$ Options_Push: the edit stack is full\n");
        return 0;
    }
    gOptionsStack[gOptionsStackDepth++] = gOptions;
    return 1;
}

void Options_Pop(int commit) {
    // Pushes are refused only while the stack is full, so refused ones are always the innermost
    // and must be matched first. After one refusal, the first pop only lowers this counter and the
    // second takes the top copy.
    if (sRefusedPushes > 0) {
        // The push this pop pairs with stored no copy: nothing to restore.
        --sRefusedPushes;
        // A commit without a stored copy still has to reach the outer copies, as in the normal
        // case below.
        if (commit) {
            for (int i = 0; i < gOptionsStackDepth; ++i)
                gOptionsStack[i] = gOptions;
            Settings_Save();
        }
        return;
    }
    // A pop without a push does nothing, even when asked to commit.
    if (gOptionsStackDepth <= 0)
        return;
    const COptions taken = gOptionsStack[--gOptionsStackDepth];
    if (commit) {
        // Overwrites the copies of all outer edits, so that cancelling one later cannot undo this
        // commit. After push, push, change, Pop(1), Pop(0), the last pop restores entry 0, which
        // already holds the change. Changes made between the two pushes are kept as well.
        for (int i = 0; i < gOptionsStackDepth; ++i)
            gOptionsStack[i] = gOptions;
        Settings_Save();
    } else {
        gOptions = taken;
    }
}
