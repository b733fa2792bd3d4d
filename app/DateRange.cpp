/*
 * Checks and formats days as text. The range test compares strings and converts nothing, which
 * works only for zero-padded "YYYY-MM-DD", the form IsDay accepts and LocalDateTime writes.
 */
#include "DateRange.h"

#include <cstdio>
#include <ctime>

bool DateRange::Contains(std::string_view date) const
{
    if (Empty())
        return true;
    if (date.size() < 10)
        return false;
    // The dates' text sorts as they do.
    const std::string_view day = date.substr(0, 10);
    // Cutting off the time keeps the last day inclusive: "2024-03-05 18:00:00" would sort after an
    // until of "2024-03-05".
    return (since.empty() || day >= since) && (until.empty() || day <= until);
}

bool IsDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    // Only digits are left here, so stoi cannot throw.
    const int year = std::stoi(std::string(text.substr(0, 4)));
    const int month = std::stoi(std::string(text.substr(5, 2)));
    const int day = std::stoi(std::string(text.substr(8, 2)));
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The bool adds 1 for a leap February: 29 is allowed in 2000 and 2024, not in 1900.
    return day <= kDays[month - 1] + (month == 2 && leap);
}

std::string LocalDateTime(int64_t seconds)
{
    if (seconds == 0)
        return std::string();
    const time_t t = time_t(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return std::string();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}
