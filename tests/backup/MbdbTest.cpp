// The manifest reader: the binary format, its framing rules, and where it
// stops on damaged input.
#include "Mbdb.h"

#include "BackupBuilder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <thread>

using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

using zvib::Mbdb;

// Builds entries in the order given, which is also the order of the records. Fields not set here
// keep their FileEntry defaults, and tests that need properties or a link target add them
// afterwards.
std::vector<sample::FileEntry> Entries(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    std::vector<sample::FileEntry> out;
    for (const auto &p : pairs) {
        sample::FileEntry e;
        e.domain = p.first;
        e.path = p.second;
        e.contents = "contents of " + e.path;
        out.push_back(e);
    }
    return out;
}

// Passes pointer and length, so zero bytes in the data are kept. Several tests hand in a temporary
// that is gone before they ask for records, so the manifest must not go on reading the caller's
// memory after Parse returns.
bool ParseBytes(Mbdb &m, const std::string &bytes)
{
    return m.Parse(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

TEST(MbdbHeader, OnlyMbdbFiveZeroIsAccepted)
{
    struct Case {
        const char *name;
        std::string bytes;
        bool accepted;
    };
    // The header is six bytes: four letters and two version bytes. Lengths are spelled out because
    // the second version byte is zero and would end a plain literal. The last case is the 16-byte
    // text that starts every SQLite 3 file.
    const Case cases[] = {
        {"header only", std::string("mbdb\x05\x00", 6), true},
        {"version 6.0", std::string("mbdb\x06\x00", 6), false},
        {"version 5.1", std::string("mbdb\x05\x01", 6), false},
        {"wrong magic", std::string("mbdx\x05\x00", 6), false},
        {"five bytes", std::string("mbdb\x05", 5), false},
        {"empty", std::string(), false},
        {"newer manifest database", std::string("SQLite format 3\0", 16), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Mbdb m;
        // A header with nothing after it is a valid, empty manifest, so true does not mean that
        // there are records.
        EXPECT_EQ(ParseBytes(m, c.bytes), c.accepted);
        EXPECT_TRUE(m.records().empty());
    }
}

TEST(MbdbLoad, ReadsTheFileInTheFolderAndKeepsTheFolder)
{
    TempFolder tmp;
    const std::string folder = tmp.path() + "J\xC3\xBCrgen\xE2\x80\x99s iPhone/";
    std::filesystem::create_directory(folder);
    WriteBytes(folder + "Manifest.mbdb",
               sample::EncodeMbdb(Entries({{"HomeDomain", "Library/SMS/sms.db"}, {"MediaDomain", "Media/a.jpg"}})));
    Mbdb m;
    ASSERT_TRUE(m.Load(folder));
    // The folder comes back byte for byte, closing separator included, and stored paths are built
    // on it.
    EXPECT_EQ(m.backupFolder(), folder);
    ASSERT_EQ(m.records().size(), 2u);
    EXPECT_EQ(m.records()[1]->path, "Media/a.jpg");
    EXPECT_EQ(m.storeLayout(), Mbdb::StoreLayout::Flat);
}

TEST(MbdbLoad, MissingOrUnreadableFileFailsAndStaysEmpty)
{
    TempFolder tmp;
    Mbdb missing;
    EXPECT_FALSE(missing.Load(tmp.path()));
    // The folder is kept even when loading fails, so only the return value tells a missing
    // manifest from an empty one.
    EXPECT_EQ(missing.backupFolder(), tmp.path());
    EXPECT_TRUE(missing.records().empty());

    // A folder where the file should be.
    std::filesystem::create_directory(tmp.path() + "Manifest.mbdb");
    // On Linux a folder can be opened for reading and fails only when it is read. Checking the
    // open alone would not catch this.
    Mbdb folder;
    EXPECT_FALSE(folder.Load(tmp.path()));
    EXPECT_TRUE(folder.records().empty());
}

TEST(MbdbRecord, EveryFieldIsDecodedBigEndianFromItsOffset)
{
    sample::FileEntry e;
    e.domain = "CameraRollDomain";
    e.path = "Media/DCIM/100APPLE/IMG_0001.JPG";
    e.linkTarget = "/var/mobile/elsewhere";
    // Holds bytes outside the printable range, so it comes back as hex: 00, 41 and FF become
    // "0041FF".
    e.dataHash = std::string("\x00\x41\xFF", 3);
    e.encryptionKey = "abc";
    e.mode = 0100600;
    // Every byte differs, so a swapped half or a wrong byte order changes the result. The high
    // half must be 0x01020304 and the low half 0x05060708.
    e.inode = 0x0102030405060708ull;
    e.userId = 0x0A0B0C0D;
    e.groupId = 501;
    e.modifiedUnix = 1425200587;  // 2015-03-01 09:03:07 UTC
    // More than 32 bits hold: 0x123456789 is 4886718345, so a reader that drops the upper half
    // would report 0x23456789.
    e.fileLength = 0x0000000123456789ull;
    e.protectionClass = 3;
    // One property with unprintable bytes and one with plain text, because property values follow
    // the same hex rule as the data hash: "0102" and "value".
    e.properties = {{"com.apple.assetsd.UUID", std::string("\x01\x02", 2)}, {"name", "value"}};

    Mbdb m;
    ASSERT_TRUE(ParseBytes(m, sample::EncodeMbdb({e})));
    ASSERT_EQ(m.records().size(), 1u);
    const Mbdb::MBFileRecord &r = *m.records()[0];
    EXPECT_EQ(r.domain, e.domain);
    EXPECT_EQ(r.path, e.path);
    EXPECT_EQ(r.linkTarget, e.linkTarget);
    EXPECT_EQ(r.dataHash, "0041FF");
    EXPECT_EQ(r.encryptionKey, "abc");
    EXPECT_EQ(r.mode, 0100600);
    EXPECT_EQ(r.inodeHigh, 0x01020304u);
    EXPECT_EQ(r.inodeLow, 0x05060708u);
    EXPECT_EQ(r.userId, 0x0A0B0C0Du);
    EXPECT_EQ(r.groupId, 501u);
    // The entry sets a single time, and it must come back in all three time fields.
    EXPECT_EQ(r.modifiedSeconds, 1425200587);
    EXPECT_EQ(r.accessedSeconds, 1425200587);
    EXPECT_EQ(r.changedSeconds, 1425200587);
    EXPECT_EQ(r.fileLength, 0x123456789ull);
    EXPECT_EQ(r.protectionClass, 3);
    ASSERT_EQ(r.properties.size(), 2u);
    EXPECT_EQ(r.properties[0].name, "com.apple.assetsd.UUID");
    EXPECT_EQ(r.properties[0].value, "0102");
    EXPECT_EQ(r.properties[1].value, "value");
    // The stored name is not part of the record's bytes. It is worked out from domain and path as
    // the SHA-1 of "CameraRollDomain-Media/DCIM/100APPLE/IMG_0001.JPG".
    EXPECT_EQ(r.storedName, "343e26971dfe9c395c425c0ccf799df63ae6261e");
}

TEST(MbdbRecord, DataValuesAreTextOnlyWhenEveryByteIsPrintable)
{
    struct Case {
        std::string raw;
        std::string text;
    };
    // Bytes from 32 to 127 count as printable. A single byte outside that range turns the whole
    // value into upper-case hex: "ok" followed by 0x80 becomes 6F, 6B, 80. The result does not say
    // which form was used, so the bytes 00 41 and the text "0041" read the same.
    const Case cases[] = {
        {std::string("\x00\x41", 2), "0041"},
        {"abc", "abc"},
        {std::string("\x1F\xA0", 2), "1FA0"},
        {" ~\x7F", " ~\x7F"},  // 32 and 127 are the bounds, both kept
        {"ok\x80", "6F6B80"},
        {"\x1F", "1F"},
    };
    for (const auto &c : cases) {
        sample::FileEntry e;
        e.domain = "D";
        e.path = "p";
        e.dataHash = c.raw;
        Mbdb m;
        ASSERT_TRUE(ParseBytes(m, sample::EncodeMbdb({e})));
        ASSERT_EQ(m.records().size(), 1u);
        EXPECT_EQ(m.records()[0]->dataHash, c.text);
    }
}

TEST(MbdbRecord, BothEmptyLengthFormsConsumeOnlyTheLengthBytes)
{
    // Domain written as 0xFFFF, link target as 0x0000: neither is followed
    // by bytes, so the fields after them must still line up.
    std::string bytes("mbdb\x05\x00", 6);
    bytes += std::string("\xFF\xFF", 2);          // domain
    bytes += std::string("\x00\x01x", 3);         // path
    bytes += std::string("\x00\x00", 2);          // link target
    bytes += std::string("\xFF\xFF\xFF\xFF", 4);  // data hash, encryption key
    // The fixed part is 40 bytes: mode 2, inode 8, user 4, group 4, three times of 4 each, file
    // length 8, protection class 1 and property count 1.
    std::string fixed(40, '\0');
    // The two bytes form 0x81A4, which is 0100644 in octal: a regular file that its owner may
    // write and everyone may read. If an empty length had taken too many or too few bytes, the
    // mode would be the first value to come out wrong.
    fixed[0] = '\x81';
    fixed[1] = '\xA4';
    // The last byte of the fixed part is the number of properties that follow.
    fixed[39] = 1;
    bytes += fixed;
    bytes += std::string("\x00\x01k\xFF\xFF", 5);  // one property: "k" = empty

    Mbdb m;
    ASSERT_TRUE(ParseBytes(m, bytes));
    ASSERT_EQ(m.records().size(), 1u);
    const auto &r = *m.records()[0];
    EXPECT_EQ(r.domain, "");
    EXPECT_EQ(r.path, "x");
    EXPECT_EQ(r.linkTarget, "");
    EXPECT_EQ(r.mode, 0100644);
    ASSERT_EQ(r.properties.size(), 1u);
    EXPECT_EQ(r.properties[0].name, "k");
    EXPECT_EQ(r.properties[0].value, "");
    // An empty domain hashes "-x".
    EXPECT_EQ(r.storedName, "b858f570dc087cd769c5783fd1a28eda74632f0f");
}

TEST(MbdbRecord, AllTwoHundredFiftyFivePropertiesAreRead)
{
    sample::FileEntry e;
    e.domain = "D";
    e.path = "many";
    // The property count is a single byte, so 255 is the most a record can have. A signed byte
    // would turn it into -1.
    for (int i = 0; i < 255; ++i)
        e.properties.emplace_back("p" + std::to_string(i), "v" + std::to_string(i));
    // A second record behind the full one shows that the reader used up exactly the bytes of all
    // the properties. One too few and this record would not line up.
    auto entries = Entries({{"D", "after"}});
    entries.insert(entries.begin(), e);

    Mbdb m;
    ASSERT_TRUE(ParseBytes(m, sample::EncodeMbdb(entries)));
    ASSERT_EQ(m.records().size(), 2u);
    ASSERT_EQ(m.records()[0]->properties.size(), 255u);
    EXPECT_EQ(m.records()[0]->properties[254].name, "p254");
    EXPECT_EQ(m.records()[0]->properties[254].value, "v254");
    EXPECT_EQ(m.records()[1]->path, "after");
}

TEST(MbdbDatabases, EveryCopyOfADatabaseIsListedInFileOrder)
{
    Mbdb m;
    ASSERT_TRUE(ParseBytes(m,
                           sample::EncodeMbdb(Entries({
                               {"HomeDomain", "Library/SMS/sms.db"},
                               {"HomeDomain", "Library/AddressBook/AddressBook.sqlitedb"},
                               {"AppDomain-com.example", "Library/SMS/sms.db"},
                               {"HomeDomain", "Library/SMS/sms.db-wal"},
                               {"HomeDomain", "library/sms/sms.db"},
                               {"MediaDomain", "Media/PhotoData/Photos.sqlite"},
                               {"HomeDomain", "Library/Safari/History.plist"},
                           }))));
    const auto &sms = m.databaseFiles(zvib::SmsDb);
    // Only the whole path counts, and the domain does not. The copy in the app's domain is listed,
    // while the "-wal" file beside the database and the path in lower case are not.
    ASSERT_EQ(sms.size(), 2u);
    EXPECT_EQ(sms[0], "3d0d7e5fb2ce288813306e4d4636395e047a3d28");
    // Index 2 is the copy from the app's domain. Its name is taken from the record because another
    // domain gives another hash.
    EXPECT_EQ(sms[1], m.records()[2]->storedName);
    EXPECT_EQ(m.databaseFiles(zvib::AddressBookDb).size(), 1u);
    EXPECT_EQ(m.databaseFiles(zvib::PhotosDb).size(), 1u);
    EXPECT_EQ(m.databaseFiles(zvib::SafariHistoryPlist).size(), 1u);
    EXPECT_TRUE(m.databaseFiles(zvib::CalendarDb).empty());

    // The map answers with the later record of a path; both stay in order.
    ASSERT_NE(m.FindRecord("Library/SMS/sms.db"), nullptr);
    EXPECT_EQ(m.FindRecord("Library/SMS/sms.db")->domain, "AppDomain-com.example");
    EXPECT_EQ(m.records().size(), 7u);
    EXPECT_EQ(m.FindRecord("Library/SMS"), nullptr);
    EXPECT_EQ(m.FindRecord(""), nullptr);
}

TEST(MbdbDatabases, DatabasePathsAreTheDeviceLocations)
{
    // These texts are compared whole and by letter case with the recorded paths. One changed
    // character would leave databaseFiles empty for that kind, with no error to show for it.
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::CalendarDb), "Library/Calendar/Calendar.sqlitedb");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::CallHistoryDb), "Library/CallHistory/call_history.db");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::AddressBookDb), "Library/AddressBook/AddressBook.sqlitedb");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::NotesDb), "Library/Notes/notes.sqlite");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::PhotosDb), "Media/PhotoData/Photos.sqlite");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::RecordingsDb), "Media/Recordings/Recordings.db");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::SafariHistoryPlist), "Library/Safari/History.plist");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::SafariBookmarksDb), "Library/Safari/Bookmarks.db");
    EXPECT_STREQ(zvib::BackupDatabasePath(zvib::SmsDb), "Library/SMS/sms.db");
}

