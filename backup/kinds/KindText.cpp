// Date, duration and name texts, and UTF-8-safe dictionary setters.
#include "KindText.h"
#include "ZV_IB_Keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace zvib {

namespace {

// Added to seconds counted from 2001 to get Unix seconds: 31 years of 365 days plus 8 leap days
// are 11323 days, times 86400.
constexpr int64_t kAppleEpochInUnix = 978307200;  // 2001-01-01 00:00:00 UTC

// Writes `value` (0 to 99) as two digits.
inline char *TwoDigits(char *out, int value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// The local time of a moment; false when it cannot be shown in the
// fixed-width form: a year outside four digits would also overrun the text
// the program expects.
bool LocalTime(int64_t unixSeconds, struct tm &tmv)
{
    // Matters where time_t is narrower than 64 bits: the cast below would otherwise turn a far
    // moment into a different, plausible one.
    if (unixSeconds < std::numeric_limits<time_t>::min() || unixSeconds > std::numeric_limits<time_t>::max())
        return false;
    time_t t = static_cast<time_t>(unixSeconds);
    if (!localtime_r(&t, &tmv))
        return false;
    // tm_year counts from 1900 and is widened before the addition, so a year near the top of int
    // cannot overflow.
    const long year = static_cast<long>(tmv.tm_year) + 1900;
    return year >= 0 && year <= 9999;
}

// The same broken down in UTC.
bool UtcTime(int64_t unixSeconds, struct tm &tmv)
{
    if (unixSeconds < std::numeric_limits<time_t>::min() || unixSeconds > std::numeric_limits<time_t>::max())
        return false;
    time_t t = static_cast<time_t>(unixSeconds);
    if (!gmtime_r(&t, &tmv))
        return false;
    const long year = static_cast<long>(tmv.tm_year) + 1900;
    return year >= 0 && year <= 9999;
}

// "YYYY-MM-DD hh:mm:ss" ("%.4d-%.2d-%.2d %.2d:%.2d:%.2d") written digit by
// digit: the C library's formatter was the largest single cost of a scan.
bool FormatDate(int64_t unixSeconds, DateText &out, bool utc = false)
{
    struct tm tmv;
    if (!(utc ? UtcTime(unixSeconds, tmv) : LocalTime(unixSeconds, tmv)))
        return false;
    const int fields[5] = {tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec};
    // TwoDigits needs values from 0 to 99, so the broken-down fields are checked here once instead
    // of at every call.
    for (int f : fields) {
        if (f < 0 || f > 99)
            return false;
    }
    const int year = tmv.tm_year + 1900;
    // The year goes out as two pairs: 2015 gives 20 and 15. Year 987 gives 09 and 87, which keeps
    // the width at four.
    char *p = TwoDigits(TwoDigits(out.text, year / 100), year % 100);
    *p++ = '-';
    p = TwoDigits(p, fields[0]);
    *p++ = '-';
    p = TwoDigits(p, fields[1]);
    *p++ = ' ';
    p = TwoDigits(p, fields[2]);
    *p++ = ':';
    p = TwoDigits(p, fields[3]);
    *p++ = ':';
    p = TwoDigits(p, fields[4]);
    *p = '\0';
    return true;
}

// The same with a format of its own (NowText pads the day with a space).
bool FormatLocal(int64_t unixSeconds, const char *format, std::string &out)
{
    struct tm tmv;
    if (!LocalTime(unixSeconds, tmv))
        return false;
    const unsigned year = static_cast<unsigned>(tmv.tm_year + 1900) % 10000u;
    unsigned fields[5] = {static_cast<unsigned>(tmv.tm_mon + 1), static_cast<unsigned>(tmv.tm_mday),
                          static_cast<unsigned>(tmv.tm_hour), static_cast<unsigned>(tmv.tm_min),
                          static_cast<unsigned>(tmv.tm_sec)};
    for (unsigned &f : fields)
        f %= 100u;  // all within range already; says so to the compiler
    char buf[24] = {0};
    std::snprintf(buf, sizeof buf, format, static_cast<int>(year), static_cast<int>(fields[0]),
                  static_cast<int>(fields[1]), static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                  static_cast<int>(fields[4]));
    out = buf;
    return true;
}

// Reads blanks, one optional sign, then digits up to the first other character. The result is held
// within `lo` and `hi`; a text without leading digits gives 0.
int64_t LeadingInteger(const char *text, int64_t lo, int64_t hi)
{
    if (!text)
        return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        if (!negative) {
            // Tested before multiplying, so the step itself cannot overflow. With hi 2147483647
            // and value 214748364, digit 7 passes (2147483640 / 10 is 214748364), while digit 8
            // lowers the limit to 214748363 and returns hi.
            if (value > (hi - digit) / 10)
                return hi;
            value = value * 10 + digit;
        } else {
            // Negative numbers are built downwards from 0, because the lowest value has no
            // positive counterpart: -2147483648 is reached exactly, and one more saturates to
            // `lo`.
            if (value < (lo + digit) / 10)
                return lo;
            value = value * 10 - digit;
        }
    }
    return value;
}

void AppendReplacement(std::string &out)
{
    out += "\xEF\xBF\xBD";
}

// Length of the valid prefix of the UTF-8 sequence at s[i] (0 when s[i] can
// start none), and the length the sequence should have.
size_t ValidSequence(const unsigned char *s, size_t n, size_t i, size_t &len)
{
    const unsigned char c = s[i];
    len = 0;
    // Only the second byte has a range that depends on the lead byte; any later ones may be
    // anything from 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;  // no overlong forms
        if (c == 0xED)
            hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;  // nothing above U+10FFFF
    }
    // Continuation bytes without a lead, C0, C1 and everything from F5 up end here.
    if (!len)
        return 0;
    size_t ok = 1;
    // The bounds test comes first, so a sequence cut off by the end of the text counts as
    // incomplete and nothing past `n` is read.
    if (i + 1 < n && s[i + 1] >= lo && s[i + 1] <= hi) {
        ok = 2;
        while (ok < len && i + ok < n && s[i + ok] >= 0x80 && s[i + ok] <= 0xBF)
            ++ok;
    }
    return ok;
}

