// Copying the library's records into item objects.
#include "PlistTree.h"
#include "RecordCollector.h"
#include "TestSupport.h"
#include "KindTable.h"
#include "ZV_IB_Keys.h"
#include "MessageText.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <string_view>

namespace {

using Plist = zvib::PlistTree;

// The dictionary takes over the nodes it is given, so pass newly made ones and do not free them.
// The result has no owner yet: it has to go into another container.
plist_t Dict(std::initializer_list<std::pair<const char *, plist_t>> items)
{
    plist_t d = plist_new_dict();
    for (const auto &kv : items)
        plist_dict_set_item(d, kv.first, kv.second);
    return d;
}

// Passes the bytes on without checking that they are valid UTF-8, which the test of malformed
// texts relies on.
plist_t Str(const char *s)
{
    return plist_new_string(s);
}

// This is where ownership settles: the items belong to the array once appended, and the array to
// the returned Plist. Tests therefore keep that object and hand out its get().
Plist Array(std::initializer_list<plist_t> items)
{
    plist_t a = plist_new_array();
    for (plist_t i : items)
        plist_array_append_item(a, i);
    return Plist(a);
}

using List = std::unique_ptr<ItemList, void (*)(ItemList *)>;

// Ties the converted list to DeleteItemList, so the items go together with the list. `kind` is the
// category's number and decides which item type the list holds.
List Convert(plist_t records, int kind)
{
    return List(ItemsFromRecordList(records, kind), DeleteItemList);
}

// The cast is unchecked: T has to be the item type that belongs to the converted kind, and i has
// to be within the list.
template <class T>
T *At(const List &list, size_t i)
{
    return static_cast<T *>((*list)[i]);
}

}  // namespace

TEST(ItemModel, CallWithoutDurationHasAnEmptyDuration)
{
    // The first call lacks the duration key, and the second has a name that is an integer node.
    // Both fields are expected to end up empty, without costing the record its other values.
    Plist records = Array({Dict({{ZV_KEY_CALL_NAME, Str("Anna Berg")},
                                 {ZV_KEY_CALL_ADDRESS, Str("+49 30 1234")},
                                 {ZV_KEY_CALL_DATE, Str("2015-03-01 09:03:07")},
                                 {ZV_KEY_CALL_TYPE, Str("Incoming")}}),
                           Dict({{ZV_KEY_CALL_DURATION, Str("00:01:05")}, {ZV_KEY_CALL_NAME, plist_new_uint(7)}})});
    List list = Convert(records.get(), 0);
    ASSERT_EQ(list->size(), 2u);
    const auto *a = At<CallHistory>(list, 0);
    EXPECT_EQ(a->name, "Anna Berg");
    EXPECT_EQ(a->address, "+49 30 1234");
    EXPECT_EQ(a->date, "2015-03-01 09:03:07");
    EXPECT_EQ(a->type, "Incoming");
    EXPECT_TRUE(a->duration.empty());
    const auto *b = At<CallHistory>(list, 1);
    EXPECT_EQ(b->duration, "00:01:05");
    EXPECT_TRUE(b->name.empty());  // not a string node
}

TEST(ItemModel, TextsAreConvertedFromUtf8Unchanged)
{
    Plist records = Array(
        {Dict({{ZV_KEY_SAFARI_TITLE, Str("Grüße aus 東京 🎉")}, {ZV_KEY_SAFARI_URL, Str("https://a.example/?q=<b>")}})});
    List list = Convert(records.get(), 5);
    ASSERT_EQ(list->size(), 1u);
    // The expected title goes through FromUTF8 because converting a narrow literal depends on the
    // locale. The URL is plain ASCII and can be compared directly.
    EXPECT_EQ(At<SafariHistory>(list, 0)->title, wxString::FromUTF8("Grüße aus 東京 🎉"));
    // The angle brackets are still there: conversion does no escaping, which is left to the HTML
    // export.
    EXPECT_EQ(At<SafariHistory>(list, 0)->url, "https://a.example/?q=<b>");
}

