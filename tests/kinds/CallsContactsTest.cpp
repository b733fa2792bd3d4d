// Call history and contacts through the C interface.
#include "KindsTestSupport.h"
#include "ModernShapes.h"

#include <iterator>

using namespace kindtest;
using sample::Exec;

namespace {

// An address book with the shapes the statements meet on devices: system and
// custom labels, dashed numbers, e-mail, an address with entries.
void SmallAddressBook(sqlite3 *db)
{
    sample::CreateAddressBookTables(db);
    // Persons are inserted as 7, 3, 9, 12 so that a list sorted by id differs from insertion
    // order. Values 9 and 13 belong to person 99, who does not exist, and must show up nowhere.
    // Value 8, "555-0132", is a tail of Emma's number and competes with it when calls are named.
    // Values 7 and 12 are NULL themselves and have their content in the entry table.
    Exec(db,
         "INSERT INTO ABPerson (ROWID, First, Middle, Last, Organization, Department, Note, Birthday, JobTitle,"
         " Nickname, CreationDate) VALUES"
         " (7, 'Emma', NULL, 'Hartley', NULL, NULL, 'Met at work', '1986-04-12', 'Engineer', 'Em', 446860800),"
         " (3, ' Ann ', '', '  Lee', 'Acme', 'R&D', NULL, NULL, NULL, NULL, NULL),"
         " (9, NULL, NULL, NULL, 'Northwind Dental', NULL, NULL, NULL, NULL, NULL, ''),"
         " (12, 'Second', NULL, 'Match', NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
         "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_'),"
         " (3, 'Work'), (4, '_$!<>!$_'), (5, '>!$_odd_$!<'), (6, ''), (7, '_$!<Anniversary>!$_'),"
         " (8, '_$!<Main>!$_');"
         "INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City'), (3, 'CountryCode'),"
         " (4, 'service'), (5, 'username');"
         "INSERT INTO ABMultiValue (UID, record_id, property, identifier, label, value) VALUES"
         " (1, 7, 3, 0, 1, '415-555-0132'),"
         " (2, 7, 4, 1, 2, 'emma@example.com'),"
         " (3, 3, 3, 0, 3, '12-34 ext'),"
         " (4, 3, 3, 1, 4, '12-34'),"
         " (5, 9, 3, 0, 5, '---'),"
         " (6, 9, 3, 1, NULL, '800-555-0199'),"
         " (7, 7, 5, 2, 2, NULL),"
         " (8, 12, 3, 0, 1, '555-0132'),"
         " (9, 99, 3, 0, 1, '111'),"  // a value of a person that does not exist
         " (10, 7, 12, 3, 7, '335361600'),"
         " (11, 7, 3, 4, 8, '1-800-MY-FLOWERS'),"
         " (12, 7, 13, 5, NULL, NULL),"
         " (13, 99, 5, 0, 2, NULL);"
         "INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES (7, 1, '1450 Valencia St'), (7, 3, 'us'),"
         " (7, 2, 'San Francisco'), (12, 4, 'Jabber'), (12, 5, 'emma@chat.example'), (13, 1, 'Nowhere 1');");
}

// Rows is the text of a VALUES list with seven fields per call, in the order of the insert below.
// An empty string gives a call table without rows.
void Calls(sqlite3 *db, const std::string &rows)
{
    sample::CreateCallHistoryTables(db);
    if (!rows.empty())
        Exec(db, "INSERT INTO call (address, date, duration, flags, name, country_code, network_code) VALUES " + rows);
}

// Gives the first entry with that name, or nullptr when there is none. The node is part of the
// list, so the Tree that owns the list has to stay alive while the result is used.
plist_t FindByName(plist_t list, const std::string &name)
{
    for (uint32_t i = 0; i < Count(list); ++i)
        if (Str(At(list, i), ZV_KEY_CONTACT_NAME) == name)
            return At(list, i);
    return nullptr;
}

}  // namespace