// Records handed over whole, as the reader of the newer manifest does.
class WholeRecords : public Mbdb {
public:
    void Add(const std::string &domain, const std::string &path)
    {
        // Unlike Parse, this path has no bytes to decode later: the record is complete when
        // AddRecord takes it over. The name comes from the builder's own hash, so a lookup does
        // not check the reader against itself.
        auto record = std::make_unique<MBFileRecord>();
        record->domain = domain;
        record->path = path;
        record->storedName = sample::StoredNameOf(domain, path);
        AddRecord(std::move(record));
    }
};

TEST(MbdbLookup, EveryPathIsFoundAtEverySizeWithEitherLoader)
{
    // Covers no records, a single one and two larger sizes, so that a lookup table has to grow and
    // deal with collisions.
    for (int count : {0, 1, 700, 2500}) {
        SCOPED_TRACE(count);
        std::vector<sample::FileEntry> entries;
        WholeRecords whole;
        for (int i = 0; i < count; ++i) {
            sample::FileEntry e;
            // Seven domains take turns, while the number keeps every path unique. Each lookup
            // therefore has exactly one right answer.
            e.domain = "D" + std::to_string(i % 7);
            e.path = "Library/f" + std::to_string(i);
            entries.push_back(e);
            whole.Add(e.domain, e.path);
        }
        Mbdb parsed;
        ASSERT_TRUE(ParseBytes(parsed, sample::EncodeMbdb(entries)));
        for (const Mbdb *m : {static_cast<const Mbdb *>(&parsed), static_cast<const Mbdb *>(&whole)}) {
            // The count is asked for before anything calls records(), so it must be right without
            // the full list.
            ASSERT_EQ(m->recordCount(), size_t(count));
            for (const auto &e : entries) {
                const Mbdb::MBFileRecord *r = m->FindRecord(e.path);
                ASSERT_NE(r, nullptr) << e.path;
                EXPECT_EQ(r->domain, e.domain);
                EXPECT_EQ(r->storedName, sample::StoredNameOf(e.domain, e.path));
            }
            // A common beginning of all the paths, and below it the first number that was not
            // added. Neither may match, and with no records at all the lookup must still return
            // null.
            EXPECT_EQ(m->FindRecord("Library/f"), nullptr);
            EXPECT_EQ(m->FindRecord("Library/f" + std::to_string(count)), nullptr);
        }
    }
}