TEST(ItemModel, MessagesKnowSentFromReceived)
{
    // Built by hand because Array returns an owning Plist, while this array has to be handed over
    // to the chat's dictionary as a bare node.
    plist_t messages = plist_new_array();
    plist_array_append_item(messages,
                            Dict({{ZV_KEY_MESSAGE_TEXT, Str("hi")},
                                  {ZV_KEY_MESSAGE_TYPE, plist_new_uint(1)},
                                  {ZV_KEY_MESSAGE_SERVICE, Str("iMessage")},
                                  {ZV_KEY_MESSAGE_COUNTRY, Str("de")},
                                  {ZV_KEY_MESSAGE_DATE, Str("2015-03-01 09:03:07")}}));
    plist_t names = plist_new_array();
    plist_array_append_item(names, Str("photo.jpg"));
    plist_array_append_item(names, Str("photo (2).jpg"));
    plist_array_append_item(messages,
                            Dict({{ZV_KEY_MESSAGE_TEXT, Str("hello")},
                                  {ZV_KEY_MESSAGE_SENDER, Str("+1 555 0100")},
                                  {ZV_KEY_MESSAGE_SENDER_NAME, Str("Bob")},
                                  {ZV_KEY_MESSAGE_ATTACHMENTS, names}}));
    // Here the type is the string "1" instead of an integer, so it must not be taken for sent.
    plist_array_append_item(messages, Dict({{ZV_KEY_MESSAGE_TEXT, Str("typed")}, {ZV_KEY_MESSAGE_TYPE, Str("1")}}));
    plist_array_append_item(messages, Str("not a message"));
    Plist records = Array({Dict({{ZV_KEY_CHAT_PHONE, Str("+1 555 0100")},
                                 {ZV_KEY_CHAT_ANOTHER, Str("Bob")},
                                 {ZV_KEY_CHAT_MESSAGES, messages},
                                 {ZV_KEY_CHAT_GROUP, Str("YES")}}),
                           Dict({{ZV_KEY_CHAT_PHONE, Str("+1 555 0101")}})});
    List list = Convert(records.get(), 2);
    ASSERT_EQ(list->size(), 2u);
    const auto *chat = At<Sms>(list, 0);
    EXPECT_EQ(chat->phone, "+1 555 0100");
    EXPECT_EQ(chat->another, "Bob");
    // Four entries went in, and the one that is not a dictionary is dropped. Asserted because the
    // checks below index up to 2.
    ASSERT_EQ(chat->messages.size(), 3u);
    EXPECT_EQ(chat->messages[0].type, 1u);
    EXPECT_EQ(chat->messages[0].service(), "iMessage");
    EXPECT_EQ(chat->messages[0].country(), "de");
    // The flag arrives as the string "YES"; the second chat has no such key and is not a group.
    EXPECT_TRUE(chat->group);
    EXPECT_FALSE(At<Sms>(list, 1)->group);
    EXPECT_EQ(chat->messages[1].type, 0u);  // missing: received
    EXPECT_EQ(chat->messages[1].sender(), "+1 555 0100");
    EXPECT_EQ(chat->messages[1].senderName(), "Bob");
    // The names are views into the message's own block, so they are valid only while the list is
    // alive.
    EXPECT_EQ(chat->messages[1].attachments(), (std::vector<std::string_view>{"photo.jpg", "photo (2).jpg"}));
    EXPECT_TRUE(chat->messages[0].attachments().empty());
    EXPECT_EQ(chat->messages[2].type, 0u);  // not an unsigned integer: received
    EXPECT_TRUE(At<Sms>(list, 1)->messages.empty());
}

