// Unit detection for device time values.
#include "AppleTime.h"

#include <cmath>

namespace zvib {

namespace {
constexpr int64_t kNanosecondThreshold = 100000000000LL;  // 1e11
// Stays below the int64_t maximum of about 9.22e18, so a finite double within this bound converts
// without undefined behaviour.
constexpr double kMaxSeconds = 9.0e18;
}  // namespace

bool IsNanosecondTimestamp(int64_t value)
{
    return value >= kNanosecondThreshold || value <= -kNanosecondThreshold;
}

int64_t AppleSecondsFromTimestamp(int64_t value)
{
    // Integer division drops the fraction: 700000000500000000 becomes 700000000, while a plain
    // 700000000 is under the threshold and passes unchanged.
    return IsNanosecondTimestamp(value) ? value / 1000000000LL : value;
}

int64_t AppleSecondsFromReal(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    if (seconds >= kMaxSeconds)
        return static_cast<int64_t>(kMaxSeconds);
    if (seconds <= -kMaxSeconds)
        return -static_cast<int64_t>(kMaxSeconds);
    return static_cast<int64_t>(seconds);
}

}  // namespace zvib
