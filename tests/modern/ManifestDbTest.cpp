// Reading "Manifest.db": records, path map, database lists, sizes and times
// from the archived file descriptions, the two-character store layout, and
// manifests that are encrypted, damaged or hostile.
#include "Locator.h"
#include "Mbdb.h"
#include "StoredName.h"
#include "modern/KeyedArchive.h"
#include "modern/ModernDatabases.h"

#include "BackupBuilder.h"
#include "ModernEncoders.h"
#include "ModernTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using modern_test::ReadBytes;
using modern_test::TempFolder;
using modern_test::WriteBytes;

namespace {

// Keeps the order and count of the input, so one EXPECT_EQ against a vector checks the whole
// result, duplicates included.
std::vector<std::string> StoredNames(const std::vector<zvib::StoredFile> &files)
{
    std::vector<std::string> names;
    for (const zvib::StoredFile &f : files)
        names.push_back(f.storedName);
    return names;
}

// The defaults describe a regular file: in octal 0100644, the leading 0100000 is the file type and
// 0644 the permissions. A directory has to pass its own type bits, as the fixture does with
// 0040755.
sample::FileEntry Entry(const std::string &domain, const std::string &path, const std::string &contents,
                        uint32_t modified = 1600000000, uint16_t mode = 0100644)
{
    sample::FileEntry e;
    e.domain = domain;
    e.path = path;
    e.contents = contents;
    e.modifiedUnix = modified;
    e.mode = mode;
    return e;
}

// Runs SQL on a written Manifest.db, to damage or extend it.
void EditManifest(const std::string &folder, const std::string &sql)
{
    // sqlite3_open creates a missing file instead of failing, so the manifest has to be on disk
    // before this runs. A failed ASSERT leaves this helper only; the calling test goes on.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "Manifest.db").c_str(), &db), SQLITE_OK);
    sample::Exec(db, sql);
    // The connection is closed before the test loads the manifest, so the reader finds the edited
    // file with no other handle on it.
    sqlite3_close(db);
}

// Gives each test its own written backup of one directory and five files. The two sms.db entries
// share a path and differ in domain, length (9 and 10 bytes) and time, so a test can tell which
// copy a record came from.
class ManifestDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running. With an empty temp path the
        // builder's folder would be the relative "device/" in the working directory.
        ASSERT_FALSE(temp.path().empty());
        builder.format = sample::BackupBuilder::ManifestFormat::Db;
        // The one directory entry: empty contents, type bits 0040000 and a time of its own. Later
        // tests use it to show that directories get records but are not offered as databases.
        builder.AddEntry(Entry("HomeDomain", "Library", "", 1500000000, 0040755));
        builder.AddEntry(Entry("HomeDomain", "Library/SMS/sms.db", "first sms", 1600000001));
        builder.AddEntry(Entry("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", "people", 1600000002));
        // The length is set by the contents, so the expected 5000 in the later test comes from
        // this string.
        builder.AddEntry(Entry("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.HEIC", std::string(5000, 'x')));
        builder.AddEntry(Entry("AppDomain-com.example", "Library/SMS/sms.db", "second sms", 1600000003));
        builder.AddEntry(Entry("AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite", "notes"));
        ASSERT_TRUE(builder.Write());
    }

    // Must stay declared before `builder`: members are initialized in declaration order, and the
    // builder's initializer calls temp.path().
    TempFolder temp;
    sample::BackupBuilder builder{temp.path() + "device/"};
};