bool IsValidUtf8(const char *text, size_t n)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    while (i < n) {
        // Most texts are plain ASCII: skip it a word at a time.
        while (i + 8 <= n) {
            // Copied rather than read through a cast pointer, since s + i need not be aligned for
            // a 64-bit read.
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            // The mask picks the top bit of each of the eight bytes, so byte order does not
            // matter. A hit only says that a non-ASCII byte is somewhere in the word; the code
            // below then steps up to it.
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        // The word loop can end exactly at the end of the text, where s[i] must not be examined.
        if (i >= n)
            break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        if (ValidSequence(s, n, i, len) != len || !len)
            return false;
        i += len;
    }
    return true;
}

}  // namespace

DateText AppleDate(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    DateText text;
    // The limit is tested by subtraction before the addition in the next operand, which would
    // otherwise overflow for huge stored values.
    if (seconds <= std::numeric_limits<int64_t>::max() - kAppleEpochInUnix &&
        FormatDate(seconds + kAppleEpochInUnix, text))
        return text;
    // A moment beyond the four-digit years: show the reference moment, as for
    // any other date that cannot be shown.
    FormatDate(kAppleEpochInUnix, text);
    return text;
}

DateText UnixDate(int32_t seconds)
{
    DateText text;
    // Every 32-bit moment lies between 1901 and 2038, so the year check cannot fail here; the
    // fallback covers a failed conversion to local time.
    if (!FormatDate(seconds, text))
        FormatDate(0, text);
    return text;
}

std::string AppleTimeText(int64_t seconds)
{
    return AppleDate(seconds).text;
}

std::string FloatingTimeText(int64_t seconds)
{
    DateText text;
    // Formatting in UTC gives back the stored wall clock unchanged. Negative, too large and
    // unshowable values all become "2001-01-01 00:00:00".
    if (seconds < 0 || seconds > std::numeric_limits<int64_t>::max() - kAppleEpochInUnix ||
        !FormatDate(seconds + kAppleEpochInUnix, text, true))
        FormatDate(kAppleEpochInUnix, text, true);
    return text.text;
}

