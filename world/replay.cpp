/*
 * Records a run's tilt codes and key frames into one byte buffer and plays them back. RecordTick
 * and PlayTick move the same cursor and decide from the tick number alone whether a sample or a
 * key frame is due, so a change to one must be matched in the other and in StreamSize. A recording
 * goes StartRecording, RecordTick each tick, StopRecording. A loaded stream goes LoadStream,
 * Rewind, then PlayTick until it returns 0.
 */
#include "world/replay.h"

#include "core/memtrack.h"
#include "platform/base/win32.h"
#include "world/level.h"

#include <cstring>
#include <ctime>

CReplay gReplay;

namespace {

// Stores the lowest byte first on any host, so streams compare and copy byte for byte: 1.0f, bits
// 0x3F800000, becomes 00 00 80 3F.
void WriteFloat(uint8_t* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    out[0] = static_cast<uint8_t>(bits);
    out[1] = static_cast<uint8_t>(bits >> 8);
    out[2] = static_cast<uint8_t>(bits >> 16);
    out[3] = static_cast<uint8_t>(bits >> 24);
}

float ReadFloat(const uint8_t* in) {
    uint32_t bits = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                    (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint8_t* WriteVec3(uint8_t* out, const Vec3& v) {
    WriteFloat(out, v.x);
    WriteFloat(out + 4, v.y);
    WriteFloat(out + 8, v.z);
    return out + 12;
}

// Compares encoded bytes, not floats: 0.0 and -0.0 differ here, while a NaN equals itself when its
// bits match.
bool SameBits(const uint8_t* stored, const Vec3& v) {
    uint8_t current[12];
    WriteVec3(current, v);
    return std::memcmp(stored, current, sizeof(current)) == 0;
}

const uint8_t* ReadVec3(const uint8_t* in, Vec3* v) {
    v->x = ReadFloat(in);
    v->y = ReadFloat(in + 4);
    v->z = ReadFloat(in + 8);
    return in + 12;
}

size_t KeyFrameBytes(uint32_t balls) {
    return REPLAY_KEYFRAME_BASE_BYTES + static_cast<size_t>(REPLAY_KEYFRAME_BALL_BYTES) * balls;
}

} // namespace

// Allocates on the first call and reuses the buffer afterwards; a failed allocation returns 0 and
// is tried again next time. With streamEnd at the start, nothing can be played until LoadStream
// moves it.
int CReplay::EnsureBuffer() {
    if (!stream) {
        stream = static_cast<uint8_t*>(MemTrack_Alloc(REPLAY_BUFFER_SIZE));
        cursor = stream;
        streamEnd = stream;
    }
    return stream != nullptr;
}

// Both divisions round up because tick 0 already carries a sample and a key frame. With one ball,
// 251 ticks give 51 samples and 2 key frames: 102 + 2 x 36 = 174 bytes. The 64-bit sums keep large
// counts from a file from wrapping into a plausible size.
uint64_t CReplay::StreamSize(int64_t ticks, int balls) {
    if (ticks <= 0)
        return 0;
    uint64_t n = static_cast<uint64_t>(ticks);
    uint64_t samples = (n + gTicksPerSample - 1) / gTicksPerSample;
    uint64_t keyFrames = (n + gTicksPerKeyFrame - 1) / gTicksPerKeyFrame;
    uint64_t ballBytes = balls > 0 ? static_cast<uint64_t>(balls) : 0;
    return samples * 2 +
           keyFrames * (REPLAY_KEYFRAME_BASE_BYTES + REPLAY_KEYFRAME_BALL_BYTES * ballBytes);
}

// Takes the ball count from gBalls, so the level's balls must be in place. If the buffer cannot be
// allocated the run still goes on: RecordTick finds no room and marks the recording truncated.
void CReplay::StartRecording() {
    state = REPLAY_RECORDING;
    ballCount = static_cast<int>(gBalls.count);
    tick = 0;
    EnsureBuffer();
    cursor = stream;
    finished = 0;
    d = 0;
    t = 0;
    lastCode = STiltCode{0, 0};
    truncated = 0;
    recordedTicks = 0;
}

int CReplay::RecordTick() {
    if (tick % gTicksPerSample != 0 || truncated) {
        ++tick;
        return 1;
    }
    bool keyFrame = tick % gTicksPerKeyFrame == 0;
    // Sample and key frame are measured together, so a key frame is never left half written.
    size_t needed = 2 + (keyFrame ? KeyFrameBytes(gBalls.count) : 0);
    size_t room = stream ? static_cast<size_t>(stream + REPLAY_BUFFER_SIZE - cursor) : 0;
    if (needed > room) {
        // The buffer is full (a long run with very many balls): the stream keeps the
        // ticks recorded so far and recording writes nothing more.
        truncated = 1;
        // Here tick is a multiple of gTicksPerSample and has not been written, so ticks 0 to tick
        // - 1 take exactly the bytes already stored, as StreamSize expects.
        recordedTicks = tick;
        ++tick;
        return 1;
    }
    *cursor++ =
        static_cast<uint8_t>(static_cast<uint8_t>(gTiltCode.x) - static_cast<uint8_t>(lastCode.x));
    *cursor++ =
        static_cast<uint8_t>(static_cast<uint8_t>(gTiltCode.y) - static_cast<uint8_t>(lastCode.y));
    // The next difference starts from this sampled code; codes between two samples are not stored.
    lastCode = gTiltCode;
    if (keyFrame) {
        // The order is tilt, then position and velocity in gBalls order; PlayTick relies on the
        // same order, as nothing in the stream names a ball.
        cursor = WriteVec3(cursor, gBoardTilt);
        for (const CBall* ball : gBalls) {
            cursor = WriteVec3(cursor, ball->pos);
            cursor = WriteVec3(cursor, ball->vel);
        }
    }
    ++tick;
    return 1;
}

void CReplay::StopRecording() {
    if (state != REPLAY_RECORDING)
        return;
    finished = 1;
    // At 250 ticks a second, 1000 ticks are 4000 ms. The product is 64-bit because tick * 1000
    // passes the int range after 2147483 ticks.
    timeMs = static_cast<uint32_t>(static_cast<int64_t>(tick) * 1000 / 250);
    // A recording cut by a full buffer holds its first recordedTicks ticks: the tick count
    // handed on with the stream says so, or the stream would not load again. The time
    // stays the run's own.
    if (truncated)
        tick = recordedTicks;
    totalTicks = tick;
    d = static_cast<uint32_t>(Platform_TimeSeconds() / 60);
    t = timeMs;
}

int CReplay::PlayTick() {
    if (tick >= totalTicks) {
        finished = 1;
        return 0;
    }
    if (tick % gTicksPerSample == 0) {
        bool keyFrame = tick % gTicksPerKeyFrame == 0;
        // Uses the balls now in the level, not ballCount, since the loops below walk gBalls.
        size_t needed = 2 + (keyFrame ? KeyFrameBytes(gBalls.count) : 0);
        // Playback ends where the data end (a level with more balls than the recording
        // would otherwise read past them).
        if (!cursor || cursor > streamEnd || static_cast<size_t>(streamEnd - cursor) < needed) {
            finished = 1;
            return 0;
        }
        // Undoes the recorded difference modulo 256: a code going from 100 to -100 was stored as
        // 56, and 100 + 56 = 156 reads back as -100. Because the sum builds on gTiltCode itself,
        // it must be zero before tick 0.
        gTiltCode.x = static_cast<int8_t>(static_cast<uint8_t>(gTiltCode.x) + cursor[0]);
        gTiltCode.y = static_cast<int8_t>(static_cast<uint8_t>(gTiltCode.y) + cursor[1]);
        cursor += 2;
        if (keyFrame) {
            // The comparison has to come before the restore below, which would make both sides
            // equal. It reads through its own pointer and leaves the cursor at the key frame.
            if (tick >= checkFromTick) {
                bool same = SameBits(cursor, gBoardTilt);
                const uint8_t* in = cursor + REPLAY_KEYFRAME_BASE_BYTES;
                for (const CBall* ball : gBalls) {
                    same = same && SameBits(in, ball->pos) && SameBits(in + 12, ball->vel);
                    in += REPLAY_KEYFRAME_BALL_BYTES;
                }
                ++keyFramesChecked;
                if (!same) {
                    ++keyFrameMismatches;
                    if (firstMismatchTick < 0)
                        firstMismatchTick = tick;
                }
            }
            // The state is restored even after a mismatch, so a drift does not carry past the next
            // key frame.
            cursor = const_cast<uint8_t*>(ReadVec3(cursor, &gBoardTilt));
            for (CBall* ball : gBalls) {
                cursor = const_cast<uint8_t*>(ReadVec3(cursor, &ball->pos));
                cursor = const_cast<uint8_t*>(ReadVec3(cursor, &ball->vel));
            }
        }
    }
    ++tick;
    return 1;
}

// Leaves state, totalTicks, timeMs and streamEnd alone, so a loaded stream can be played again
// from its start.
void CReplay::Rewind() {
    tick = 0;
    cursor = stream;
    finished = 0;
    // A restarted recording has the whole buffer again.
    truncated = 0;
    recordedTicks = 0;
    d = 0;
    t = 0;
    lastCode = STiltCode{0, 0};
    keyFramesChecked = 0;
    keyFrameMismatches = 0;
    firstMismatchTick = -1;
    checkFromTick = 0;
}

void CReplay::Close() {
    state = REPLAY_IDLE;
}

int CReplay::FindKeyframe(int target) const {
    int n = target < totalTicks ? target : totalTicks;
    if (n < 1)
        return 0;
    // Gives the last key frame before the target, not one on it: 250 gives 0, 251 gives 250. A
    // target equal to totalTicks thus never names a key frame beyond the data.
    return ((n - 1) / gTicksPerKeyFrame) * gTicksPerKeyFrame;
}

float CReplay::GetTime() const {
    return static_cast<float>(timeMs) * 0.001f;
}

void CReplay::GetKey(SReplayKey* key) const {
    key->l = l;
    key->g = g;
    key->p = p;
    key->d = d;
    key->t = t;
}

// Measures up to the cursor: the whole stream after a recording, but only the part consumed during
// playback.
uint32_t CReplay::GetStreamSize() const {
    if (!stream || !cursor)
        return 0;
    return static_cast<uint32_t>(cursor - stream);
}

int CReplay::LoadStream(const uint8_t* data, uint32_t size, int balls, int ticks,
                        const SReplayKey* key) {
    if (balls < 0 || ticks < 0 || size > REPLAY_BUFFER_SIZE)
        return 0;
    // The cut or padded stream is refused here, before any field of the run is touched.
    if (StreamSize(ticks, balls) != size)
        return 0;
    if (!EnsureBuffer())
        return 0;
    if (size)
        std::memcpy(stream, data, size);
    streamEnd = stream + size;
    ballCount = balls;
    totalTicks = ticks;
    if (key) {
        l = key->l;
        g = key->g;
        p = key->p;
        d = key->d;
        t = key->t;
    }
    // Without a key, the time follows the t already held. The tick and cursor are not set here, so
    // Rewind must run before the first PlayTick.
    timeMs = t;
    truncated = 0;
    state = REPLAY_PLAYING;
    return 1;
}