// Compares each record with the builder entry at the same index, then checks the views drawn from
// the records: lists by database kind, look-up by path, and look-up by path and domain.
TEST_F(ManifestDbTest, RecordsMapAndListsMatchTheBinaryManifestRules)
{
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    EXPECT_EQ(manifest.backupFolder(), builder.folder());
    EXPECT_EQ(manifest.storeLayout(), zvib::Mbdb::StoreLayout::Nested);

    // The loop uses one index for both lists, so a different size has to stop the test here.
    ASSERT_EQ(manifest.records().size(), builder.entries().size());
    for (size_t i = 0; i < builder.entries().size(); ++i) {
        const auto &want = builder.entries()[i];
        const auto &got = *manifest.records()[i];
        EXPECT_EQ(got.domain, want.domain);
        EXPECT_EQ(got.path, want.path);
        // The stored name column equals the hash rule of the older manifest.
        EXPECT_EQ(got.storedName, zvib::StoredName(want.domain, want.path));
        // The directory takes part as well: its contents are empty, so its length must be 0.
        EXPECT_EQ(got.fileLength, want.contents.size()) << want.path;
        // The record is compared as signed 32-bit seconds. The largest time in the fixture,
        // 1600000003, is below 2147483647, so the cast changes no value.
        EXPECT_EQ(got.modifiedSeconds, static_cast<int32_t>(want.modifiedUnix)) << want.path;
        EXPECT_EQ(got.mode, want.mode) << want.path;
    }

    // Both copies of sms.db, in file order; the map keeps the later one.
    const auto &sms = manifest.databaseFiles(zvib::SmsDb);
    // A fatal check, because the next two lines index the list.
    ASSERT_EQ(sms.size(), 2u);
    EXPECT_EQ(sms[0], zvib::StoredName("HomeDomain", "Library/SMS/sms.db"));
    EXPECT_EQ(sms[1], zvib::StoredName("AppDomain-com.example", "Library/SMS/sms.db"));
    ASSERT_NE(manifest.FindRecord("Library/SMS/sms.db"), nullptr);
    // FindRecord takes a path without a domain, so only one of the two copies can answer; the
    // app's copy was added after the HomeDomain one.
    EXPECT_EQ(manifest.FindRecord("Library/SMS/sms.db")->domain, "AppDomain-com.example");
    EXPECT_EQ(manifest.databaseFiles(zvib::AddressBookDb).size(), 1u);
    EXPECT_TRUE(manifest.databaseFiles(zvib::CalendarDb).empty());

    // Newer databases are found by path, the notes store also by its domain.
    EXPECT_EQ(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kNoteStorePath, zvib::kNoteStoreDomain)),
              std::vector<std::string>{zvib::StoredName(zvib::kNoteStoreDomain, "NoteStore.sqlite")});
    // The path exists in the manifest, but under another domain, so the domain argument must
    // narrow the match to nothing.
    EXPECT_TRUE(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kNoteStorePath, "HomeDomain")).empty());
    // A directory record is never offered as a database.
    EXPECT_TRUE(StoredNames(zvib::StoredFilesForPath(manifest, "Library")).empty());
}

// Follows one database from its path in the manifest to its bytes on disk.
TEST_F(ManifestDbTest, StoredFilesAreFoundInTheirTwoCharacterFolders)
{
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    const std::string name = zvib::StoredName("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb");
    const std::string path = zvib::LocateStoredFile(manifest, "Library/AddressBook/AddressBook.sqlitedb");
    // The folder is the first two characters of the stored name and the file keeps the full name:
    // a name that starts with "3d0d" lies in "3d/".
    EXPECT_EQ(path, builder.folder() + name.substr(0, 2) + "/" + name);
    // Reading the contents shows that the path leads to the right file, which comparing two
    // strings alone would not.
    EXPECT_EQ(ReadBytes(path), "people");
}

TEST_F(ManifestDbTest, EncryptedManifestIsRefusedAndLeavesNothing)
{
    // A separate builder with its own folder, so the plain manifest written by the fixture cannot
    // be read by mistake.
    sample::BackupBuilder locked(temp.path() + "locked/");
    locked.format = sample::BackupBuilder::ManifestFormat::Db;
    locked.facts.isEncrypted = true;
    locked.AddEntry(Entry("HomeDomain", "Library/SMS/sms.db", "x"));
    ASSERT_TRUE(locked.Write());

    zvib::Mbdb manifest;
    EXPECT_FALSE(manifest.LoadManifestDb(locked.folder()));
    // Refusal must leave the object empty as well as return false, so a caller that goes on to
    // look at the records or lists finds nothing half loaded.
    EXPECT_TRUE(manifest.records().empty());
    EXPECT_TRUE(manifest.databaseFiles(zvib::SmsDb).empty());
}