TEST(MbdbLookup, ARecordLookedUpFirstIsTheSameObjectInTheFullList)
{
    Mbdb m;
    ASSERT_TRUE(ParseBytes(m, sample::EncodeMbdb(Entries({{"A", "one"}, {"B", "two"}, {"C", "three"}}))));
    // Has to come before records(), since the point is a record that was built on its own first.
    const Mbdb::MBFileRecord *two = m.FindRecord("two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->domain, "B");
    const auto &all = m.records();
    ASSERT_EQ(all.size(), 3u);
    // The addresses must be equal, not just the contents. A pointer from FindRecord then stays
    // good after the full list is built.
    EXPECT_EQ(all[1].get(), two);
    EXPECT_EQ(all[0]->path, "one");
    EXPECT_EQ(all[2]->storedName, sample::StoredNameOf("C", "three"));
    // A second call returns the same vector, so references into it are not lost by asking again.
    EXPECT_EQ(&m.records(), &all);
}

TEST(MbdbLookup, PathsCanBeWalkedAndSingleRecordsBuiltWithoutTheFullList)
{
    WholeRecords whole;
    whole.Add("HomeDomain", "Library/SMS/sms.db");
    whole.Add("AppDomain-x", "Documents/a");
    for (bool useWhole : {false, true}) {
        SCOPED_TRACE(useWhole ? "records added whole" : "records parsed");
        Mbdb parsed;
        ASSERT_TRUE(ParseBytes(
            parsed, sample::EncodeMbdb(Entries({{"HomeDomain", "Library/SMS/sms.db"}, {"AppDomain-x", "Documents/a"}}))));
        // Both branches name existing objects, so m refers to one of them and nothing is copied.
        const Mbdb &m = useWhole ? static_cast<const Mbdb &>(whole) : parsed;
        std::vector<std::string> seen;
        // Domain and path arrive as views. They are copied into a string at once, as a view is
        // good only for as long as the memory behind it.
        m.ForEachPath([&](size_t index, std::string_view domain, std::string_view path) {
            seen.push_back(std::to_string(index) + ":" + std::string(domain) + "-" + std::string(path));
        });
        EXPECT_EQ(seen, (std::vector<std::string>{"0:HomeDomain-Library/SMS/sms.db", "1:AppDomain-x-Documents/a"}));
        // Asked for before records(), so that the check at the end of the loop can show that the
        // full list took this record over.
        const Mbdb::MBFileRecord *second = m.RecordAt(1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->path, "Documents/a");
        EXPECT_EQ(second->storedName, sample::StoredNameOf("AppDomain-x", "Documents/a"));
        // Valid positions run from 0 to 1 here. The first one past the end gives null and is not
        // an error.
        EXPECT_EQ(m.RecordAt(2), nullptr);
        EXPECT_EQ(m.records()[1].get(), second);
    }
}

TEST(MbdbLookup, BuildingRecordsFromSeveralThreadsAtOnceIsSafe)
{
    std::vector<sample::FileEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        sample::FileEntry e;
        e.domain = "HomeDomain";
        e.path = "p" + std::to_string(i);
        entries.push_back(e);
    }
    Mbdb m;
    ASSERT_TRUE(ParseBytes(m, sample::EncodeMbdb(entries)));
    std::vector<std::thread> threads;
    // One slot for each thread, so no two of them write to the same element and no lock is needed.
    // The results are judged after the join, which keeps the test's assertions out of the threads.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread t takes t, t + 4, t + 8 and so on. That makes 750 lookups each, and no path
            // is looked up twice.
            for (int i = t; i < 3000; i += 4) {
                const auto *r = m.FindRecord("p" + std::to_string(i));
                // Adds one when the record is missing or belongs to another path. The null test
                // comes first, so a missing record is never read.
                wrong[t] += !r || r->path != "p" + std::to_string(i);
            }
            // The full list is asked for as soon as a thread is done, when others may still be
            // looking up single records. Both ways of building records can then run at the same
            // time.
            wrong[t] += m.records().size() != 3000;
        });
    }
    for (auto &th : threads)
        th.join();
    for (int w : wrong)
        EXPECT_EQ(w, 0);
}