std::string FloatingDayText(int64_t seconds)
{
    // The date part is the first 10 characters, which holds because the year is always four digits
    // wide.
    return FloatingTimeText(seconds).substr(0, 10);
}

std::string UnixTimeText(int32_t seconds)
{
    return UnixDate(seconds).text;
}

std::string NowText()
{
    return NowText(static_cast<int64_t>(std::time(nullptr)));
}

std::string NowText(int64_t unixSeconds)
{
    std::string text;
    // "%2d" pads the day with a space where the other fields get a zero. If the moment cannot be
    // shown, the text stays empty.
    FormatLocal(unixSeconds, "%.4d-%.2d-%2d %.2d:%.2d:%.2d", text);
    return text;
}

std::string DurationText(uint32_t seconds)
{
    // "%.2u:%.2u:%.2u", hours not wrapped: at most seven digits of them.
    char buf[16];
    char *p = buf;
    // At most 4294967295 / 3600 = 1193046, so the longest text is "1193046:28:15", 13 characters
    // in a buffer of 16.
    const uint32_t hours = seconds / 3600;
    if (hours < 100) {
        p = TwoDigits(p, static_cast<int>(hours));
    } else {
        char digits[10];
        int n = 0;
        // Digits come out lowest first and are then copied backwards: 123 hours are stored as 3,
        // 2, 1 and written as "123".
        for (uint32_t h = hours; h; h /= 10)
            digits[n++] = static_cast<char>('0' + h % 10);
        while (n)
            *p++ = digits[--n];
    }
    *p++ = ':';
    p = TwoDigits(p, static_cast<int>((seconds % 3600) / 60));
    *p++ = ':';
    p = TwoDigits(p, static_cast<int>(seconds % 60));
    return std::string(buf, p);
}

std::optional<std::string> JoinTokens(const char *separator, const char *delimiters, const char *text)
{
    if (!text)
        return std::nullopt;
    // Without delimiters strcspn runs to the end, so the whole text is one piece.
    const char *delims = delimiters ? delimiters : "";
    std::string joined;
    bool any = false;
    const char *p = text;
    while (*p) {
        const size_t run = std::strcspn(p, delims);
        if (run > 0) {
            // The separator goes in front of every piece but the first, so none trails. "a--b"
            // split at "-" and joined with " " gives "a b".
            if (any && separator)
                joined += separator;
            joined.append(p, run);
            any = true;
        }
        p += run;
        // Steps over a single delimiter, but never over the closing zero, which ends the loop.
        if (*p)
            ++p;
    }
    if (!any)
        return std::nullopt;
    return joined;
}

bool IsDigitsOrDash(const char *text)
{
    if (!text)
        return false;
    for (const char *p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '-'))
            return false;
    return true;
}