// Replaces the fixture's manifest with one unusable content after another and expects each load to
// fail without leaving records.
TEST_F(ManifestDbTest, UnusableManifestsAreRefusedWithoutRecords)
{
    struct Case {
        const char *name;
        std::string bytes;  // Manifest.db contents; "<missing>" removes it
    };
    // The header case passes its length, 16, because the literal holds a NUL: 15 visible
    // characters and the zero byte. Without the length the string would stop at 15 and the case
    // would test another input.
    const std::vector<Case> cases = {
        {"missing", "<missing>"},
        {"empty", ""},
        {"text", "this is not a database\n"},
        {"truncated header", std::string("SQLite format 3\0", 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = builder.folder() + "Manifest.db";
        // The result is ignored on purpose: after the "missing" case there is no file to remove,
        // and the next pass must still go on.
        std::remove(file.c_str());
        // The marker keeps two cases apart: no file at all, and a file of zero bytes, which the
        // empty string stands for.
        if (c.bytes != "<missing>")
            WriteBytes(file, c.bytes);
        // A new object in each pass, so an empty record list cannot be left over from the pass
        // before.
        zvib::Mbdb manifest;
        EXPECT_FALSE(manifest.LoadManifestDb(builder.folder()));
        EXPECT_TRUE(manifest.records().empty());
    }
}

TEST_F(ManifestDbTest, ADatabaseWithoutTheFilesTableIsRefused)
{
    const std::string file = builder.folder() + "Manifest.db";
    // The builder's manifest has to go first. Otherwise sqlite3_open would open it and the new
    // table would only be added beside the existing Files table.
    std::remove(file.c_str());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sample::Exec(db, "CREATE TABLE Other (fileID TEXT);");
    sqlite3_close(db);
    zvib::Mbdb manifest;
    EXPECT_FALSE(manifest.LoadManifestDb(builder.folder()));
}

TEST_F(ManifestDbTest, RowsWithoutUsableDescriptionsStillCount)
{
    // A NULL or damaged `file` value keeps the row, typed by its flags.
    EditManifest(
        builder.folder(),
        "INSERT INTO Files VALUES ('aa00000000000000000000000000000000000001', 'HomeDomain', 'Library/Calendar/Calendar.sqlitedb', 1, NULL);"
        "INSERT INTO Files VALUES ('bb00000000000000000000000000000000000002', 'HomeDomain', 'Library/Folder', 2, x'0001020304');");
    // Both inserted rows lack a readable description: the first has NULL, the second five bytes
    // that are no archive. Loading must succeed in spite of them.
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    const auto *calendar = manifest.FindRecord("Library/Calendar/Calendar.sqlitedb");
    ASSERT_NE(calendar, nullptr);
    // Without a description there is no size to read, so the length stays 0.
    EXPECT_EQ(calendar->fileLength, 0u);
    // The mask 0170000 keeps only the file type: 0100644 & 0170000 gives 0100000, a regular file.
    // Here the type comes from flag 1, so the permission bits are not compared.
    EXPECT_EQ(calendar->mode & 0170000, 0100000);
    // The list holds the fileID column as written; the name is not computed again from domain and
    // path.
    EXPECT_EQ(manifest.databaseFiles(zvib::CalendarDb),
              std::vector<std::string>{"aa00000000000000000000000000000000000001"});
    const auto *folder = manifest.FindRecord("Library/Folder");
    ASSERT_NE(folder, nullptr);
    // Flag 2 makes the row a directory, 0040000, although its description cannot be read.
    EXPECT_EQ(folder->mode & 0170000, 0040000);
}

TEST_F(ManifestDbTest, StoredNamesThatWouldLeaveTheBackupFolderAreSkipped)
{
    // The stored name becomes part of a file path; a crafted manifest must not
    // point the kinds at files outside the backup.
    EditManifest(
        builder.folder(),
        "INSERT INTO Files VALUES ('../../../etc/passwd', 'HomeDomain', 'Library/Calendar/Calendar.sqlitedb', 1, NULL);"
        "INSERT INTO Files VALUES ('ab/../../x', 'HomeDomain', 'Library/Notes/notes.sqlite', 1, NULL);"
        "INSERT INTO Files VALUES ('', 'HomeDomain', 'Media/Recordings/Recordings.db', 1, NULL);");
    // The three names cover climbing from the first character, climbing after a harmless
    // two-letter start, and no name at all. A bad row is dropped by itself; it does not make the
    // load fail.
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    // The count equals the builder's entries, so exactly the three inserted rows are gone and no
    // good row went with them.
    EXPECT_EQ(manifest.records().size(), builder.entries().size());
    EXPECT_EQ(manifest.FindRecord("Library/Calendar/Calendar.sqlitedb"), nullptr);
    // Other tests do find databases at the calendar and notes paths, so the empty lists here come
    // from the refused names and not from unknown paths.
    EXPECT_TRUE(manifest.databaseFiles(zvib::CalendarDb).empty());
    EXPECT_TRUE(manifest.databaseFiles(zvib::NotesDb).empty());
    EXPECT_TRUE(manifest.databaseFiles(zvib::RecordingsDb).empty());
}

TEST_F(ManifestDbTest, DescriptionsAreReadWhenARecordIsBuiltEvenAfterTheFileIsGone)
{
    // Listing keeps only names and paths; a record's description is read
    // later, from the database opened at listing, so a backup folder that
    // vanishes meanwhile still gives whole records.
    zvib::Mbdb manifest;
    // The load must come before the removal: it opens the database that the later look-ups still
    // read from.
    ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
    // On POSIX systems an unlinked file stays readable through a handle that is already open. The
    // ASSERT makes sure the file is really gone, or the test would prove nothing.
    ASSERT_EQ(std::remove((builder.folder() + "Manifest.db").c_str()), 0);
    const auto *photo = manifest.FindRecord("Media/DCIM/100APPLE/IMG_0001.HEIC");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->fileLength, 5000u);
    EXPECT_EQ(photo->domain, "CameraRollDomain");
    // Entry() sets no user id, so 501 is the value the builder itself puts into the description.
    EXPECT_EQ(photo->userId, 501u);
    const auto *folder = manifest.FindRecord("Library");
    ASSERT_NE(folder, nullptr);
    // The full mode, permissions included, shows that the archived description was read and not
    // just the row's flags.
    EXPECT_EQ(folder->mode, 0040755);
    EXPECT_EQ(folder->modifiedSeconds, 1500000000);
}

TEST_F(ManifestDbTest, TablesOfEveryShapeGiveTheSameRecords)
{
    // Stored names other than lower-case hex are kept as written; a table
    // without row ids is read in key order and its rows found by name.
    const std::string upper = "AB00000000000000000000000000000000000003";
    // The new row reuses the description of the notes store, so its length must be read as that of
    // the five bytes "notes".
    EditManifest(builder.folder(),
                 "INSERT INTO Files SELECT '" + upper +
                     "', 'HomeDomain', 'Library/Notes/notes.sqlite', 1, file FROM Files "
                     "WHERE relativePath = 'NoteStore.sqlite';");
    // The second case copies the rows into a table keyed by fileID, drops the original and takes
    // over its name, so the reader meets the same columns without row ids.
    struct Case {
        const char *name;
        const char *sql;
    } cases[] = {
        {"row ids", ""},
        {"without row ids",
         "CREATE TABLE Keyed (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags INTEGER, file BLOB) "
         "WITHOUT ROWID; INSERT INTO Keyed SELECT * FROM Files; DROP TABLE Files; ALTER TABLE Keyed RENAME TO Files;"},
    };
    // Both passes work on the same file, so their order matters: the first leaves the table as it
    // is, the second rebuilds it for good.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditManifest(builder.folder(), c.sql);
        zvib::Mbdb manifest;
        ASSERT_TRUE(manifest.LoadManifestDb(builder.folder()));
        // One more than the builder's entries, for the row inserted above.
        ASSERT_EQ(manifest.recordCount(), builder.entries().size() + 1);
        EXPECT_EQ(manifest.databaseFiles(zvib::NotesDb), std::vector<std::string>{upper});
        const auto *notes = manifest.FindRecord("Library/Notes/notes.sqlite");
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->storedName, upper);
        EXPECT_EQ(notes->fileLength, 5u);  // the description copied from the notes store
        // Key order decides which copy comes last; either way the record
        // carries its own row's description.
        const auto *sms = manifest.FindRecord("Library/SMS/sms.db");
        ASSERT_NE(sms, nullptr);
        const bool home = sms->domain == "HomeDomain";
        // "first sms" has 9 bytes and "second sms" 10, so a description taken from the other
        // copy's row shows at once, here and in the time below.
        EXPECT_EQ(sms->fileLength, home ? 9u : 10u);
        EXPECT_EQ(sms->modifiedSeconds, home ? 1600000001 : 1600000003);
    }
}

