// Notes, Safari history and bookmarks, and voice memos through the C interface.
#include "KindsTestSupport.h"

#include <regex>

using namespace kindtest;
using sample::Exec;

// Three rows show the limits of the join and of the date conversion: one whole note, one whose
// columns are NULL or negative, and one that points to no body row.
TEST(NoteKind, ListsNotesWithLocalDatesAndBodies)
{
    SampleScan scan;
    scan.Database(sample::kNotesDb, [](sqlite3 *db) {
        sample::CreateNotesTables(db);
        // The dates are seconds from 2001-01-01 UTC. 446860800.75 is 2015-03-01 00:00 UTC, shown
        // as 08:00:00 in Shanghai time, so the fraction is dropped and not rounded up. Note 3
        // names body 99, which matches neither a key nor an owner in ZNOTEBODY.
        Exec(db,
             "INSERT INTO ZNOTEBODY (Z_PK, ZOWNER, ZCONTENT) VALUES (1, 1, 'Groceries<div>Eggs</div>'), (2, 2, NULL);"
             "INSERT INTO ZNOTE (Z_PK, ZBODY, ZCREATIONDATE, ZMODIFICATIONDATE, ZTITLE) VALUES"
             " (1, 1, 446860800.75, 446864400.2, 'Groceries'),"
             " (2, 2, NULL, -5, NULL),"
             " (3, 99, 1, 1, 'no body row');");
    });
    Tree list = scan.Extract(KindNotes);
    ASSERT_EQ(Count(list.get()), 2u);  // the note without a body row is not joined
    plist_t first = At(list.get(), 0);
    EXPECT_EQ(Keys(first),
              (std::vector<std::string>{ZV_KEY_NOTE_CREATE_DATE, ZV_KEY_NOTE_MODIFY_DATE, ZV_KEY_NOTE_TITLE,
                                        ZV_KEY_NOTE_BODY, ZV_KEY_NOTE_LOCKED}));
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_LOCKED), "NO");
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_CREATE_DATE), "2015-03-01 08:00:00");
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_MODIFY_DATE), "2015-03-01 09:00:00");
    EXPECT_EQ(Str(first, ZV_KEY_NOTE_BODY), "Groceries<div>Eggs</div>");
    plist_t second = At(list.get(), 1);
    // Both a NULL and a negative date end at the start of 2001. Without that lower limit -5 would
    // show as 07:59:55.
    EXPECT_EQ(Str(second, ZV_KEY_NOTE_CREATE_DATE), "2001-01-01 08:00:00");
    EXPECT_EQ(Str(second, ZV_KEY_NOTE_MODIFY_DATE), "2001-01-01 08:00:00");
    EXPECT_EQ(Str(second, ZV_KEY_NOTE_TITLE), "");
    EXPECT_EQ(Str(second, ZV_KEY_NOTE_BODY), "");
}

TEST(NoteKind, WithoutDatabaseOrTablesGivesAnEmptyList)
{
    SampleScan none;
    EXPECT_EQ(Count(none.Extract(KindNotes).get()), 0u);
    SampleScan wrongShape;
    wrongShape.Database(sample::kNotesDb, [](sqlite3 *db) { Exec(db, "CREATE TABLE ZNOTE (Z_PK INTEGER)"); });
    Tree list = wrongShape.Extract(KindNotes);
    // Notes answer with an empty array where nothing could be read, unlike voice memos, which give
    // null.
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(Count(list.get()), 0u);
}