TEST(CallHistoryKind, ListsEveryCallWithTypeDurationAndLocalDate)
{
    SampleScan scan;
    scan.Database(sample::kCallHistoryDb, [](sqlite3 *db) {
        // The last row is NULL in every column and must still be listed: a call is not dropped for
        // what it lacks.
        Calls(db,
              "('+14155550100', 1425168000, 59, 4, 'Front desk', '310', '410'),"
              "('4155550101', 1425168060, 3725, 5, NULL, NULL, NULL),"
              "('4155550102', 0, 0, 0, NULL, '', ''),"
              "('4155550103', 12.9, 60.5, 1, NULL, NULL, NULL),"
              "(NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    });
    Tree list = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(list.get()), 5u);
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(Keys(first),
              (std::vector<std::string>{ZV_KEY_CALL_NAME, ZV_KEY_CALL_ADDRESS, ZV_KEY_CALL_DATE, ZV_KEY_CALL_TYPE,
                                        ZV_KEY_CALL_DURATION, ZV_KEY_CALL_COUNTRY_CODE, ZV_KEY_CALL_NETWORK_CODE,
                                        ZV_KEY_CALL_SERVICE}));
    EXPECT_EQ(Str(first, ZV_KEY_CALL_NAME), "Front desk");
    // Calls count seconds from 1970, unlike calendar items, which count from 2001. 1425168000 is
    // midnight UTC on 2015-03-01, eight hours earlier than the local time shown.
    EXPECT_EQ(Str(first, ZV_KEY_CALL_DATE), "2015-03-01 08:00:00");  // Shanghai
    EXPECT_EQ(Str(first, ZV_KEY_CALL_TYPE), "Incoming");
    EXPECT_EQ(Str(first, ZV_KEY_CALL_DURATION), "00:00:59");
    EXPECT_EQ(Str(first, ZV_KEY_CALL_COUNTRY_CODE), "310");
    // The flags are 5, and an odd value means the call was made from the device. The first call's
    // 4 is even and has a duration, so it came in.
    EXPECT_EQ(Str(At(list.get(), 1), ZV_KEY_CALL_TYPE), "Outgoing");
    // 3725 = 1 × 3600 + 2 × 60 + 5.
    EXPECT_EQ(Str(At(list.get(), 1), ZV_KEY_CALL_DURATION), "01:02:05");
    EXPECT_EQ(Str(At(list.get(), 2), ZV_KEY_CALL_DATE), "1970-01-01 08:00:00");
    // The stored date is 12.9 and shows as second 12: a date's fraction is cut off, whereas a
    // duration is rounded.
    EXPECT_EQ(Str(At(list.get(), 3), ZV_KEY_CALL_DATE), "1970-01-01 08:00:12");
    EXPECT_EQ(Str(At(list.get(), 3), ZV_KEY_CALL_DURATION), "00:01:01");  // 60.5 rounded, not cut
    plist_t empty = At(list.get(), 4);
    // The keys must be there with empty text. Str of an absent key is an empty optional and would
    // not equal "".
    for (const char *key : {ZV_KEY_CALL_NAME, ZV_KEY_CALL_ADDRESS, ZV_KEY_CALL_COUNTRY_CODE, ZV_KEY_CALL_NETWORK_CODE})
        EXPECT_EQ(Str(empty, key), "") << key;
    EXPECT_EQ(Str(empty, ZV_KEY_CALL_TYPE), "Unknown");
}

TEST(CallHistoryKind, NamesCallsFromEitherAddressBookCopy)
{
    SampleScan scan;
    scan.Database(sample::kAddressBookDb, SmallAddressBook);
    // A second copy in another domain holds the only person with 650 numbers.
    ASSERT_TRUE(scan.builder.AddDatabase("AppDomain-backup", sample::kAddressBookDb.path, [](sqlite3 *db) {
        // This copy sits at the same path in another domain. It has its own person 1 and label 1,
        // so ids from the two copies must not be mixed up while numbers are matched.
        sample::CreateAddressBookTables(db);
        Exec(db,
             "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'Copy', 'Person');"
             "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_');"
             "INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES (1, 1, 3, 1, '650-555-0101');");
    }));
    scan.Database(sample::kCallHistoryDb, [](sqlite3 *db) {
        Calls(db,
              "('+14155550132', 0, 1, 4, NULL, NULL, NULL),"       // ends with a dashed local number
              "('+16505550101', 0, 1, 4, NULL, NULL, NULL),"       // only in the second copy
              "('0132', 0, 1, 4, NULL, NULL, NULL),"               // a short code ends numbers but is not one
              "('+19995550000', 0, 1, 4, NULL, NULL, NULL),"       // nobody
              "('+14155550132', 0, 1, 4, 'Kept', NULL, NULL),"     // a stored name stays
              "('emma@example.com', 0, 1, 4, NULL, NULL, NULL)");  // e-mail values match nothing
    });
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), 6u);
    // 4155550132 is a ten-digit tail of the call's number, and person 12's 5550132 is a
    // seven-digit tail of it. The longer one decides, so the name is Emma's and not "Second
    // Match".
    EXPECT_EQ(Str(At(calls.get(), 0), ZV_KEY_CALL_NAME), "Emma Hartley");
    EXPECT_EQ(Str(At(calls.get(), 1), ZV_KEY_CALL_NAME), "Copy Person");
    // 0132 is the end of two saved numbers, but a caller with so few digits is matched only as a
    // whole number.
    EXPECT_EQ(Str(At(calls.get(), 2), ZV_KEY_CALL_NAME), "");
    EXPECT_EQ(Str(At(calls.get(), 3), ZV_KEY_CALL_NAME), "");
    EXPECT_EQ(Str(At(calls.get(), 4), ZV_KEY_CALL_NAME), "Kept");
    EXPECT_EQ(Str(At(calls.get(), 5), ZV_KEY_CALL_NAME), "");

    // Only the first copy's persons are listed.
    Tree persons = scan.Extract(KindContacts);
    // The second copy helps to name calls, yet adds nobody to the contact list. The four are
    // persons 3, 7, 9 and 12 of the first copy.
    EXPECT_EQ(Count(persons.get()), 4u);
    EXPECT_EQ(FindByName(persons.get(), "Copy Person"), nullptr);
}

