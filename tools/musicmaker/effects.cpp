/*
 * Builds both effects from one delay line, read before it is written in each frame. The echo feeds
 * two such lines into each other; the reverb sends a mono mix through a separate bank of combs and
 * all-passes for each side. Delay lines and filters keep their contents between the two passes,
 * which carries the loop's end into its start.
 */
#include "effects.h"

#include <vector>

namespace {

// A delay line of fixed length.
class CDelayLine {
public:
    // A length of 0 becomes 1, since reading and wrapping need at least one sample. With length 3,
    // the fourth read, after three pushes, returns the first sample pushed.
    explicit CDelayLine(uint32_t length) : samples_(length ? length : 1, 0.0f) {}
    float Oldest() const { return samples_[position_]; }
    void Push(float sample) {
        samples_[position_] = sample;
        if (++position_ == samples_.size())
            position_ = 0;
    }

private:
    std::vector<float> samples_;
    size_t position_ = 0;
};

// A feedback comb with a one-pole low-pass in its loop (the high end dies first, as in
// a real room).
class CComb {
public:
    CComb(uint32_t length, float feedback, float damping)
        : line_(length), feedback_(feedback), damping_(damping) {}
    // With feedback 0.8 and damping 0.25, a single 1 comes out after one line length, then returns
    // as 0.8 * 0.75 = 0.6, trailed by 0.15. Feedback must stay below 1 for the tail to die away.
    float Process(float in) {
        const float out = line_.Oldest();
        filtered_ = out * (1.0f - damping_) + filtered_ * damping_;
        line_.Push(in + filtered_ * feedback_);
        return out;
    }

private:
    CDelayLine line_;
    float feedback_;
    float damping_;
    float filtered_ = 0.0f;
};

// Thickens the combs' echoes: a single 1 gives -1 at once, then 1, 0.5, 0.25 at each further line
// length.
class CAllPass {
public:
    explicit CAllPass(uint32_t length) : line_(length) {}
    float Process(float in) {
        const float delayed = line_.Oldest();
        const float out = delayed - in;
        line_.Push(in + delayed * 0.5f);
        return out;
    }

private:
    CDelayLine line_;
};

class CReverbChannel {
public:
    // The room size serves directly as comb feedback. The spread lengthens every line, so with 23
    // the first comb is 1139 samples instead of 1116.
    CReverbChannel(uint32_t spread, float roomSize, float damping) {
        static const uint32_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
        static const uint32_t kAllPasses[] = {556, 441, 341};
        for (uint32_t length : kCombs)
            combs_.emplace_back(length + spread, roomSize, damping);
        for (uint32_t length : kAllPasses)
            allPasses_.emplace_back(length + spread);
    }
    float Process(float in) {
        float sum = 0.0f;
        for (CComb& comb : combs_)
            sum += comb.Process(in);
        for (CAllPass& allPass : allPasses_)
            sum = allPass.Process(sum);
        return sum;
    }

private:
    std::vector<CComb> combs_;
    std::vector<CAllPass> allPasses_;
};

} // namespace

CLoopBuffer Effect_Echo(const CLoopBuffer& in, uint32_t delayFrames, float feedback) {
    const uint32_t frames = in.Frames();
    CLoopBuffer out(frames);
    CDelayLine left(delayFrames);
    CDelayLine right(delayFrames);
    // Pass one only fills the delay lines with the end of the loop; pass two is kept.
    for (uint32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < frames; ++i) {
            // Both lines are read before either is pushed, so the sides cross over symmetrically.
            // With feedback 0.5, a 1 on the left sounds left at one delay, right at 0.5 after two,
            // left at 0.25 after three.
            const float echoLeft = left.Oldest();
            const float echoRight = right.Oldest();
            left.Push(in.left[i] + feedback * echoRight);
            right.Push(in.right[i] + feedback * echoLeft);
            if (pass == 1) {
                out.left[i] = echoLeft;
                out.right[i] = echoRight;
            }
        }
    }
    return out;
}

CLoopBuffer Effect_Reverb(const CLoopBuffer& in, float roomSize, float damping) {
    const uint32_t frames = in.Frames();
    CLoopBuffer out(frames);
    CReverbChannel left(0, roomSize, damping);
    CReverbChannel right(23, roomSize, damping);
    for (uint32_t pass = 0; pass < 2; ++pass) {
        for (uint32_t i = 0; i < frames; ++i) {
            const float mono = 0.5f * (in.left[i] + in.right[i]);
            const float wetLeft = left.Process(mono);
            const float wetRight = right.Process(mono);
            if (pass == 1) {
                out.left[i] = wetLeft;
                out.right[i] = wetRight;
            }
        }
    }
    return out;
}