namespace {

// A History.plist with odd value types, written directly with libplist.
std::string OddHistory()
{
    // libplist containers take over the nodes put into them, so freeing root at the end frees the
    // array, its items and their values too.
    plist_t root = plist_new_dict();
    plist_t dates = plist_new_array();
    // Sets the entries in the order written, which matters because the reader takes the first
    // entry as the address.
    auto item = [&](std::initializer_list<std::pair<const char *, plist_t>> entries) {
        plist_t d = plist_new_dict();
        for (const auto &e : entries)
            plist_dict_set_item(d, e.first, e.second);
        plist_array_append_item(dates, d);
    };
    item({{"", plist_new_string("https://a.example/")},
          {"title", plist_new_uint(42)},              // a title that is not a text
          {"lastVisitedDate", plist_new_uint(5000)},  // not a text, still seconds
          {"visitCount", plist_new_string("many")},
          {"D", plist_new_array()}});
    item({});  // empty: nothing
    item({{"url", plist_new_uint(7)}, {"title", plist_new_string("numeric address")}});
    plist_array_append_item(dates, plist_new_string("not a dictionary"));
    plist_dict_set_item(root, "WebHistoryDates", dates);
    char *bytes = nullptr;
    uint32_t length = 0;
    // The binary form may contain zero bytes, so the string is made with the length. The bytes are
    // a separate buffer that libplist allocated, and its own function has to release them.
    plist_to_bin(root, &bytes, &length);
    std::string out(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(root);
    return out;
}

}  // namespace

TEST(HistoryKind, ListsHistoryThenBookmarks)
{
    SampleScan scan;
    scan.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path,
                         sample::EncodeHistoryPlist({{"https://www.wikipedia.org/", "Wikipedia", 446860800.9, 12},
                                                     {"https://example.com/", "", 446864400.5, 1}}));
    scan.Database(sample::kSafariBookmarks, [](sqlite3 *db) {
        sample::CreateBookmarksTables(db);
        // Four rows, of which two are listed. A NULL title is kept, but an address that is empty
        // or the text 'NULL' drops the row.
        Exec(db,
             "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES"
             " (1, 0, 'Apple', 'http://www.apple.com/', 0), (1, 0, NULL, 'https://untitled.example/', 1),"
             " (1, 0, 'Text NULL', 'NULL', 2), (1, 0, 'Empty', '', 3)");
    });
    Tree list = scan.Extract(KindSafari);
    // Two history items at 0 and 1, then two bookmarks at 2 and 3.
    ASSERT_EQ(Count(list.get()), 4u);
    plist_t wiki = At(list.get(), 0);
    EXPECT_EQ(Keys(wiki),
              (std::vector<std::string>{ZV_KEY_SAFARI_URL, ZV_KEY_SAFARI_TYPE, ZV_KEY_SAFARI_TITLE,
                                        ZV_KEY_SAFARI_LAST_VISITED, ZV_KEY_SAFARI_VISIT_COUNT}));
    EXPECT_EQ(Str(wiki, ZV_KEY_SAFARI_URL), "https://www.wikipedia.org/");
    EXPECT_EQ(Str(wiki, ZV_KEY_SAFARI_TYPE), "history");
    EXPECT_EQ(Str(wiki, ZV_KEY_SAFARI_TITLE), "Wikipedia");
    EXPECT_EQ(Str(wiki, ZV_KEY_SAFARI_LAST_VISITED), "2015-03-01 08:00:00");  // fraction dropped
    EXPECT_EQ(UInt(wiki, ZV_KEY_SAFARI_VISIT_COUNT), 12u);
    // The item encoded with an empty title has no title key at all, in contrast to the bookmark
    // with a NULL title further down, which has the key with "".
    EXPECT_EQ(Keys(At(list.get(), 1)),
              (std::vector<std::string>{ZV_KEY_SAFARI_URL, ZV_KEY_SAFARI_TYPE, ZV_KEY_SAFARI_LAST_VISITED,
                                        ZV_KEY_SAFARI_VISIT_COUNT}));

    plist_t apple = At(list.get(), 2);
    EXPECT_EQ(Keys(apple),
              (std::vector<std::string>{ZV_KEY_SAFARI_URL, ZV_KEY_SAFARI_TYPE, ZV_KEY_SAFARI_TITLE,
                                        ZV_KEY_SAFARI_LAST_VISITED, ZV_KEY_SAFARI_VISIT_COUNT}));
    EXPECT_EQ(Str(apple, ZV_KEY_SAFARI_TYPE), "bookmark");
    EXPECT_EQ(Str(apple, ZV_KEY_SAFARI_TITLE), "Apple");
    // The inserted row names no count or date, yet both keys are there: the count is 1.
    EXPECT_EQ(UInt(apple, ZV_KEY_SAFARI_VISIT_COUNT), 1u);
    // The bookmark's date is not given by the test's data, so only its form can be checked. The
    // day may be padded with a space, as in "2024-05- 7", and regex_match must cover the whole
    // text, so a missing date, read as "", fails.
    const std::regex nowForm("\\d{4}-\\d{2}-[ \\d]\\d \\d{2}:\\d{2}:\\d{2}");
    EXPECT_TRUE(std::regex_match(Str(apple, ZV_KEY_SAFARI_LAST_VISITED).value_or(""), nowForm));
    EXPECT_EQ(Str(At(list.get(), 3), ZV_KEY_SAFARI_TITLE), "");  // NULL title listed as ""
}