TEST(CallHistoryKind, CachesItsCallsAfterTheFirstLoad)
{
    SampleScan scan;
    scan.Database(sample::kCallHistoryDb, [](sqlite3 *db) { Calls(db, "('1', 0, 1, 4, 'A', NULL, NULL)"); });
    ASSERT_EQ(Count(scan.Extract(KindCallHistory).get()), 1u);
    // With the stored file gone, only the cache can answer.
    ASSERT_EQ(std::remove(scan.StoredPath(sample::kCallHistoryDb.domain, sample::kCallHistoryDb.path).c_str()), 0);
    Tree again = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(again.get()), 1u);
    EXPECT_EQ(Str(At(again.get(), 0), ZV_KEY_CALL_NAME), "A");
}

TEST(CallHistoryKind, NothingReadGivesNull)
{
    SampleScan empty;
    // Two ways to have no calls: no database at all, and a table without rows. Both give NULL, not
    // an empty list.
    EXPECT_EQ(empty.Extract(KindCallHistory).get(), nullptr);
    SampleScan noRows;
    noRows.Database(sample::kCallHistoryDb, [](sqlite3 *db) { Calls(db, ""); });
    EXPECT_EQ(noRows.Extract(KindCallHistory).get(), nullptr);
}

TEST(ContactKind, ListsPersonsByIdWithLabelsAndValues)
{
    SampleScan scan;
    scan.Database(sample::kAddressBookDb, SmallAddressBook);
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 4u);
    std::vector<uint64_t> ids;
    // An entry without an id would appear as 0, so it fails the comparison below instead of
    // shifting the others.
    for (uint32_t i = 0; i < Count(list.get()); ++i)
        ids.push_back(UInt(At(list.get(), i), ZV_KEY_CONTACT_ID).value_or(0));
    EXPECT_EQ(ids, (std::vector<uint64_t>{3, 7, 9, 12}));

    plist_t ann = At(list.get(), 0);
    EXPECT_EQ(Keys(ann),
              (std::vector<std::string>{ZV_KEY_CONTACT_ID, ZV_KEY_CONTACT_NAME, ZV_KEY_CONTACT_ORGANIZATION,
                                        ZV_KEY_CONTACT_DEPARTMENT, ZV_KEY_CONTACT_NOTE, ZV_KEY_CONTACT_BIRTHDAY,
                                        ZV_KEY_CONTACT_JOB_TITLE, ZV_KEY_CONTACT_NICKNAME, ZV_KEY_CONTACT_CREATION_DATE,
                                        ZV_KEY_CONTACT_PROPERTIES, ZV_KEY_CONTACT_VALUES}));
    // The parts ' Ann ', '' and '  Lee' come out joined by one blank, with none left at either
    // end; the empty middle name leaves no gap.
    EXPECT_EQ(Str(ann, ZV_KEY_CONTACT_NAME), "Ann Lee");  // runs of blanks collapse
    EXPECT_EQ(Str(ann, ZV_KEY_CONTACT_ORGANIZATION), "Acme");
    EXPECT_EQ(Str(ann, ZV_KEY_CONTACT_NOTE), "");
    EXPECT_EQ(Str(ann, ZV_KEY_CONTACT_CREATION_DATE), "");
    plist_t annValues = plist_dict_get_item(ann, ZV_KEY_CONTACT_PROPERTIES);
    EXPECT_EQ(Str(annValues, "Work"), "12-34 ext");  // not digits and dashes only: unchanged
    // "12-34" consists of digits and dashes only, so its dashes are dropped. The value above has
    // letters as well and keeps its form.
    EXPECT_EQ(Str(annValues, ""), "1234");           // _$!<>!$_ gives an empty label

    plist_t emma = At(list.get(), 1);
    EXPECT_EQ(Str(emma, ZV_KEY_CONTACT_NAME), "Emma Hartley");
    EXPECT_EQ(Str(emma, ZV_KEY_CONTACT_BIRTHDAY), "1986-04-12");
    EXPECT_EQ(Str(emma, ZV_KEY_CONTACT_NICKNAME), "Em");
    EXPECT_EQ(Str(emma, ZV_KEY_CONTACT_CREATION_DATE), "2015-03-01 08:00:00");
    plist_t emmaValues = plist_dict_get_item(emma, ZV_KEY_CONTACT_PROPERTIES);
    // The marks around a system label are taken off, "_$!<Mobile>!$_" becoming "Mobile", and
    // 415-555-0132 loses its dashes.
    EXPECT_EQ(Str(emmaValues, "Mobile"), "4155550132");
    // Home: the e-mail, then the address's entry (its own value is empty).
    EXPECT_EQ(Str(emmaValues, "Home"), "emma@example.com");
    // Emma's second "Home" gets a number, because a dictionary holds a key only once. This flat
    // form shows just one part of the address, the street; the full set of parts is in the list of
    // values checked next.
    EXPECT_EQ(Str(emmaValues, "Home 2"), "Street:1450 Valencia St");
    // With their kinds: the address one value with its parts, the date a day
    // (stored as seconds since 2001 at noon), a lettered number a phone
    // number, a messaging account its parts.
    EXPECT_EQ(ContactValues(emma),
              (std::vector<std::string>{"3|Mobile|4155550132", "4|Home|emma@example.com",
                                        "5|Home||Street=1450 Valencia St|City=San Francisco|CountryCode=us",
                                        "12|Anniversary|2011-08-18", "3|Main|1-800-MY-FLOWERS",
                                        "13|||service=Jabber|username=emma@chat.example"}));
    EXPECT_EQ(ContactValues(ann), (std::vector<std::string>{"3|Work|12-34 ext", "3||1234"}));

    plist_t dental = At(list.get(), 2);
    EXPECT_EQ(Str(dental, ZV_KEY_CONTACT_NAME), "");  // no first, middle or last name
    EXPECT_EQ(Str(dental, ZV_KEY_CONTACT_CREATION_DATE), "");
    plist_t dentalValues = plist_dict_get_item(dental, ZV_KEY_CONTACT_PROPERTIES);
    EXPECT_EQ(Str(dentalValues, ""), "8005550199");  // NULL label, then '>!$_odd_$!<' (empty, '---' gives "")
    EXPECT_EQ(ContactValues(dental), std::vector<std::string>{"3||8005550199"});  // '---' says nothing
}

