// A from/to choice of days that limits every dated category, in the window,
// in Recover and on the command line. Days are local, both ends inclusive.
#ifndef RESTAVIO_DATE_RANGE_H
#define RESTAVIO_DATE_RANGE_H

#include <cstdint>
#include <string>
#include <string_view>

struct DateRange {
    std::string since;  // "YYYY-MM-DD"; "" for no first day
    std::string until;  // "YYYY-MM-DD"; "" for no last day

    bool Empty() const { return since.empty() && until.empty(); }
    // True for a date ("YYYY-MM-DD hh:mm:ss" or the day alone) on one of the
    // days. Without a range everything is in it; with one, an undated item
    // is not, as nobody can say it falls within.
    bool Contains(std::string_view date) const;
};

// True when `text` is a day of the calendar written "YYYY-MM-DD".
bool IsDay(std::string_view text);

// A file time (seconds since 1970) as "YYYY-MM-DD hh:mm:ss" in local time,
// as the library writes its dates; "" for 0 (unknown).
std::string LocalDateTime(int64_t seconds);

#endif
