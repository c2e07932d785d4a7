// A stereo buffer that is one loop of music long and wraps: whatever is written past its
// end lands at its start, so a note that rings over the loop point continues seamlessly
// at the beginning, exactly as it will be heard when the piece repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

const uint32_t kMusicSampleRate = 44100;

class CLoopBuffer {
public:
    explicit CLoopBuffer(uint32_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}

    uint32_t Frames() const { return static_cast<uint32_t>(left.size()); }
    // Writes consecutive frames from a start position on, wrapping at the loop's end.
    class CCursor {
    public:
        CCursor(CLoopBuffer& buffer, uint64_t start)
            : buffer_(buffer), at_(static_cast<size_t>(start % buffer.left.size())) {}
        void Add(float leftSample, float rightSample) {
            buffer_.left[at_] += leftSample;
            buffer_.right[at_] += rightSample;
            if (++at_ == buffer_.left.size())
                at_ = 0;
        }

    private:
        CLoopBuffer& buffer_;
        size_t at_;
    };

    // Mixes another loop of the same length in with a gain.
    void Mix(const CLoopBuffer& other, float gain);
    // Scales both channels by one gain so the loudest sample reaches the given peak.
    void Normalise(float peak);

    std::vector<float> left;
    std::vector<float> right;
};