TEST(ContactKind, WithoutAddressBookGivesAnEmptyList)
{
    SampleScan scan;
    Tree list = scan.Extract(KindContacts);
    // Contacts differ from the other kinds in this: with no address book the result is an empty
    // array, where calls, events and photos give NULL.
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(plist_get_node_type(list.get()), PLIST_ARRAY);
    EXPECT_EQ(Count(list.get()), 0u);
}

// A failed second statement keeps the persons with whatever they had.
TEST(ContactKind, MissingValueTablesKeepThePersons)
{
    SampleScan scan;
    scan.Database(sample::kAddressBookDb, [](sqlite3 *db) {
        // Only the person table is made. Reading persons works, while reading values must fail for
        // want of its tables, and that failure must not discard the person already read.
        Exec(db,
             "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY, First TEXT, Last TEXT, Middle TEXT,"
             " Organization TEXT, Department TEXT, Note TEXT, Birthday TEXT, JobTitle TEXT, Nickname TEXT,"
             " CreationDate INTEGER);"
             "INSERT INTO ABPerson (ROWID, First) VALUES (1, 'Solo');");
    });
    Tree list = scan.Extract(KindContacts);
    ASSERT_EQ(Count(list.get()), 1u);
    EXPECT_EQ(Str(At(list.get(), 0), ZV_KEY_CONTACT_NAME), "Solo");
    EXPECT_EQ(plist_dict_get_size(plist_dict_get_item(At(list.get(), 0), ZV_KEY_CONTACT_PROPERTIES)), 0u);
}