int32_t ColumnInt(const char *text)
{
    return static_cast<int32_t>(
        LeadingInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t ColumnLong(const char *text)
{
    return LeadingInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

std::string ValidUtf8(const char *text)
{
    if (!text)
        return std::string();
    // The text ends at its first zero byte here, whereas the std::string form keeps zero bytes, as
    // they are valid UTF-8.
    return ValidUtf8(std::string(text));
}

std::string ValidUtf8(const std::string &text)
{
    if (IsValidUtf8(text.data(), text.size()))
        return text;
    const size_t n = text.size();
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
    std::string out;
    out.reserve(n + 8);
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            out += static_cast<char>(s[i++]);
            continue;
        }
        size_t len = 0;
        const size_t ok = ValidSequence(s, n, i, len);
        // A complete sequence is copied whole.
        if (len && ok == len) {
            out.append(text, i, len);
            i += len;
            continue;
        }
        // The maximal invalid part (at least one byte) becomes one U+FFFD.
        AppendReplacement(out);
        // E2 82 41 gives one U+FFFD for the first two bytes and then "A". A byte that can start
        // nothing reports 0, and moving on by 1 keeps the loop from standing still.
        i += ok ? ok : 1;
    }
    return out;
}

plist_t NewText(const char *text)
{
    // Must come before strlen, which may not be given NULL.
    if (!text)
        return plist_new_string("");
    return NewText(text, std::strlen(text));
}

plist_t NewText(const char *text, size_t size)
{
    // A zero byte inside would end the node's text there: it is shown as
    // U+FFFD and the rest of the text is kept.
    if (std::memchr(text, 0, size)) {
        std::string whole;
        whole.reserve(size + 8);
        for (size_t i = 0; i < size; ++i) {
            if (text[i])
                whole += text[i];
            else
                whole += "\xEF\xBF\xBD";
        }
        return plist_new_string(ValidUtf8(whole).c_str());
    }
    if (IsValidUtf8(text, size))
        return plist_new_string(text);
    return plist_new_string(ValidUtf8(std::string(text, size)).c_str());
}

void SetText(plist_t dict, const char *key, const std::string &value)
{
    // The dictionary takes over the new node and replaces an earlier item of the same key. The key
    // is used as given; only the overload with a std::string key checks it.
    plist_dict_set_item(dict, key, NewText(value.c_str(), value.size()));
}

void SetText(plist_t dict, const char *key, const char *value)
{
    plist_dict_set_item(dict, key, NewText(value));
}

void SetText(plist_t dict, const std::string &key, const std::string &value)
{
    if (IsValidUtf8(key.data(), key.size()))
        plist_dict_set_item(dict, key.c_str(), NewText(value.c_str(), value.size()));
    else
        plist_dict_set_item(dict, ValidUtf8(key).c_str(), NewText(value.c_str(), value.size()));
}

void SetUInt(plist_t dict, const char *key, uint64_t value)
{
    plist_dict_set_item(dict, key, plist_new_uint(value));
}

void SetPath(plist_t dict, const std::string &path)
{
    SetText(dict, ZV_KEY_FILE_PATH, path);
    if (!IsValidUtf8(path.data(), path.size()))
        plist_dict_set_item(dict, ZV_KEY_FILE_PATH_BYTES, plist_new_data(path.data(), path.size()));
}

const char *StringText(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return nullptr;
    // The pointer belongs to the node: it must not be freed, nor used after the tree is changed or
    // freed.
    return plist_get_string_ptr(node, nullptr);
}

namespace {

// Copies `node` with `depth` levels of containers above it.
plist_t CopyValidNodeAt(plist_t node, int depth)
{
    if (!node)
        return nullptr;
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: return NewText(StringText(node));
    case PLIST_ARRAY: {
        // Walked with an iterator: reaching an element by its index costs
        // the whole way from the first one.
        plist_t copy = plist_new_array();
        // The root has depth 0, so 256 nested levels are filled and a container at depth 256 comes
        // out empty, though still of its own type.
        if (depth >= kMaxCopyDepth)
            return copy;
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        if (!it)
            return copy;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            // The array takes over the copied item. `item` itself still belongs to the source tree
            // and is not freed.
            plist_array_append_item(copy, CopyValidNodeAt(item, depth + 1));
        }
        std::free(it);
        return copy;
    }
    case PLIST_DICT: {
        plist_t copy = plist_new_dict();
        if (depth >= kMaxCopyDepth)
            return copy;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return copy;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            if (value)
                plist_dict_set_item(copy, ValidUtf8(key).c_str(), CopyValidNodeAt(value, depth + 1));
            // libplist hands out each key as a fresh allocation, so it is freed on every round,
            // while `value` is only borrowed.
            std::free(key);
        }
        std::free(it);
        return copy;
    }
    // Nodes such as numbers, booleans, dates and data hold no text to repair, so libplist's own
    // copy will do.
    default: return plist_copy(node);
    }
}

}  // namespace

plist_t CopyValidNode(plist_t node)
{
    // The caller owns the returned tree; NULL gives NULL.
    return CopyValidNodeAt(node, 0);
}

}  // namespace zvib
