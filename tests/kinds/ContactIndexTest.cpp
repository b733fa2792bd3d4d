// Phone numbers in their stored and dialled forms, and the number index that
// must give the same person as comparing every stored number in order.
#include "kinds/ContactIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zvib;

TEST(SignificantDigits, DropsPrefixesPunctuationAndExtensions)
{
    const struct {
        const char *number;
        const char *significant;
    } cases[] = {
        {"034 95 306 54", "349530654"},         // national form: trunk zero dropped
        {"+261 34 95 306 54", "261349530654"},  // international form
        {"00261349530654", "261349530654"},     // international prefix dialled as 00
        {"+1 (415) 555-0132", "14155550132"},
        {"1-800-MY-APPLE", "1800"},          // letters are not digits
        {"415-555-0132 x12", "4155550132"},  // an extension is dialled later
        {"4155550132,,12", "4155550132"},
        {"*86#", "*86#"},
        {"john1@example.com", "1"},  // why only phone values are indexed
        {"", ""},
        {"---", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SignificantDigits(c.number), c.significant) << c.number;
    EXPECT_EQ(SignificantPieces("4155550132;+1 650 555 0101"), (std::vector<std::string>{"4155550132", "16505550101"}));
    EXPECT_TRUE(SignificantPieces(";,;").empty());
}

TEST(MatchedDigits, SameNumberInAnyFormButShortCodesOnlyThemselves)
{
    const struct {
        const char *stored;
        const char *dialled;
        size_t digits;
    } cases[] = {
        {"034 95 306 54", "+261349530654", 9},  // national against international
        {"(919) 888-7386", "+19198887386", 10},
        {"+19198887386", "19198887386", 11},
        {"555-0132", "+14155550132", 7},  // a local seven-digit number
        {"12345", "12345", 5},            // short codes
        {"12345", "+4412345", 0},
        {"44 12345", "12345", 0},
        {"0132", "+14155550132", 0},
        {"4155550133", "4155550132", 0},
        {"415555", "4155550132", 0},  // only a prefix
        {"", "123", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchedDigits(SignificantDigits(c.stored), SignificantDigits(c.dialled)), c.digits)
            << c.stored << " / " << c.dialled;
}

TEST(ContactIndex, TheNumberSharingMostDigitsWinsThenReadingOrder)
{
    ContactIndex index;
    index.Add("5550132", 0);  // a local number: matches many
    index.Add("4155550132", 1);
    index.Add("14155550132", 2);
    index.Add("4155550132", 3);  // the same as order 1, later
    index.Add("12345", 4);
    EXPECT_EQ(index.Find("14155550132"), 2u);  // all eleven digits
    EXPECT_EQ(index.Find("4155550132"), 1u);   // ten digits: orders 1, 2 and 3 tie
    EXPECT_EQ(index.Find("7775550132"), 0u);   // only the local number
    EXPECT_EQ(index.Find("5550132"), 0u);      // the number ends them all: first in order
    EXPECT_EQ(index.Find("0132"), ContactIndex::kNone);
    EXPECT_EQ(index.Find("12345"), 4u);
    EXPECT_EQ(index.Find("4412345"), ContactIndex::kNone);
    EXPECT_EQ(index.Find("4155550199"), ContactIndex::kNone);
    EXPECT_EQ(index.Find(""), ContactIndex::kNone);
}

// The index must agree with comparing every stored number, on many random
// address books and numbers over a small alphabet so that overlaps are common.
TEST(ContactIndex, AgreesWithThePlainSearchOnRandomBooks)
{
    std::mt19937 rng(20150301);
    const std::string alphabet = "125*";
    auto randomDigits = [&](int minLen, int maxLen) {
        std::string s;
        const int len = minLen + static_cast<int>(rng() % static_cast<unsigned>(maxLen - minLen + 1));
        for (int i = 0; i < len; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> stored;
        ContactIndex index;
        const int count = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < count; ++i) {
            stored.push_back(randomDigits(3, 11));
            index.Add(stored.back(), static_cast<uint32_t>(i));
        }
        for (int q = 0; q < 50; ++q) {
            const std::string number = randomDigits(3, 11);
            uint32_t expected = ContactIndex::kNone;
            size_t most = 0;
            for (size_t i = 0; i < stored.size(); ++i) {
                const size_t digits = MatchedDigits(stored[i], number);
                if (digits > most) {
                    most = digits;
                    expected = static_cast<uint32_t>(i);
                }
            }
            ASSERT_EQ(index.Find(number), expected) << "number " << number;
        }
    }
}
