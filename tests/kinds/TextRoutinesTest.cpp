// Date, duration and name texts, column numbers, UTF-8 repair and the
// UTF-8-safe copy of property-list nodes.
#include "kinds/KindText.h"
#include "KindsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>

using namespace zvib;
using kindtest::ScopedEnv;

TEST(AppleTimeText, ShowsLocalTimeAndClampsMomentsBefore2001)
{
    ScopedEnv tz("TZ", "Asia/Shanghai");
    EXPECT_EQ(AppleTimeText(0), "2001-01-01 08:00:00");
    EXPECT_EQ(AppleTimeText(-5), "2001-01-01 08:00:00");
    EXPECT_EQ(AppleTimeText(-86400), "2001-01-01 08:00:00");
    EXPECT_EQ(AppleTimeText(446860800), "2015-03-01 08:00:00");
    EXPECT_EQ(AppleTimeText(INT32_MAX), "2069-01-19 11:14:07");
}

TEST(AppleTimeText, FollowsDaylightSavingTime)
{
    ScopedEnv tz("TZ", "America/New_York");
    EXPECT_EQ(AppleTimeText(0), "2000-12-31 19:00:00");
    // 2015-07-01 12:00:00 UTC is summer time (UTC-4).
    EXPECT_EQ(AppleTimeText(1435752000 - 978307200), "2015-07-01 08:00:00");
}

// A moment whose year has more than four digits once overran the fixed-size
// text; it now shows the reference moment like any other unshowable date.
TEST(AppleTimeText, HugeMomentShowsReferenceMoment)
{
    ScopedEnv tz("TZ", "UTC");
    EXPECT_EQ(AppleTimeText(INT64_MAX), "2001-01-01 00:00:00");
    EXPECT_EQ(AppleTimeText(400000000000LL), "2001-01-01 00:00:00");
}

// Dates are written digit by digit for speed; across the whole range and in
// zones with odd offsets they must read exactly as the C library's
// "%.4d-%.2d-%.2d %.2d:%.2d:%.2d" gives them.
TEST(AppleTimeText, MatchesTheLibraryFormatAcrossTheRange)
{
    for (const char *zone : {"UTC", "Asia/Kolkata", "Australia/Lord_Howe", "America/St_Johns", "Pacific/Kiritimati"}) {
        ScopedEnv tz("TZ", zone);
        int mismatches = 0;
        // Every week and a bit of forty years, then longer and longer steps
        // up to the last four-digit year.
        for (int64_t seconds = 0; seconds < 250000000000LL;
             seconds = seconds < 1262304000 ? seconds + 608407 : seconds * 3 / 2) {
            const time_t t = static_cast<time_t>(seconds + 978307200);
            struct tm tmv;
            ASSERT_NE(localtime_r(&t, &tmv), nullptr);
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", tmv.tm_year + 1900,
                          tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
            mismatches += AppleTimeText(seconds) != expected;
            mismatches += std::string(AppleDate(seconds).text) != expected;
        }
        for (int32_t seconds : {INT32_MIN, -1, 0, 1, 951782400, INT32_MAX}) {
            const time_t t = seconds;
            struct tm tmv;
            ASSERT_NE(localtime_r(&t, &tmv), nullptr);
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", tmv.tm_year + 1900,
                          tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
            mismatches += UnixTimeText(seconds) != expected;
        }
        EXPECT_EQ(mismatches, 0) << zone;
    }
}

TEST(UnixTimeText, ShowsLocalTimeOfThe32BitRange)
{
    ScopedEnv tz("TZ", "Asia/Shanghai");
    EXPECT_EQ(UnixTimeText(0), "1970-01-01 08:00:00");
    EXPECT_EQ(UnixTimeText(1425168000), "2015-03-01 08:00:00");
    EXPECT_EQ(UnixTimeText(-86400), "1969-12-31 08:00:00");
}

TEST(UnixTimeText, ReachesTheEndsOfThe32BitRange)
{
    ScopedEnv tz("TZ", "UTC");
    EXPECT_EQ(UnixTimeText(INT32_MIN), "1901-12-13 20:45:52");
    EXPECT_EQ(UnixTimeText(INT32_MAX), "2038-01-19 03:14:07");
}

TEST(NowText, PadsTheDayWithASpace)
{
    ScopedEnv tz("TZ", "UTC");
    EXPECT_EQ(NowText(1425513600 + 3661), "2015-03- 5 01:01:01");
    EXPECT_EQ(NowText(1426377600), "2015-03-15 00:00:00");
    EXPECT_EQ(NowText().size(), 19u);
}

TEST(DurationText, CountsHoursPastADay)
{
    const struct {
        uint32_t seconds;
        const char *text;
    } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}, {UINT32_MAX, "1193046:28:15"}};
    for (const auto &c : cases)
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

TEST(JoinTokens, DropsEmptyPiecesAndJoins)
{
    EXPECT_EQ(JoinTokens(" ", " ", "  "), std::nullopt);
    EXPECT_EQ(JoinTokens(" ", " ", " Ann  Lee "), std::optional<std::string>("Ann Lee"));
    EXPECT_EQ(JoinTokens(nullptr, "-", "12-34"), std::optional<std::string>("1234"));
    EXPECT_EQ(JoinTokens(nullptr, "-", "---"), std::nullopt);
    EXPECT_EQ(JoinTokens(", ", ";,", "a;;b,c"), std::optional<std::string>("a, b, c"));
    EXPECT_EQ(JoinTokens(" ", " ", nullptr), std::nullopt);
    EXPECT_EQ(JoinTokens(" ", " ", ""), std::nullopt);
}