// Texts the library hands over malformed (an SQLite column holds any bytes)
// used to turn into empty window text; they keep every well-formed part and
// read U+FFFD for the rest, in the item and on screen.
TEST(ItemModel, MalformedMessageTextsAreRepairedNotEmptied)
{
    plist_t messages = plist_new_array();
    plist_array_append_item(messages,
                            Dict({{ZV_KEY_MESSAGE_TEXT, Str("Gr\xC3\xBC\xDF 5\xE2\x82 \xED\xA0\x80!")},
                                  {ZV_KEY_MESSAGE_SENDER_NAME,
                                   Str("\xC0\xAF"
                                       "Bob")},
                                  {ZV_KEY_MESSAGE_DATE, Str("2015-03-01 09:03:07")}}));
    Plist records = Array({Dict({{ZV_KEY_CHAT_PHONE, Str("+1")}, {ZV_KEY_CHAT_MESSAGES, messages}})});
    List list = Convert(records.get(), 2);
    const Message &m = At<Sms>(list, 0)->messages.at(0);
    // One U+FFFD stands for each byte that does not fit. \xDF lacks its second byte and gives one,
    // the cut-off \xE2\x82 gives two, and the surrogate \xED\xA0\x80 gives three. The well-formed
    // ü in front of them stays.
    EXPECT_EQ(m.text(), "Grü\xEF\xBF\xBD 5\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!");
    // \xC0\xAF is an overlong form, so both bytes are replaced. The literals are split before
    // "Bob" because B is a hex digit and would be read as part of the escape.
    EXPECT_EQ(m.senderName(),
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "Bob");
    // Texts are repaired one by one, so a damaged neighbour does not affect the date.
    EXPECT_EQ(m.date(), "2015-03-01 09:03:07");
    // A text that has already been repaired passes through unchanged; the replacement characters
    // are valid and are not replaced again.
    EXPECT_EQ(ShownText(m.senderName()),
              wxString::FromUTF8("\xEF\xBF\xBD\xEF\xBF\xBD"
                                 "Bob"));

    using namespace std::string_literals;
    const struct {
        std::string bytes;
        std::string shown;  // UTF-8
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\x89", "caf\xC3\xA9 \xF0\x9F\x8E\x89"},
        {"cut \xF0\x9F\x8E", "cut \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC1\x81", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"nul\0after"s, "nul\0after"s},  // read by length, not cut at the NUL
        {"", ""},
    };
    for (const auto &c : cases) {
        const wxString text = ShownText(c.bytes);
        // Held in a variable because both the pointer and the length are needed: taken as a plain
        // C string, the text would end at the embedded NUL.
        const wxScopedCharBuffer shown = text.utf8_str();
        EXPECT_EQ(std::string(shown.data(), shown.length()), c.shown) << c.bytes;
    }
}

// Only the characters a bubble shows are converted; the rest is counted.
TEST(ItemModel, ShownTextStopsAtItsLimitAndCountsTheRest)
{
    // The limit counts characters, not bytes. In the third row é and 日 take five bytes but use up
    // a limit of 2, and the emoji and the x are the 2 counted as more. With a limit of 0 nothing
    // is shown and the single character is counted.
    const struct {
        const char *utf8;
        size_t limit;
        const char *shown;
        size_t more;
    } cases[] = {
        {"abc", 2, "ab", 1},
        {"abc", 3, "abc", 0},
        {"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89x", 2, "\xC3\xA9\xE6\x97\xA5", 2},  // é日🎉x
        {"\xF0\x9F\x8E\x89", 0, "", 1},
        {"", 5, "", 0},
    };
    for (const auto &c : cases) {
        // Starts at a value no case expects, so a call that left it alone when nothing remains
        // would be noticed.
        size_t more = 99;
        const wxString text = ShownText(c.utf8, c.limit, more);
        EXPECT_EQ(text, wxString::FromUTF8(c.shown)) << c.utf8 << " " << c.limit;
        EXPECT_EQ(more, c.more) << c.utf8 << " " << c.limit;
    }
}

