// The search's matching rules, its index over the categories' texts and the
// date range that limits both.
#include "DateRange.h"
#include "KindTable.h"
#include "MessageText.h"
#include "SearchIndex.h"
#include "SearchText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One query tried on one text. The expected match is given as text rather than offsets, so it
// shows where the match starts and ends in the original spelling.
struct MatchCase {
    const char *query;
    const char *text;
    bool matches;
    const char *matched;  // the original text the match covers; null: not checked
};

}  // namespace

TEST(Search, MatchingRules)
{
    // Number cases compare digits with the separators ignored. For "0612" in "+33 6 12 34 56 78"
    // the leading 0 has no counterpart after the country code, so the query is matched without it
    // and covers "6 12". The other way round, "+33 6 12 34 56 78" drops its 33 to match
    // "06.12.34.56.78" from the 6 on.
    const MatchCase cases[] = {
        // Case and accents, either way round.
        {"flat", "About the FLAT on Rue Neuve", true, "FLAT"},
        {"cafe", "Un café ?", true, "café"},
        {"CAFÉ", "cafe", true, "cafe"},
        {"e", "e\xCC\x81t\xC3\xA9", true, "e\xCC\x81"},  // a combining accent goes with its letter
        {"strasse", "Straße", true, "Straße"},           // full case folding
        {"ΣΟΦΙΑ", "σοφία", true, "σοφία"},
        {"москва", "МОСКВА", true, "МОСКВА"},
        {"zurich", "Zürich", true, "Zürich"},
        {"o", "Ø", false, nullptr},  // a letter of its own, not an accented one
        {"東京", "明日は東京へ", true, "東京"},
        {"한국", "대한국민", true, "한국"},
        {"하", "한국", false, nullptr},  // a syllable is not matched by its first sounds
        {"שלום", "שָׁלוֹם", true, "שָׁלוֹם"},
        // Numbers however they are written.
        {"0612", "+33 6 12 34 56 78", true, "6 12"},
        {"06 12 34", "+33612345678", true, "61234"},
        {"(555) 123-4567", "5551234567", true, "5551234567"},
        {"555.123", "call 555 123 4567 now", true, "555 123"},
        {"+33 6 12 34 56 78", "06.12.34.56.78", true, "6.12.34.56.78"},  // without its country code
        {"+1 415-555-0132", "(415) 555-0132", true, "415) 555-0132"},
        {"+44 7700 900123", "07700 900123", true, "7700 900123"},
        {"+33 6 12", "06 12 34", false, nullptr},  // too little left to tell the number
        {"0612", "06 ab 12", false, nullptr},      // letters break a number
        {"12", "+33 6 12", true, "12"},            // too short to be a number: as text
        {"061", "no digits here", false, nullptr},
        // Spaces around the query do not count; inside they do.
        {"  flat ", "flat", true, "flat"},
        {"the flat", "theflat", false, nullptr},
        {"", "anything", false, nullptr},
        {"   ", "anything", false, nullptr},
    };
    // Each case goes through both ways of matching, which must agree: Matches works on text
    // prepared beforehand, as an index can store it, and Find works on the original and reports
    // where the match lies.
    for (const MatchCase &c : cases) {
        SCOPED_TRACE(std::string(c.query) + " in " + c.text);
        const SearchQuery query(c.query);
        // Declared inside the loop because the Append functions add to what is already there.
        std::string folded, digits;
        AppendFolded(c.text, folded);
        AppendNumberDigits(c.text, digits);
        EXPECT_EQ(query.Matches(folded, digits), c.matches);
        size_t begin = 0, end = 0;
        // The offsets are bytes in the original text, with end just past the match. In "Un café ?"
        // the match runs from 3 to 8, since é takes two bytes. They are read only after a match,
        // which is why this is an ASSERT.
        ASSERT_EQ(query.Find(c.text, begin, end), c.matches);
        if (c.matched) {
            EXPECT_EQ(std::string(c.text).substr(begin, end - begin), c.matched);
        }
    }
}

TEST(Search, MalformedBytesNeitherCrashNorMatchAnything)
{
    const std::string text = "ab\xFF\xC3z\xE2\x82";
    std::string folded;
    // Holds one entry for each byte of the folded text, leading back to its place in the original.
    // The two sizes must therefore stay equal even when bytes are malformed.
    std::vector<uint32_t> from;
    AppendFolded(text, folded, &from);
    EXPECT_EQ(folded.size(), from.size());
    size_t begin = 0, end = 0;
    EXPECT_TRUE(SearchQuery("Z").Find(text, begin, end));
    // The bytes are a, b, FF, C3, z, E2, 82, so z is at 4. C3 announces a two-byte character but
    // must not swallow the z after it, and the unfinished sequence at the end must not be read
    // beyond the text.
    EXPECT_EQ(begin, 4u);
    EXPECT_FALSE(SearchQuery("abc").Find(text, begin, end));
}