TEST(HistoryKind, OddValueTypesGiveWhatTheFileHas)
{
    SampleScan scan;
    scan.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path, OddHistory());
    Tree list = scan.Extract(KindSafari);
    // Four entries go in and two come out: the empty dictionary and the plain text are passed over
    // without ending the list.
    ASSERT_EQ(Count(list.get()), 2u);
    plist_t odd = At(list.get(), 0);
    EXPECT_EQ(Str(odd, ZV_KEY_SAFARI_URL), "https://a.example/");
    EXPECT_EQ(UInt(odd, ZV_KEY_SAFARI_TITLE), 42u);                          // copied as it is
    // 5000 seconds are 1:23:20, added to 08:00:00, where 2001 starts in this suite's time zone.
    EXPECT_EQ(Str(odd, ZV_KEY_SAFARI_LAST_VISITED), "2001-01-01 09:23:20");  // a number is read as seconds too
    EXPECT_EQ(Str(odd, ZV_KEY_SAFARI_VISIT_COUNT), "many");
    // The first entry is the address whatever its key or type.
    EXPECT_EQ(UInt(At(list.get(), 1), ZV_KEY_SAFARI_URL), 7u);
    EXPECT_EQ(Str(At(list.get(), 1), ZV_KEY_SAFARI_TITLE), "numeric address");
}

TEST(HistoryKind, XmlHistoryAndBrokenFilesAreHandled)
{
    SampleScan xml;
    xml.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path,
                        sample::EncodeHistoryPlist({{"https://x.example/", "X", 1.0, 2}}, false));
    Tree list = xml.Extract(KindSafari);
    ASSERT_EQ(Count(list.get()), 1u);
    EXPECT_EQ(Str(At(list.get(), 0), ZV_KEY_SAFARI_LAST_VISITED), "2001-01-01 08:00:01");

    SampleScan broken;
    // Begins like a binary property list, but what follows is no valid content.
    broken.builder.AddFile(sample::kSafariHistory.domain, sample::kSafariHistory.path, "bplist00 garbage");
    broken.Database(sample::kSafariBookmarks, [](sqlite3 *db) {
        sample::CreateBookmarksTables(db);
        Exec(db, "INSERT INTO bookmarks (parent, type, title, url, order_index) VALUES (1, 0, 'A', 'https://a/', 0)");
    });
    Tree rest = broken.Extract(KindSafari);
    ASSERT_EQ(Count(rest.get()), 1u);  // bookmarks are still read
    EXPECT_EQ(Str(At(rest.get(), 0), ZV_KEY_SAFARI_TYPE), "bookmark");
}

