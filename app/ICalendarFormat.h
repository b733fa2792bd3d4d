// Calendar events and reminders as iCalendar (RFC 5545): events as VEVENT
// (all-day ones with DATE values), reminders as VTODO.
#ifndef RESTAVIO_ICALENDAR_FORMAT_H
#define RESTAVIO_ICALENDAR_FORMAT_H

#include <cstdint>
#include <string>
#include <vector>

class Calendar;

// A whole calendar: "BEGIN:VCALENDAR" ... "END:VCALENDAR". `stamp` is the
// export moment in seconds since 1970 (DTSTAMP); `todo` writes VTODOs.
// Item times are the library's local-time texts and are written in UTC.
std::string CalendarFile(const std::vector<const Calendar *> &items, bool todo, int64_t stamp);

#endif