TEST(ManifestDbFolderNames, FolderNamesWithUriCharactersAreReadAsPaths)
{
    // '?', '#' and '%' would otherwise end the path or start URI parameters.
    TempFolder temp;
    // Read as a URI, "c%20d/" would turn into "c d/", a folder that does not exist, and
    // "a?mode=rwc&x=1/" would end at "a". Each name ends in a slash because the manifest's name is
    // appended to it directly.
    for (const std::string name : {"a?mode=rwc&x=1/", "b#frag/", "c%20d/", "Ünïcødé phone/"}) {
        SCOPED_TRACE(name);
        sample::BackupBuilder b(temp.path() + name);
        b.format = sample::BackupBuilder::ManifestFormat::Db;
        b.AddEntry(Entry("HomeDomain", "Library/SMS/sms.db", "x"));
        ASSERT_TRUE(b.Write());
        zvib::Mbdb manifest;
        EXPECT_TRUE(manifest.LoadManifestDb(b.folder()));
        // The message entry shows that the intended manifest was read, and not an empty database
        // from some shortened path.
        EXPECT_EQ(manifest.databaseFiles(zvib::SmsDb).size(), 1u);
    }
}

// Encodes a description with known values, decodes it and compares field by field, then looks at
// the same bytes through the archive reader below the decoder.
TEST(ManifestDbFileColumn, ArchivedDescriptionRoundTrips)
{
    sample::ArchivedFile file;
    file.relativePath = "Media/DCIM/100APPLE/IMG_0002.HEIC";
    file.size = 5000000000ULL;  // above 32 bits
    file.mode = 0100600;
    // This is 4886718345, above 32 bits like the size, so a decoder that narrows either number
    // fails.
    file.inode = 0x123456789ULL;
    // The three times all differ, so fields read in the wrong order cannot pass.
    file.lastModified = 1700000000;
    file.lastStatusChange = 1700000100;
    file.birth = 1690000000;
    file.protectionClass = 4;
    const std::string bytes = sample::EncodeArchivedFile(file);
    auto info = zvib::DecodeManifestFile(bytes.data(), bytes.size());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->size, file.size);
    EXPECT_EQ(info->mode, file.mode);
    EXPECT_EQ(info->inode, file.inode);
    EXPECT_EQ(info->lastModified, file.lastModified);
    EXPECT_EQ(info->lastStatusChange, file.lastStatusChange);
    EXPECT_EQ(info->birth, file.birth);
    EXPECT_EQ(info->protectionClass, 4);
    // Not set above; 501 is what the sample encoder writes by default.
    EXPECT_EQ(info->userId, 501u);

    zvib::KeyedArchive archive(bytes.data(), bytes.size());
    ASSERT_TRUE(archive.valid());
    EXPECT_EQ(archive.ClassName(archive.root()), "MBFile");
    // value_or turns a missing string into "?", which cannot equal the path, so a lost key fails
    // the comparison instead of throwing.
    EXPECT_EQ(archive.String(archive.root(), "RelativePath").value_or("?"), file.relativePath);

    // Every cut of the archive is refused or read without going past its end.
    for (size_t n = 0; n < bytes.size(); ++n)
        (void)zvib::DecodeManifestFile(bytes.data(), n);
}