TEST(IsDigitsOrDash, AcceptsOnlyDigitsAndDashes)
{
    EXPECT_TRUE(IsDigitsOrDash("12-34"));
    EXPECT_TRUE(IsDigitsOrDash("---"));
    EXPECT_TRUE(IsDigitsOrDash(""));
    EXPECT_FALSE(IsDigitsOrDash("12-34 ext"));
    EXPECT_FALSE(IsDigitsOrDash("+1234"));
}

TEST(ColumnInt, ReadsTheLeadingIntegerAndSaturates)
{
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {{"12.75", 12},
                 {"abc", 0},
                 {nullptr, 0},
                 {"  -7x", -7},
                 {"+5", 5},
                 {"", 0},
                 {"99999999999999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN},
                 {"446860800.5", 446860800}};
    for (const auto &c : cases)
        EXPECT_EQ(ColumnInt(c.text), c.value) << (c.text ? c.text : "NULL");
    EXPECT_EQ(ColumnLong("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(ColumnLong("4294967296"), 4294967296LL);
}

TEST(ValidUtf8, RepairsEveryInvalidSequence)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE4\xBA\xAC \xF0\x9F\x87\xAC", "caf\xC3\xA9 \xE4\xBA\xAC \xF0\x9F\x87\xAC"},
        {"a\xFFz", "a\xEF\xBF\xBDz"},                                              // byte never used
        {"a\x80z", "a\xEF\xBF\xBDz"},                                              // lone continuation
        {"a\xE4\xBA", "a\xEF\xBF\xBD"},                                            // cut at the end
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xE4\xBAz", "\xEF\xBF\xBDz"},                                            // broken in the middle
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValidUtf8(c.in), c.out);
    EXPECT_EQ(ValidUtf8(static_cast<const char *>(nullptr)), "");
}

// A chain of `levels` containers, arrays and dictionaries by turns (each
// dictionary holds its child under "k"), with an invalid text in the last.
// Built and taken apart one level at a time: libplist's own free recurses.
class NestedTree {
public:
    explicit NestedTree(size_t levels)
    {
        for (size_t i = 0; i < levels; ++i) {
            plist_t node = i % 2 ? plist_new_dict() : plist_new_array();
            if (!chain_.empty())
                Attach(chain_.back(), node);
            chain_.push_back(node);
        }
        Attach(chain_.back(), plist_new_string("leaf \xFF"));
    }
    ~NestedTree()
    {
        for (size_t i = chain_.size() - 1; i > 0; --i) {
            if (plist_get_node_type(chain_[i - 1]) == PLIST_ARRAY)
                plist_array_remove_item(chain_[i - 1], 0);
            else
                plist_dict_remove_item(chain_[i - 1], "k");
        }
        plist_free(chain_.front());
    }
    plist_t root() const { return chain_.front(); }

private:
    static void Attach(plist_t parent, plist_t child)
    {
        if (plist_get_node_type(parent) == PLIST_ARRAY)
            plist_array_append_item(parent, child);
        else
            plist_dict_set_item(parent, "k", child);
    }
    std::vector<plist_t> chain_;
};

// Caught: the copier recursed once per level, so a crafted property list
// nested a few hundred thousand deep ended the stack.
TEST(CopyValidNode, CopiesNestingUpToTheBoundAndEmptiesDeeperContainers)
{
    const struct {
        size_t levels;
        size_t copiedLevels;
        bool leafKept;
    } cases[] = {
        {1, 1, true},
        {kMaxCopyDepth, kMaxCopyDepth, true},
        {kMaxCopyDepth + 1, kMaxCopyDepth + 1, false},
        {300000, kMaxCopyDepth + 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        NestedTree tree(c.levels);
        kindtest::Tree copy(CopyValidNode(tree.root()));
        size_t levels = 0;
        plist_t node = copy.get();
        std::string leaf;
        while (node) {
            const plist_type type = plist_get_node_type(node);
            if (type == PLIST_STRING) {
                char *text = nullptr;
                plist_get_string_val(node, &text);
                leaf = text;
                std::free(text);
                break;
            }
            ASSERT_EQ(type, levels % 2 ? PLIST_DICT : PLIST_ARRAY);
            ++levels;
            node = type == PLIST_ARRAY ? plist_array_get_item(node, 0) : plist_dict_get_item(node, "k");
        }
        EXPECT_EQ(levels, c.copiedLevels);
        EXPECT_EQ(leaf, c.leafKept ? "leaf \xEF\xBF\xBD" : "");
    }
}

// Caught: the copier read texts through libplist's copying reader, which
// aborts the process on a text with a zero byte inside (a crafted Safari
// history did that).
TEST(CopyValidNode, TextsWithAZeroByteInsideAreCutThere)
{
    const std::string bytes = sample::EncodeTextDictionary(
        {{"title", std::string("Ann\0Phone", 9)}, {"url", std::string("\xFF\0x", 3)}, {"plain", "text"}});
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    kindtest::Tree tree(parsed);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(StringText(plist_dict_get_item(tree.get(), "title")), "Ann");
    EXPECT_EQ(StringText(tree.get()), nullptr);  // not a string

    kindtest::Tree copy(CopyValidNode(tree.get()));
    EXPECT_EQ(kindtest::Str(copy.get(), "title"), "Ann");
    EXPECT_EQ(kindtest::Str(copy.get(), "url"), "\xEF\xBF\xBD");
    EXPECT_EQ(kindtest::Str(copy.get(), "plain"), "text");
}