TEST(Search, MatchInContextKeepsTheMatchWholeCharactersAndOneLine)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "é";
    text += "\tthe flat\n";
    for (int i = 0; i < 150; ++i)
        text += "ü";
    // The 150 é take 300 bytes and the tab and "the " another five, so the match starts at byte
    // 305. MatchInContext changes both offsets to positions in the shortened text it returns, and
    // the next check reads them there.
    size_t begin = text.find("flat"), end = begin + 4;
    const std::string shown = MatchInContext(text, begin, end, 40);
    EXPECT_EQ(shown.substr(begin, end - begin), "flat");
    EXPECT_TRUE(IsWellFormedUtf8(shown));
    EXPECT_EQ(shown.find('\t'), std::string::npos);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // The limit counts characters, not bytes: é and ü take two bytes each, so the string itself is
    // longer than 40 bytes.
    EXPECT_EQ(ShownText(shown).length(), 40u);
    // Finding the ellipsis at position 0 with rfind is a test for how the text begins.
    EXPECT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u) << "says that it was cut";

    std::string shortText = "a\tb";
    // The match is the b. The text is short enough to stay uncut, and a tab and a space are one
    // byte each, so the offset does not move.
    begin = 2, end = 3;
    EXPECT_EQ(MatchInContext(shortText, begin, end), "a b");
    EXPECT_EQ(begin, 2u);
}

TEST(Search, DateRangeDays)
{
    // A day needs the exact form YYYY-MM-DD, without anything after it, and must exist in the
    // calendar: 2000 is a leap year because it divides by 400, 1900 is not.
    const struct {
        const char *text;
        bool day;
    } days[] = {{"2024-02-29", true},  {"2023-02-29", false}, {"2000-02-29", true},   {"1900-02-29", false},
                {"2024-13-01", false}, {"2024-00-10", false}, {"2024-4-01", false},   {"2024-04-31", false},
                {"2024/04/01", false}, {"", false},           {"2024-04-01 ", false}, {"0000-01-01", false}};
    for (const auto &d : days)
        EXPECT_EQ(IsDay(d.text), d.day) << d.text;

    // With no limits at all even an undated item is within, unlike in the limited range below.
    const DateRange none;
    EXPECT_TRUE(none.Contains(""));
    const DateRange range{"2024-03-01", "2024-03-31"};
    EXPECT_TRUE(range.Contains("2024-03-01 00:00:00"));
    // The last day counts in full. Comparing whole strings would put "2024-03-31 23:59:59" after
    // "2024-03-31" and lose that day, so only the day part may decide.
    EXPECT_TRUE(range.Contains("2024-03-31 23:59:59"));
    EXPECT_FALSE(range.Contains("2024-02-29 23:59:59"));
    EXPECT_FALSE(range.Contains("2024-04-01 00:00:00"));
    EXPECT_FALSE(range.Contains("")) << "an undated item is not known to be within";
    // An empty side leaves the range open in that direction, and a date without a time is accepted
    // as well.
    EXPECT_TRUE((DateRange{"2024-03-01", ""}.Contains("2099-01-01")));
    EXPECT_TRUE((DateRange{"", "2024-03-01"}.Contains("1999-01-01 10:00:00")));
}

namespace {

// An empty sender makes a message of the owner's, type 1, and any other sender gives type 0; the
// first character decides, so sender must not be null. Earlier texts are stored as edits in
// extras, which are created only when there are some.
Message MakeMessage(const char *text, const char *date, const char *sender, std::vector<std::string> earlier = {})
{
    Message::Texts t;
    t.text = text;
    t.date = date;
    t.sender = sender;
    Message m(t, *sender ? 0 : 1);
    if (!earlier.empty()) {
        auto extras = std::make_unique<MessageExtras>();
        extras->edits = std::move(earlier);
        extras->edited = date;
        m.SetExtras(std::move(extras));
    }
    return m;
}

// Owns the items the test allocates, one list per category, and frees them when the test ends.
struct Lists {
    ItemListOwner messages{new ItemList}, contacts{new ItemList}, calls{new ItemList}, notes{new ItemList};
};

}  // namespace