// ---- names by number, every value, call types ------------------------------

namespace {

using Format = sample::BackupBuilder::ManifestFormat;

// Both backup formats: the older manifest and the current one.
class BothFormats : public ::testing::TestWithParam<Format> {
protected:
    // SetUp runs before the test body, so the manifest format is set before anything is added to
    // the builder. GoogleTest makes a new fixture for every run, so no scan is shared between the
    // formats.
    void SetUp() override { scan.builder.format = GetParam(); }
    SampleScan scan;
};

// Persons whose values tempt a digits-only comparison.
void TemptingAddressBook(sqlite3 *db)
{
    sample::CreateAddressBookTables(db);
    // Each person is a trap for a comparison by trailing digits. John has no phone number, only an
    // e-mail with a 1 in it. Hery's number has a leading 0 that the international form lacks. The
    // number 5550132 is a tail of 14155550132, and 12345 is short enough to end many numbers.
    Exec(db,
         "INSERT INTO ABPerson (ROWID, First, Last) VALUES (1, 'John', 'Mail'), (2, 'Hery', 'Rabe'),"
         " (3, 'Local', 'Only'), (4, 'Full', 'Number'), (5, 'Short', 'Code'), (6, 'Two', 'Mobiles');"
         "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_');"
         "INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES"
         " (1, 1, 4, 2, 'john1@example.com'),"  // digits in an e-mail address
         " (2, 2, 3, 1, '034 95 306 54'),"      // saved in national form
         " (3, 3, 3, 1, '555-0132'),"
         " (4, 4, 3, 1, '+1 415 555 0132'),"
         " (5, 5, 3, 1, '12345'),"
         " (6, 6, 3, 1, '+44 7700 900123'), (7, 6, 3, 1, '+44 7700 900456'),"
         " (8, 6, 4, NULL, 'two@example.com'), (9, 6, 4, NULL, 'mobiles@example.com'),"
         " (10, 6, 4, 2, 'home@example.com');");
}

}  // namespace

TEST_P(BothFormats, CallsAreNamedByPhoneNumbersOnlyTheLongestMatchWinning)
{
    scan.Database(sample::kAddressBookDb, TemptingAddressBook);
    // To match +261349530654, the leading 0 of 0349530654 has to give way: 349530654 is the tail
    // of both. For +14155550132 both 14155550132 and 5550132 fit, and eleven digits beat seven.
    // For +17775550132 only the seven remain. +4412345 does end in 12345, but five digits are too
    // few for a match by tail.
    const struct {
        const char *address;
        const char *name;
    } cases[] = {
        {"+261349530654", "Hery Rabe"},  // international form of a national number
        {"0349530654", "Hery Rabe"},
        {"+15555550101", ""},             // ends in 1 like the e-mail's digits
        {"john1@example.com", ""},        // an e-mail is never a number
        {"+14155550132", "Full Number"},  // eleven digits beat the local seven
        {"+17775550132", "Local Only"},
        {"12345", "Short Code"},
        {"+4412345", ""},                  // a short code matches only itself
        {"+447700900456", "Two Mobiles"},  // the second Mobile is a number too
    };
    scan.Database(sample::kCallHistoryDb, [&](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        // One call per case, inserted in table order, so index i in the result belongs to
        // cases[i]. The addresses go through Quote to become SQL text.
        for (const auto &c : cases)
            Exec(db,
                 "INSERT INTO call (address, date, duration, flags) VALUES (" + sample::Quote(c.address) + ", 0, 1, 4)");
    });
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), std::size(cases));
    for (uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_NAME), cases[i].name) << cases[i].address;

    // Every value stays, a repeated label numbered in reading order.
    Tree persons = scan.Extract(KindContacts);
    plist_t values = plist_dict_get_item(FindByName(persons.get(), "Two Mobiles"), ZV_KEY_CONTACT_PROPERTIES);
    ASSERT_NE(values, nullptr);
    // A repeated label gets a number from its second use on. Two values have no label, so their
    // keys are the empty text and " 2", which is the empty label with the number added. The keys
    // keep the order in which the values were read.
    EXPECT_EQ(Keys(values), (std::vector<std::string>{"Mobile", "Mobile 2", "", " 2", "Home"}));
    // The number contains a plus sign and blanks, not only digits and dashes, so it is shown as it
    // was saved. The call was still matched with it by its digits alone.
    EXPECT_EQ(Str(values, "Mobile 2"), "+44 7700 900456");
    EXPECT_EQ(Str(values, " 2"), "mobiles@example.com");
}