// A message's texts share one block: every text reads back whole and in its
// place, copies own their bytes, and empty attachment names are left out.
TEST(ItemModel, MessageTextsReadBackFromTheirBlock)
{
    // Longer than 65535 bytes, so positions or lengths kept in 16 bits would not survive this
    // test.
    const std::string big(100000, 'x');
    Message::Texts texts;
    texts.country = "de";
    // The length is given because a view made from the bare literal would stop at the NUL. It is 3
    // + 1 + 3 = 7.
    texts.text = std::string_view("one\0two", 7);
    texts.date = "2015-03-01 09:03:07";
    texts.senderName = big;
    // The empty name sits in the middle, so leaving it out must not shift or cut the name after
    // it: three go in and two come back.
    texts.attachments = {"a.jpg", "", "b\xC3\xA9.pdf"};
    Message m(texts, 1);
    EXPECT_EQ(m.country(), "de");
    // The service was not set, and neither was the sender. Both read as empty and not as a
    // neighbouring text from the block.
    EXPECT_EQ(m.service(), "");
    EXPECT_EQ(m.text(), std::string_view("one\0two", 7));
    EXPECT_EQ(m.date(), "2015-03-01 09:03:07");
    EXPECT_EQ(m.sender(), "");
    EXPECT_EQ(m.senderName(), big);
    EXPECT_EQ(m.attachments(), (std::vector<std::string_view>{"a.jpg", "b\xC3\xA9.pdf"}));
    EXPECT_EQ(m.type, 1u);

    Message copy(m);
    // Assignment into an existing message is checked beside copy construction, since the two are
    // separate operations that both have to duplicate the block.
    Message assigned;
    assigned = m;
    m = Message();  // the copies keep their own bytes
    for (const Message *c : {&copy, &assigned}) {
        EXPECT_EQ(c->text(), std::string_view("one\0two", 7));
        EXPECT_EQ(c->senderName(), big);
        EXPECT_EQ(c->attachments().size(), 2u);
        EXPECT_EQ(c->type, 1u);
    }
    // After being overwritten with a default message, the original reads as empty, including its
    // attachments.
    EXPECT_TRUE(m.text().empty());
    EXPECT_FALSE(m.hasAttachments());
    EXPECT_TRUE(m.attachments().empty());
    // A moved-from message reads as empty, not as offsets into nothing.
    Message moved(std::move(copy));
    // The moved-to message has the long text in full, so the block went over complete.
    EXPECT_EQ(moved.senderName(), big);
    EXPECT_TRUE(copy.senderName().empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(copy.hasAttachments());
}

TEST(ItemModel, ContactPropertiesKeepEveryValue)
{
    plist_t props = plist_new_dict();
    // The key is the property's label and the value its text.
    plist_dict_set_item(props, "mobile", Str("+1 555 0100"));
    plist_dict_set_item(props, "", Str("unlabelled"));
    // A dictionary holds a key only once, so a second property without a label needs a key of its
    // own. The space in front is dropped on conversion and the label becomes "2".
    plist_dict_set_item(props, " 2", Str("second unlabelled"));
    plist_dict_set_item(props, "email", Str("a@b.example"));
    // A value that is not a string keeps its place with its label and an empty text.
    plist_dict_set_item(props, "odd", plist_new_uint(3));
    Plist records = Array({Dict({{ZV_KEY_CONTACT_NAME, Str("Anna")},
                                 {ZV_KEY_CONTACT_ORGANIZATION, Str("Org")},
                                 {ZV_KEY_CONTACT_DEPARTMENT, Str("Dep")},
                                 {ZV_KEY_CONTACT_NOTE, Str("n")},
                                 {ZV_KEY_CONTACT_BIRTHDAY, Str("1990-01-02")},
                                 {ZV_KEY_CONTACT_JOB_TITLE, Str("Chef")},
                                 {ZV_KEY_CONTACT_NICKNAME, Str("A")},
                                 {ZV_KEY_CONTACT_CREATION_DATE, Str("2014-01-01 00:00:00")},
                                 {ZV_KEY_CONTACT_PROPERTIES, props}}),
                           Dict({{ZV_KEY_CONTACT_NAME, Str("No properties")}})});
    List list = Convert(records.get(), 1);
    ASSERT_EQ(list->size(), 2u);
    const auto *c = At<Contact>(list, 0);
    EXPECT_EQ(c->jobTitle, "Chef");
    EXPECT_EQ(c->creationDate, "2014-01-01 00:00:00");
    std::vector<std::pair<wxString, wxString>> got;
    for (const ContactProperty *p : c->properties)
        got.emplace_back(p->label, p->value);
    // Comparing whole vectors checks the order as well: properties come out in the order they were
    // put into the dictionary.
    const std::vector<std::pair<wxString, wxString>> want = {
        {"mobile", "+1 555 0100"}, {"", "unlabelled"}, {"2", "second unlabelled"}, {"email", "a@b.example"}, {"odd", ""}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(At<Contact>(list, 1)->properties.empty());
}

TEST(ItemModel, SizesBecomeSizeTexts)
{
    // Units step by 1024: 1572864 is 1.5 × 1024 × 1024 and reads "1.5 MB". A record without a size
    // counts as zero bytes and still gets a text.
    Plist memos = Array({Dict({{ZV_KEY_MEMO_NAME, Str("Memo.m4a")}, {ZV_KEY_FILE_SIZE, plist_new_uint(1572864)}}),
                         Dict({{ZV_KEY_MEMO_NAME, Str("No size.m4a")}})});
    List list = Convert(memos.get(), 8);
    EXPECT_EQ(At<VoiceMemos>(list, 0)->sizeText, "1.5 MB");
    EXPECT_EQ(At<VoiceMemos>(list, 1)->sizeText, "0.0 B");

    Plist photos = Array({Dict({{ZV_KEY_PHOTO_FILE_NAME, Str("IMG_0001.JPG")},
                                {ZV_KEY_FILE_PATH, Str("/b/ab")},
                                {ZV_KEY_FILE_SIZE, plist_new_uint(2048)}})});
    // These three kinds share the Photo item type, so the same record must give the same item in
    // each. 2048 bytes are 2 × 1024 and read "2.0 KB".
    for (int kind : {3, 9, 10}) {
        List p = Convert(photos.get(), kind);
        ASSERT_EQ(p->size(), 1u);
        EXPECT_EQ(At<Photo>(p, 0)->fileName, "IMG_0001.JPG");
        EXPECT_EQ(At<Photo>(p, 0)->sizeText, "2.0 KB");
        // Converting does not load the picture: the thumbnail is still pending, and the path in
        // the record need not exist.
        EXPECT_TRUE(At<Photo>(p, 0)->thumbnail.IsWaiting());
    }
}

TEST(ItemModel, CalendarKeysUseUnderscores)
{
    Plist records = Array({Dict({{ZV_KEY_CALENDAR_TITLE, Str("Dentist")},
                                 {ZV_KEY_CALENDAR_START_DATE, Str("2015-03-02 10:00:00")},
                                 {ZV_KEY_CALENDAR_END_DATE, Str("2015-03-02 11:00:00")},
                                 {ZV_KEY_CALENDAR_ALL_DAY, Str("No")},
                                 {ZV_KEY_CALENDAR_STATUS, Str("Done")},
                                 {ZV_KEY_CALENDAR_AREA, Str("Europe/Berlin")}})});
    // Both kinds use the Calendar item type and the same keys, so one record serves for the two.
    for (int kind : {6, 7}) {
        List list = Convert(records.get(), kind);
        const auto *c = At<Calendar>(list, 0);
        EXPECT_EQ(c->startDate, "2015-03-02 10:00:00");
        EXPECT_EQ(c->endDate, "2015-03-02 11:00:00");
        EXPECT_EQ(c->allDay, "No");
        EXPECT_EQ(c->status, "Done");
        EXPECT_EQ(c->area, "Europe/Berlin");
    }
    Plist notes = Array(
        {Dict({{ZV_KEY_NOTE_CREATE_DATE, Str("2015-01-01 08:00:00")}, {ZV_KEY_NOTE_BODY, Str("<div>x</div>")}})});
    List n = Convert(notes.get(), 4);
    EXPECT_EQ(At<Note>(n, 0)->createDate, "2015-01-01 08:00:00");
    // The body keeps its tags as stored; cleaning them is the job of the HTML export.
    EXPECT_EQ(At<Note>(n, 0)->body, "<div>x</div>");
}

TEST(ItemModel, OddRecordListsGiveEmptyOrPartialLists)
{
    // Convert's result is dereferenced straight away: even for a null record list there is a list
    // object, just without items.
    EXPECT_TRUE(Convert(nullptr, 0)->empty());
    Plist dict(plist_new_dict());
    EXPECT_TRUE(Convert(dict.get(), 0)->empty());  // not an array
    // The stray string comes first, so the dictionary after it is reached only if conversion skips
    // the bad entry and goes on.
    Plist mixed = Array({Str("x"), Dict({{ZV_KEY_SAFARI_TITLE, Str("kept")}})});
    List list = Convert(mixed.get(), 5);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(At<SafariHistory>(list, 0)->title, "kept");
    Plist one = Array({Dict({})});
    // The array does hold a record, so the empty result comes from the kind alone. Kinds count
    // from 0, which puts the category count one past the last.
    EXPECT_TRUE(Convert(one.get(), CategoryCount())->empty());  // no such kind
}