TEST(Search, IndexFindsEveryCategorysTextsWithDateAndWho)
{
    // Declared before the index, so the items outlive it.
    Lists lists;
    auto *chat = new Sms;
    chat->another = wxString::FromUTF8("Léa Martin");
    chat->phone = "+33612345678";
    chat->messages.push_back(MakeMessage("Is the flat still free?", "2024-03-02 10:00:00", "+33612345678"));
    chat->messages.push_back(MakeMessage("Yes, the FLAT is free", "2024-03-05 11:00:00", ""));
    // The word appartement occurs in the earlier text alone, so finding it proves that edits are
    // indexed.
    chat->messages.push_back(
        MakeMessage("See you at noon", "2024-04-01 09:00:00", "+33612345678", {"See you at the appartement"}));
    lists.messages->push_back(chat);
    auto *contact = new Contact;
    contact->name = wxString::FromUTF8("Léa Martin");
    auto *number = new ContactProperty;
    number->label = "mobile";
    number->value = "06 12 34 56 78";
    contact->properties.push_back(number);
    lists.contacts->push_back(contact);
    auto *call = new CallHistory;
    call->address = "+33 6 12 34 56 78";
    call->date = "2024-03-10 08:00:00";
    lists.calls->push_back(call);
    auto *note = new Note;
    note->title = "Flat viewing";
    note->body = "<div>Bring the <b>lease</b></div>";
    note->createDate = "2024-02-01 12:00:00";
    lists.notes->push_back(note);
    auto *locked = new Note;
    locked->title = "Private";
    locked->body = "flat secret";
    locked->locked = true;
    lists.notes->push_back(locked);

    SearchIndex index;
    // Hits come back in the order the categories are added here, and the checks on hits[0],
    // hits[1] and hits[2] depend on it.
    index.Add(KindMessages, *lists.messages);
    index.Add(KindContacts, *lists.contacts);
    index.Add(KindCallHistory, *lists.calls);
    index.Add(KindNotes, *lists.notes);

    SearchResults flat = index.Find(SearchQuery("flat"));
    ASSERT_EQ(flat.total, 3u) << "two messages and a note title; a locked note's body stays unread";
    EXPECT_EQ(flat.hits[0].kind, KindMessages);
    // For a conversation, part is the position of the message within it, which is how a hit leads
    // back to its message.
    EXPECT_EQ(flat.hits[0].part, 0);
    EXPECT_EQ(flat.hits[0].who, "+33612345678");
    EXPECT_EQ(flat.hits[0].date, "2024-03-02 10:00:00");
    EXPECT_EQ(flat.hits[1].part, 1);
    EXPECT_EQ(flat.hits[1].who, "Léa Martin") << "the owner's message is the conversation's";
    // As with Find, begin and end are byte offsets into the hit's own text, here in its original
    // capitals.
    EXPECT_EQ(flat.hits[1].text.substr(flat.hits[1].begin, flat.hits[1].end - flat.hits[1].begin), "FLAT");
    EXPECT_EQ(flat.hits[2].kind, KindNotes);
    EXPECT_EQ(flat.hits[2].date, "2024-02-01 12:00:00");

    const SearchResults edited = index.Find(SearchQuery("appartement"));
    ASSERT_EQ(edited.total, 1u) << "an edited message's earlier text";
    EXPECT_EQ(edited.hits[0].part, 2);

    EXPECT_EQ(index.Find(SearchQuery("lease")).total, 1u) << "a note's body as text, its markup aside";
    // The tag name stands in the note's body, yet it must not be found, because the markup is
    // removed before indexing.
    EXPECT_EQ(index.Find(SearchQuery("div")).total, 0u);

    const SearchResults number0612 = index.Find(SearchQuery("0612"));
    // The contact's number and the call's address. The conversation has the same number as its
    // phone and sender, but these do not count as text to search.
    ASSERT_EQ(number0612.total, 2u);
    EXPECT_EQ(number0612.hits[0].kind, KindContacts);
    EXPECT_EQ(number0612.hits[0].who, "Léa Martin");
    EXPECT_EQ(number0612.hits[0].date, "") << "contacts are undated";
    EXPECT_EQ(number0612.hits[1].kind, KindCallHistory);
    EXPECT_EQ(number0612.hits[1].who, "+33 6 12 34 56 78");

    SearchOptions march;
    march.range = {"2024-03-01", "2024-03-31"};
    // Both messages, of 2 and 5 March, are within; the note dates from 1 February.
    EXPECT_EQ(index.Find(SearchQuery("flat"), march).total, 2u) << "the note of February is out";
    // DateRange::Contains refuses an empty date once a limit is set, so the index has to let
    // undated contacts through separately. The call of 10 March is within by its date.
    EXPECT_EQ(index.Find(SearchQuery("0612"), march).total, 2u) << "contacts are never out of a range";
    march.range.until = "2024-03-04";
    // Moving the end to 4 March drops the message of 5 March and leaves the one of 2 March.
    EXPECT_EQ(index.Find(SearchQuery("flat"), march).total, 1u);

    SearchOptions notesOnly;
    notesOnly.kinds = {KindNotes};
    // Limits how many hits are returned, not how many are counted: with 0 the total is still 1
    // while the hits stay empty.
    notesOnly.most = 0;
    const SearchResults counted = index.Find(SearchQuery("flat"), notesOnly);
    EXPECT_EQ(counted.total, 1u);
    EXPECT_TRUE(counted.hits.empty());
}