// Every TEST_P of this fixture runs once for each manifest format given here.
INSTANTIATE_TEST_SUITE_P(Manifests, BothFormats, ::testing::Values(Format::Mbdb, Format::Db));

TEST(CallHistoryKind, DirectionMissedCallsAndServiceFromBothLogs)
{
    SampleScan scan;
    scan.builder.format = sample::BackupBuilder::ManifestFormat::Db;
    // The older log's flags: a bit field, odd outgoing, bit 16 FaceTime.
    const struct {
        const char *flags;
        const char *duration;
        const char *type;
        const char *service;
    } older[] = {
        {"0", "0", "Missed", ""},
        {"9", "12", "Outgoing", ""},
        {"16", "0", "Missed", "FaceTime Video"},
        {"17", "40", "Outgoing", "FaceTime Video"},
        {"4", "65", "Incoming", "Phone"},
        {"5", "0", "Outgoing", "Phone"},
        {"NULL", "3", "Unknown", ""},
    };
    scan.Database(sample::kCallHistoryDb, [&](sqlite3 *db) {
        sample::CreateCallHistoryTables(db);
        int i = 0;
        for (const auto &c : older)
            Exec(db,
                 std::string("INSERT INTO call (address, date, duration, flags) VALUES ('1', ") +
                     std::to_string(1000 + i++) + ", " + c.duration + ", " + c.flags + ")");
    });
    // The current store says it with its answered and originated columns.
    const struct {
        bool originated, answered;
        int64_t callType;
        const char *type;
        const char *service;
    } current[] = {
        {false, false, 1, "Missed", "Phone"},
        {false, true, 16, "Incoming", "FaceTime Audio"},
        {true, false, 8, "Outgoing", "FaceTime Video"},
        {false, true, 0, "Incoming", ""},
    };
    scan.Database(sample::kCallHistoryStore, [&](sqlite3 *db) {
        sample::CreateCallRecordTables(db);
        int i = 0;
        for (const auto &c : current) {
            // Dates start at 5000, later than the last of the older log (1006), so by date too
            // these calls follow the older ones.
            sample::CallRecord record{"2", 5000.0 + i++, 1, c.originated, c.answered, "us", ""};
            record.callType = c.callType;
            sample::InsertCallRecord(db, record);
        }
        // A store without a call type says "FaceTime" only by its provider.
        Exec(db, "UPDATE ZCALLRECORD SET ZSERVICE_PROVIDER = NULL WHERE ZCALLTYPE = 0");
    });
    Tree calls = scan.Extract(KindCallHistory);
    ASSERT_EQ(Count(calls.get()), std::size(older) + std::size(current));
    // One index runs through both loops without a reset: the seven calls of the older log come
    // first, then the four of the current store, eleven in all. Neither source replaces the other.
    uint32_t i = 0;
    for (const auto &c : older) {
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_TYPE), c.type) << "flags " << c.flags;
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_SERVICE), c.service) << "flags " << c.flags;
        ++i;
    }
    for (const auto &c : current) {
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_TYPE), c.type) << "call type " << c.callType;
        EXPECT_EQ(Str(At(calls.get(), i), ZV_KEY_CALL_SERVICE), c.service) << "call type " << c.callType;
        ++i;
    }
}