TEST(ManifestDbFileColumn, ArchivesWithBrokenReferencesAreRefused)
{
    // A root that points outside $objects, and a UID that points at a UID.
    for (uint64_t rootIndex : {uint64_t(7), uint64_t(1)}) {
        // Builds the smallest archive that shows the problem. $objects has two items: index 0 is
        // the "$null" string and index 1 a UID that points at index 1, itself. Root 7 lies past
        // the end; root 1 would be followed forever without a check.
        plist_t root = plist_new_dict();
        plist_t objects = plist_new_array();
        plist_array_append_item(objects, plist_new_string("$null"));
        plist_array_append_item(objects, plist_new_uid(1));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(rootIndex));
        plist_dict_set_item(root, "$top", top);
        plist_dict_set_item(root, "$objects", objects);
        char *bin = nullptr;
        uint32_t len = 0;
        plist_to_bin(root, &bin, &len);
        // Frees the whole tree: items set into a libplist dictionary or array belong to it, so
        // `top` and `objects` must not be freed on their own.
        plist_free(root);
        EXPECT_FALSE(zvib::DecodeManifestFile(bin, len).has_value()) << rootIndex;
        // The decoder reads straight from this buffer, so it is released only after the check.
        plist_to_bin_free(bin);
    }
}

// Holds the same look-ups against a manifest from a real device, where the expected names, counts
// and times are fixed values and not derived from a builder.
TEST(ManifestDbRealData, Ios14ManifestFindsTheDeviceDatabases)
{
    REQUIRE_REALDATA(folder, "manifest-db-ios14");
    zvib::Mbdb manifest;
    ASSERT_TRUE(manifest.LoadManifestDb(folder));
    EXPECT_EQ(manifest.records().size(), 3721u);

    EXPECT_EQ(manifest.databaseFiles(zvib::SmsDb), std::vector<std::string>{"3d0d7e5fb2ce288813306e4d4636395e047a3d28"});
    EXPECT_EQ(manifest.databaseFiles(zvib::AddressBookDb),
              std::vector<std::string>{"31bb7ba8914766d4ba40d6dfb6113c8b614be442"});
    EXPECT_EQ(manifest.databaseFiles(zvib::PhotosDb),
              std::vector<std::string>{"12b144c0bd44f2b3dffd9186d3f9c05b917cee25"});
    EXPECT_EQ(manifest.databaseFiles(zvib::CalendarDb).size(), 1u);
    EXPECT_EQ(manifest.databaseFiles(zvib::SafariBookmarksDb).size(), 1u);
    EXPECT_EQ(manifest.databaseFiles(zvib::RecordingsDb).size(), 1u);
    // Current devices no longer keep these two.
    EXPECT_TRUE(manifest.databaseFiles(zvib::CallHistoryDb).empty());
    EXPECT_TRUE(manifest.databaseFiles(zvib::SafariHistoryPlist).empty());

    // The call log, notes, history and recordings of newer systems have no kind in databaseFiles
    // here; they are asked for by path instead.
    EXPECT_EQ(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kCallHistoryStorePath)),
              std::vector<std::string>{"5a4935c78a5255723f707230a451d79c540d2741"});
    EXPECT_EQ(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kNoteStorePath, zvib::kNoteStoreDomain)),
              std::vector<std::string>{"4f98687d8ab0d6d1a371110e6b7300f6e465bef2"});
    EXPECT_EQ(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kSafariHistoryDbPath)),
              std::vector<std::string>{"1a0e7afc19d307da602ccdcece51af33afe92c53"});
    EXPECT_EQ(StoredNames(zvib::StoredFilesForPath(manifest, zvib::kCloudRecordingsPath)),
              std::vector<std::string>{"d772584b01fa324f5e88f2775869130f56a46e02"});
    // Reminders can be spread over several store files, so this look-up returns a list and callers
    // must read each of them.
    EXPECT_EQ(zvib::ReminderStoreFiles(manifest).size(), 3u);

    // Sizes, times and the data form come from the archived descriptions.
    const auto *sms = manifest.FindRecord("Library/SMS/sms.db");
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(sms->fileLength, 278528u);
    EXPECT_EQ(sms->modifiedSeconds, 1638501497);
    EXPECT_EQ(sms->changedSeconds, 1638559914);
    EXPECT_EQ(sms->mode, 0100644);
    EXPECT_EQ(sms->userId, 501u);
    EXPECT_EQ(sms->protectionClass, 4);
    // The digest is given as upper-case hex, two digits a byte: 40 digits for 20 bytes.
    EXPECT_EQ(sms->dataHash, "999681DD3EEE8FE87844FBA89C268BA7A7BA502E");
    // The name in the row agrees with the hash of domain and path on real data too.
    EXPECT_EQ(sms->storedName, zvib::StoredName(sms->domain, sms->path));

    // Symbolic links keep their targets.
    int links = 0;
    for (const auto &r : manifest.records()) {
        if ((r->mode & 0170000) == 0120000) {
            ++links;
            EXPECT_FALSE(r->linkTarget.empty()) << r->path;
        }
    }
    // Without this count the loop would also pass if no record had the link type 0120000, because
    // the check inside would never run.
    EXPECT_EQ(links, 14);
}

}  // namespace
