// The number index gives the same person as the plain reading-order search.
#include "kinds/ContactIndex.h"
#include "kinds/Kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zvib;

TEST(NumberMatches, MatchesWhenOneEndsWithTheOther) {
    const struct {
        const char *value;
        const char *number;
        bool match;
    } cases[] = {
        {"4155550132", "+14155550132", true},   // stored local, dialled with country code
        {"+14155550132", "4155550132", true},   // the reverse
        {"4155550132", "4155550132", true},
        {"4155550133", "4155550132", false},
        {"", "123", false},
        {"123", "", false},
        {"999;4155550132", "+14155550132", true},  // second piece
        {"4155550132;", "4155550132", true},       // final separator
        {";;", "4155550132", false},               // empty pieces never match
        {"5551255512", "55512", true},             // the number twice in the piece
        {"55512", "5551255512", true},
        {"415555", "4155550132", false},           // only a prefix
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberMatches(c.value, c.number), c.match) << c.value << " / " << c.number;
}

TEST(NormalizeNumberValue, KeepsDialableCharactersOnly) {
    EXPECT_EQ(NormalizeNumberValue("+1 (415) 555-0132"), "+14155550132");
    EXPECT_EQ(NormalizeNumberValue("emma@example.com"), "");
    EXPECT_EQ(NormalizeNumberValue("*86#;,1"), "*86#;,1");
}

TEST(ContactIndex, GivesTheFirstMatchInReadingOrder) {
    ContactIndex index;
    index.Add("4155550132", 0);
    index.Add("14155550132", 1);
    index.Add("5550132", 2);
    EXPECT_EQ(index.Find("4155550132"), 0u);
    EXPECT_EQ(index.Find("5550132"), 0u);   // the number ends every value
    EXPECT_EQ(index.Find("0132"), 0u);
    EXPECT_EQ(index.Find("99914155550132"), 0u);
    EXPECT_EQ(index.Find("7775550132"), 2u);  // only the short value ends it
    EXPECT_EQ(index.Find("4155550199"), ContactIndex::kNone);
    EXPECT_EQ(index.Find(""), ContactIndex::kNone);
}

// The index must agree with checking every value in order, on many random
// address books and numbers over a small alphabet so that overlaps are common.
TEST(ContactIndex, AgreesWithThePlainSearchOnRandomBooks) {
    std::mt19937 rng(20150301);
    const std::string alphabet = "0125+;";
    auto randomText = [&](int maxLen) {
        std::string s;
        const int len = static_cast<int>(rng() % static_cast<unsigned>(maxLen + 1));
        for (int i = 0; i < len; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> values;
        ContactIndex index;
        const int count = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < count; ++i) {
            values.push_back(randomText(8));
            index.Add(values.back(), static_cast<uint32_t>(i));
        }
        for (int q = 0; q < 50; ++q) {
            std::string number = randomText(7);
            number.erase(std::remove(number.begin(), number.end(), ';'), number.end());
            uint32_t expected = ContactIndex::kNone;
            for (size_t i = 0; i < values.size(); ++i) {
                if (NumberMatches(values[i], number)) {
                    expected = static_cast<uint32_t>(i);
                    break;
                }
            }
            ASSERT_EQ(index.Find(number), expected) << "number " << number;
        }
    }
}
