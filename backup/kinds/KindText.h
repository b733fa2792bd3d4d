// The fixed text forms of dates, durations and names that every kind hands out,
// and the helpers that put texts and numbers into RecordList dictionaries.
#ifndef ZV_KINDTEXT_H
#define ZV_KINDTEXT_H

#include <plist/plist.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zvib {

// A date text in a fixed buffer, so that a row's date costs no allocation.
struct DateText {
    char text[24] = {0};
};

// The texts of AppleTimeText and UnixTimeText below, in a DateText.
DateText AppleDate(int64_t seconds);
DateText UnixDate(int32_t seconds);

// Seconds after 2001-01-01 00:00:00 UTC as local time "YYYY-MM-DD hh:mm:ss".
// Negative values count as 0, so anything before 2001 shows the reference moment.
std::string AppleTimeText(int64_t seconds);

// Wall-clock forms of seconds after 2001 for floating times, which devices
// store as if the wall clock were UTC: "YYYY-MM-DD hh:mm:ss" and, for
// all-day items, "YYYY-MM-DD". The same in every time zone.
std::string FloatingTimeText(int64_t seconds);
std::string FloatingDayText(int64_t seconds);

// Seconds since 1970-01-01 00:00:00 UTC as local time, same form.
std::string UnixTimeText(int32_t seconds);

// The current local time; the day is padded with a space ("2015-03- 5 ...").
std::string NowText();
// The same form for a given moment (seconds since 1970 UTC).
std::string NowText(int64_t unixSeconds);

// "hh:mm:ss" with hours not wrapped at 24.
std::string DurationText(uint32_t seconds);

// Splits `text` at every character of `delimiters`, drops empty pieces and
// joins the rest with `separator` (nothing when null). Nothing when `text` is
// null or no piece is left.
std::optional<std::string> JoinTokens(const char *separator, const char *delimiters, const char *text);

// True when every character is a decimal digit or "-" (also for "").
bool IsDigitsOrDash(const char *text);

// The leading integer of a column text, as the C library's atoi reads it
// ("12.75" gives 12, "abc" and NULL give 0). Out-of-range values saturate
// instead of wrapping, so a huge stored number never turns negative.
int32_t ColumnInt(const char *text);
int64_t ColumnLong(const char *text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD; NULL gives "".
std::string ValidUtf8(const char *text);
std::string ValidUtf8(const std::string &text);

// A new string node; invalid bytes repaired, NULL gives "".
plist_t NewText(const char *text);
// The same for a text of known length (ending in a zero byte at `size`).
plist_t NewText(const char *text, size_t size);

// Dictionary setters. Every string that leaves the library goes through
// ValidUtf8 here, keys included.
void SetText(plist_t dict, const char *key, const std::string &value);
void SetText(plist_t dict, const char *key, const char *value);  // NULL gives ""
void SetText(plist_t dict, const std::string &key, const std::string &value);
void SetUInt(plist_t dict, const char *key, uint64_t value);

// The stored file's path under ZV_KEY_FILE_PATH (a text, repaired for
// showing) and, when its bytes are not valid UTF-8, the exact bytes as data
// under ZV_KEY_FILE_PATH_BYTES: file names are bytes, and a repaired name
// opens nothing.
void SetPath(plist_t dict, const std::string &path);

// The text of a string node as a C string owned by the tree (so up to its
// first zero byte), or NULL for any other node. libplist's own copying read
// aborts the process on a text with a zero byte inside, which a binary list
// from a backup can hold; nothing that reads backup files may call it.
const char *StringText(plist_t node);

// A deep copy of a node whose strings (keys included) are valid UTF-8.
// Containers nested deeper than kMaxCopyDepth levels are copied empty: the
// copy recurses, and a crafted file could nest far enough to end the stack.
constexpr int kMaxCopyDepth = 256;
plist_t CopyValidNode(plist_t node);

}  // namespace zvib

#endif