TEST(MbdbTruncation, EveryCutKeepsExactlyTheCompleteRecordsBeforeIt)
{
    // Three records, the last with properties; cut the file at every length.
    auto entries = Entries({{"HomeDomain", "Library/SMS/sms.db"}, {"", "x"}, {"MediaDomain", "Media/b.png"}});
    entries[2].properties = {{"one", "1"}, {"two", std::string("\x00\x02", 2)}};
    entries[2].linkTarget = "target";
    // ends[k] is the file size once k + 1 records are complete, found by encoding each leading
    // part of the list.
    std::vector<size_t> ends;
    for (size_t k = 1; k <= entries.size(); ++k)
        ends.push_back(sample::EncodeMbdb({entries.begin(), entries.begin() + k}).size());
    const std::string full = sample::EncodeMbdb(entries);

    // The upper end is included, so the uncut file is checked too. At a cut of 0 the vector is
    // empty and its data pointer may be null, which Parse has to accept together with a length of
    // zero.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // A heap copy of exactly `cut` bytes, so a read past it is caught.
        std::vector<unsigned char> bytes(full.begin(), full.begin() + cut);
        Mbdb m;
        // Success depends on the six header bytes alone. A record cut short further on is dropped
        // without turning the result into a failure.
        EXPECT_EQ(m.Parse(bytes.data(), bytes.size()), cut >= 6);
        size_t complete = 0;
        // Counts the records that end at or before the cut. A cut exactly on a record's last byte
        // keeps that record, and one byte less drops it.
        while (complete < ends.size() && ends[complete] <= cut)
            ++complete;
        ASSERT_EQ(m.records().size(), complete);
        size_t listed = 0;
        for (size_t k = 0; k < complete; ++k)
            listed += m.records()[k]->path == "Library/SMS/sms.db";
        // Only the first record has this path, so the number is 0 or 1. The database list must
        // follow the records and must not name one that was dropped.
        EXPECT_EQ(m.databaseFiles(zvib::SmsDb).size(), listed);
    }
}

TEST(MbdbTruncation, AFileCutInsideTheLastPropertiesKeepsTheOthersOnDisk)
{
    TempFolder tmp;
    auto entries = Entries({{"HomeDomain", "a"}, {"HomeDomain", "b"}});
    entries[1].properties = {{"name", "a long enough value"}};
    std::string bytes = sample::EncodeMbdb(entries);
    // Takes five bytes off the last property's value, which is 19 characters long. Its length
    // field then promises more than the 14 bytes that are left.
    bytes.resize(bytes.size() - 5);
    WriteBytes(tmp.path() + "Manifest.mbdb", bytes);
    Mbdb m;
    // A shortened file still counts as loaded, so a caller cannot tell from the result that
    // records are missing.
    EXPECT_TRUE(m.Load(tmp.path()));
    ASSERT_EQ(m.records().size(), 1u);
    EXPECT_EQ(m.records()[0]->path, "a");
    // The dropped record must be out of reach for lookups as well as absent from the list, even
    // though its path lies before the cut and could be read.
    EXPECT_EQ(m.FindRecord("b"), nullptr);
}

}  // namespace