TEST(RecordingKind, ListsMemosAndFindsTheirAudioByName)
{
    SampleScan scan;
    // The copy stored as ba.m4a is one byte longer, so the size checked below tells which of the
    // two files was found.
    const std::string audio = sample::MakeVoiceMemoAudio(3, 1);
    // "ba.m4a" comes first in the manifest and contains "a.m4a".
    scan.builder.AddFile("MediaDomain", "Media/Recordings/ba.m4a", audio + "x");
    scan.builder.AddFile("MediaDomain", "Media/Recordings/a.m4a", audio);
    scan.builder.AddFile("MediaDomain", "Media/Recordings/empty.m4a", "");
    scan.Database(sample::kRecordingsDb, [](sqlite3 *db) {
        sample::CreateRecordingsTables(db);
        // Of the seven rows 1, 2, 6 and 7 are listed. The name is what follows the last slash, so
        // row 3 without a slash, row 4 that ends in one and row 5 with NULL have no name and are
        // left out. Row 7 lies in another folder, which plays no part in the search.
        Exec(db,
             "INSERT INTO ZRECORDING (Z_PK, ZDATE, ZDURATION, ZPATH, ZCUSTOMLABEL) VALUES"
             " (1, 446860800.5, 95.4, '/var/mobile/Media/Recordings/a.m4a', 'Interview');"
             "INSERT INTO ZRECORDING (Z_PK, ZDATE, ZDURATION, ZPATH) VALUES"
             " (2, NULL, NULL, '/var/mobile/Media/Recordings/gone.m4a'),"
             " (3, 1, 1, 'noslash.m4a'),"
             " (4, 1, 1, '/var/mobile/Media/Recordings/'),"
             " (5, 1, 1, NULL),"
             " (6, 2, 3725, '/var/mobile/Media/Recordings/empty.m4a'),"
             " (7, 3, 1, '/other/a.m4a');");
    });
    Tree list = scan.Extract(KindVoiceMemos);
    ASSERT_EQ(Count(list.get()), 4u);
    plist_t a = At(list.get(), 0);
    EXPECT_EQ(Keys(a),
              (std::vector<std::string>{ZV_KEY_MEMO_DATE, ZV_KEY_MEMO_DURATION, ZV_KEY_MEMO_NAME, ZV_KEY_FILE_PATH,
                                        ZV_KEY_FILE_SIZE, ZV_KEY_MEMO_TITLE, ZV_KEY_FILE_MODIFIED}));
    EXPECT_EQ(Str(a, ZV_KEY_MEMO_DATE), "2015-03-01 08:00:00");
    EXPECT_EQ(Str(a, ZV_KEY_MEMO_DURATION), "00:01:35");  // 95.4 rounded
    EXPECT_EQ(Str(a, ZV_KEY_MEMO_TITLE), "Interview");
    EXPECT_EQ(Str(a, ZV_KEY_MEMO_NAME), "a.m4a");
    EXPECT_EQ(Str(a, ZV_KEY_FILE_PATH), scan.StoredPath("MediaDomain", "Media/Recordings/ba.m4a"));
    EXPECT_EQ(UInt(a, ZV_KEY_FILE_SIZE), audio.size() + 1);
    EXPECT_EQ(UInt(a, ZV_KEY_FILE_MODIFIED), 1425200000u);  // the manifest record's time
    // A memo whose audio is not in the backup is still listed, with an empty path and size 0. Its
    // NULL date and duration read as 0.
    plist_t gone = At(list.get(), 1);
    EXPECT_EQ(Str(gone, ZV_KEY_MEMO_DATE), "2001-01-01 08:00:00");
    EXPECT_EQ(Str(gone, ZV_KEY_MEMO_DURATION), "00:00:00");
    EXPECT_EQ(Str(gone, ZV_KEY_FILE_PATH), "");
    EXPECT_EQ(UInt(gone, ZV_KEY_FILE_SIZE), 0u);
    plist_t empty = At(list.get(), 2);
    // 3725 seconds are 3600 + 2 * 60 + 5.
    EXPECT_EQ(Str(empty, ZV_KEY_MEMO_DURATION), "01:02:05");
    // The size is 0 here as for the missing file, so the path is what tells an empty file from
    // none.
    EXPECT_EQ(Str(empty, ZV_KEY_FILE_PATH), scan.StoredPath("MediaDomain", "Media/Recordings/empty.m4a"));
    EXPECT_EQ(UInt(empty, ZV_KEY_FILE_SIZE), 0u);
    // Same name, same first record.
    EXPECT_EQ(Str(At(list.get(), 3), ZV_KEY_FILE_PATH), Str(a, ZV_KEY_FILE_PATH));
}

TEST(RecordingKind, NothingReadGivesNull)
{
    // The table exists but has no rows, and still the result is null rather than an empty array;
    // callers must accept both.
    SampleScan scan;
    scan.Database(sample::kRecordingsDb, sample::CreateRecordingsTables);
    EXPECT_EQ(scan.Extract(KindVoiceMemos).get(), nullptr);
}
