#include "world/formattime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

void FormatTime(char* out, size_t outSize, float seconds) {
    if (!out || outSize == 0)
        return;
    // 999.99994 is the largest float below 1000; the 0.0003 nudges times stored in whole
    // milliseconds up to their own millisecond.
    float scaled =
        seconds < 0.0f ? (seconds - 0.0003f) * 999.99994f : (seconds + 0.0003f) * 999.99994f;
    float magnitude = std::fabs(scaled);
    // Times beyond what a millisecond count can hold (and NaN) are held at its ends.
    int64_t ms = 0;
    if (magnitude >= 9.0e15f)
        ms = 9000000000000000LL;
    else if (magnitude > 0.0f)
        ms = static_cast<int64_t>(magnitude);
    const char* sign = seconds < 0.0f ? "-" : "";
    if (std::fabs(seconds) >= 60.0f)
        std::snprintf(out, outSize, "%s%lld:%02d.%03d", sign, static_cast<long long>(ms / 60000),
                      static_cast<int>((ms / 1000) % 60), static_cast<int>(ms % 1000));
    else
        std::snprintf(out, outSize, "%s%lld.%03d", sign, static_cast<long long>(ms / 1000),
                      static_cast<int>(ms % 1000));
}
