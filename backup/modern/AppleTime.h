// Time values of the device databases, all counted from 2001-01-01 UTC but
// in different units depending on the iOS version that wrote them.
#ifndef ZV_MODERN_APPLETIME_H
#define ZV_MODERN_APPLETIME_H

#include <cstdint>

namespace zvib {

// Seconds from 2001 stay below 1e11 until the year 5000; nanoseconds pass it
// 100 seconds after 2001. So a larger magnitude means nanoseconds (message
// dates from iOS 11 on).
bool IsNanosecondTimestamp(int64_t value);

// Whole seconds since 2001 from a value in seconds or nanoseconds.
int64_t AppleSecondsFromTimestamp(int64_t value);

// Whole seconds since 2001 from a REAL column (Core Data stores), the
// fraction dropped; NaN and infinities give 0, huge values are clamped.
int64_t AppleSecondsFromReal(double seconds);

// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr int64_t kAppleEpochOffset = 978307200;

}  // namespace zvib

#endif
