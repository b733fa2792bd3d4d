// Finding the backups: which folders qualify, their order, the device facts,
// where the root is, and damaged property lists and manifests.
#include "BackupRoot.h"
#include "Discovery.h"
#include "Locator.h"
#include "Mbdb.h"

#include "BackupBuilder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace fs = std::filesystem;

namespace {

// Makes a unique_ptr the owner of a whole chain: FreeBackupList gets the first entry and releases
// the rest with it, so no entry may be freed singly or used after its BackupList is gone.
struct ListFree {
    void operator()(BackupEntry *first) const { zvib::FreeBackupList(first); }
};
using BackupList = std::unique_ptr<BackupEntry, ListFree>;

// Walks the chain into a vector so that tests can count and index it. The pointers are borrowed
// and stay good only while the list lives. A null list gives an empty vector, which the cases of
// AChosenFolderIsOneBackupOrAFolderOfBackups without results rely on.
std::vector<const BackupEntry *> Entries(const BackupList &list)
{
    std::vector<const BackupEntry *> out;
    for (const BackupEntry *e = list.get(); e; e = e->next)
        out.push_back(e);
    return out;
}

// Building a std::string from a null pointer is undefined, so a missing text becomes "<null>" and
// shows up as a failed comparison instead of a crash. It also keeps a missing text apart from an
// empty one.
std::string Text(const char *text)
{
    return text ? text : "<null>";
}

using testsupport::ScopedEnv;

// Backup() only queues a builder, and WriteAll() puts the queued backups on disk. A test therefore
// changes facts through the returned reference between the two calls, damages or removes files
// after WriteAll(), and calls List() last.
class Discovery : public ::testing::Test {
protected:
    // A complete backup folder with one database and one media file.
    sample::BackupBuilder &Backup(const std::string &name)
    {
        // The vector holds pointers, so a returned reference stays good when later calls make the
        // vector grow. XmlPropertyListsAndMissingKeysAreRead keeps four of them at once.
        builders_.push_back(std::make_unique<sample::BackupBuilder>(root() + name));
        auto &b = *builders_.back();
        // The name is derived from the folder, so an expectation on it also shows which folder an
        // entry was read from.
        b.facts.deviceName = "Phone " + name;
        b.AddFile("MediaDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg bytes");
        b.AddDatabase("HomeDomain", "Library/SMS/sms.db", [](sqlite3 *db) {
            sample::Exec(db,
                         "CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT);"
                         "INSERT INTO message(text) VALUES('hello');");
        });
        return b;
    }
    // A fatal assertion returns only from the function it stands in, so a failed write ends this
    // helper, marks the test as failed and lets the test body go on.
    void WriteAll()
    {
        for (auto &b : builders_)
            ASSERT_TRUE(b->Write());
    }
    BackupList List() { return BackupList(zvib::ListBackupsUnder(root())); }
    const std::string &root() const { return tmp_.path(); }

    // Backup dates are given out in local time, so the zone is fixed before a test body runs.
    // Without it the expected texts would depend on the machine.
    ScopedEnv utc_{"TZ", "UTC0"};
    TempFolder tmp_;
    std::vector<std::unique_ptr<sample::BackupBuilder>> builders_;
};

TEST_F(Discovery, OnlyFoldersWithAllThreeFilesAreListedInByteOrder)
{
    // Names chosen so that byte order differs from case-folded order and
    // from the order they are created in.
    Backup("b0c");
    Backup("B1a");
    Backup("a2b");
    Backup("lacks-mbdb");
    Backup("lacks-info");
    Backup("lacks-manifest-plist");
    WriteAll();
    // Each removal leaves the other two files in place, so every one of the three is shown to be
    // needed by itself.
    fs::remove(root() + "lacks-mbdb/Manifest.mbdb");
    fs::remove(root() + "lacks-info/Info.plist");
    fs::remove(root() + "lacks-manifest-plist/Manifest.plist");
    // A plain file named like a backup folder.
    WriteBytes(root() + "0123456789abcdef0123456789abcdef01234567", "not a folder");

    BackupList list = List();
    const auto entries = Entries(list);
    // Six complete folders were written and three lost a file. The plain file must not count
    // either, although its name is forty hex digits long.
    ASSERT_EQ(entries.size(), 3u);
    // 'B' is 0x42 and 'a' is 0x61, so byte order gives B1a, a2b, b0c. Ignoring case would give
    // a2b, b0c, B1a.
    EXPECT_EQ(Text(entries[0]->folder), root() + "B1a/");
    EXPECT_EQ(Text(entries[1]->folder), root() + "a2b/");
    EXPECT_EQ(Text(entries[2]->folder), root() + "b0c/");
    EXPECT_EQ(Text(entries[0]->deviceName), "Phone B1a");
    EXPECT_EQ(entries[2]->next, nullptr);
}

TEST_F(Discovery, EntryHoldsTheFactsAndALoadedManifest)
{
    auto &b = Backup("device");
    // Must come before WriteAll(), which encodes the facts as they are at that moment.
    b.facts.serialNumber = "F2LN1234ABCD";
    b.facts.lastBackupUnix = 1425200587;  // 2015-03-01 09:03:07 UTC
    WriteAll();

    BackupList list = List();
    ASSERT_NE(list, nullptr);
    const BackupEntry &e = *list;
    EXPECT_EQ(Text(e.deviceName), "Phone device");
    EXPECT_EQ(Text(e.serialNumber), "F2LN1234ABCD");
    EXPECT_EQ(Text(e.lastBackupDate), "2015-03-01 09:03:07");
    EXPECT_EQ(e.isEncrypted, 0);
    EXPECT_EQ(Text(e.folder), root() + "device/");
    // The entry carries its manifest already loaded, so the records can be asked for without a
    // further call.
    ASSERT_NE(e.manifest, nullptr);
    EXPECT_EQ(e.manifest->backupFolder(), root() + "device/");
    // The two records are the photo and the message database that Backup() adds.
    EXPECT_EQ(e.manifest->records().size(), 2u);
    ASSERT_EQ(e.manifest->databaseFiles(zvib::SmsDb).size(), 1u);
    // The database list holds bare stored names, and StoredFilePath turns one into a path. This
    // layout is flat, so the name stands directly in the backup folder.
    EXPECT_EQ(zvib::StoredFilePath(*e.manifest, e.manifest->databaseFiles(zvib::SmsDb)[0]),
              root() + "device/3d0d7e5fb2ce288813306e4d4636395e047a3d28");
    EXPECT_EQ(e.next, nullptr);
}

TEST_F(Discovery, LastBackupDateIsTheRecordedMomentInLocalTime)
{
    auto &b = Backup("d");
    b.facts.lastBackupUnix = 1425200587;  // 2015-03-01 09:03:07 UTC
    WriteAll();
    // POSIX offsets are what must be added to local time to reach UTC, so their sign is reversed.
    // 09:03:07 UTC is 17:03:07 under "CST-8" and 04:03:07 under "EST5".
    struct Case {
        const char *tz;
        const char *text;
    };
    // POSIX zone strings need no zone database: "CST-8" is UTC+8.
    for (const Case &c : {Case{"UTC0", "2015-03-01 09:03:07"}, Case{"CST-8", "2015-03-01 17:03:07"},
                          Case{"EST5", "2015-03-01 04:03:07"}}) {
        // Overrides the fixture's zone for one round. The list is built again inside that scope
        // because the entry holds the date as finished text, made for the zone in force at the
        // time.
        ScopedEnv tz("TZ", c.tz);
        BackupList list = List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Text(list->lastBackupDate), c.text) << c.tz;
    }
}

TEST_F(Discovery, DateEpochIsCheckedAgainstAWrittenOutDate)
{
    // Written by hand, not through the plist library, so a wrong epoch on
    // both the writing and the reading side cannot cancel out.
    Backup("d");
    WriteAll();
    // Has to follow WriteAll(), which writes an Info.plist of its own to the same place. The other
    // two files stay as the builder made them, so the folder still qualifies.
    WriteBytes(root() + "d/Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>\n"
               "<key>Device Name</key><string>Hand</string>\n"
               "<key>Last Backup Date</key><date>2015-03-01T09:03:07Z</date>\n"
               "</dict></plist>\n");
    BackupList list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(list->deviceName), "Hand");
    // The Z in the hand-written date means UTC and the fixture's zone is UTC too, so the text must
    // repeat the same digits.
    EXPECT_EQ(Text(list->lastBackupDate), "2015-03-01 09:03:07");
}

TEST_F(Discovery, XmlPropertyListsAndMissingKeysAreRead)
{
    // The digit at the start of each folder name fixes the listing order, so that e[0] to e[3]
    // below match the order of creation.
    auto &xml = Backup("1-xml");
    xml.facts.binaryPlists = false;
    xml.facts.isEncrypted = true;
    auto &noName = Backup("2-no-name");
    // Emptying the optional makes the builder leave the key out, which is not the same as writing
    // an empty text.
    noName.facts.deviceName.reset();
    auto &noDate = Backup("3-no-date");
    noDate.facts.lastBackupUnix.reset();
    auto &noFlag = Backup("4-no-encryption-key");
    noFlag.facts.isEncrypted.reset();
    WriteAll();

    BackupList list = List();
    const auto e = Entries(list);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(Text(e[0]->deviceName), "Phone 1-xml");
    // No date was set here, so this is the builder's default moment. Reading it from XML must give
    // the same text as reading it from the binary form.
    EXPECT_EQ(Text(e[0]->lastBackupDate), "2015-03-01 09:03:07");
    EXPECT_EQ(e[0]->isEncrypted, 1);

    // A missing key gives a null pointer, not an empty text, and the other facts of the same file
    // are still read. Code that shows the name has to allow for null.
    EXPECT_EQ(e[1]->deviceName, nullptr);
    EXPECT_EQ(Text(e[1]->serialNumber), "C39SAMPLE0001");
    EXPECT_NE(e[1]->lastBackupDate, nullptr);

    EXPECT_EQ(e[2]->lastBackupDate, nullptr);
    EXPECT_EQ(Text(e[2]->deviceName), "Phone 3-no-date");
    EXPECT_EQ(Text(e[2]->serialNumber), "C39SAMPLE0001");

    // A missing flag reads as 0, the same as a backup that says it is not encrypted. The entry
    // does not tell the two apart.
    EXPECT_EQ(e[3]->isEncrypted, 0);
}

// Caught: libplist's readers of texts and keys abort the process when a
// binary list's text holds a zero byte, so such an Info.plist ended the
// program while it listed the backups. A value is now read up to its zero
// byte; a key with one cannot be read safely, so that list is refused like
// any damaged one and the backup is listed without its facts.
TEST_F(Discovery, ZeroBytesInsideTextsNeverEndTheProgram)
{
    const struct {
        const char *name;
        // The texts with a zero byte are built with explicit lengths, since a plain literal would
        // end at that byte: "Ann", the zero and "Phone" make 3 + 1 + 5 = 9, and "Device", the zero
        // and "Name" make 6 + 1 + 4 = 11.
        std::string key;
        std::string value;
        const char *deviceName;  // NULL: the list is refused
    } cases[] = {
        {"in a value", "Device Name", std::string("Ann\0Phone", 9), "Ann"},
        {"at the start of a value", "Device Name", std::string("\0", 1), ""},
        {"in a key", std::string("Device\0Name", 11), "Ann", nullptr},
        {"none", "Device Name", "Ann", "Ann"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case keeps the list at one entry. This name hides the fixture's
        // root() inside the loop.
        TempFolder root;
        sample::BackupBuilder b(root.path() + "z");
        ASSERT_TRUE(b.Write());
        // The serial number is a sound second entry. It shows whether a single value was shortened
        // or the whole list was refused.
        WriteBytes(b.folder() + "Info.plist", sample::EncodeTextDictionary({{"Serial Number", "C39"}, {c.key, c.value}}));
        BackupList list(zvib::ListBackupsUnder(root.path()));
        ASSERT_NE(list, nullptr);
        if (!c.deviceName) {
            // A refused list gives no facts at all, so the sound serial number is gone as well.
            EXPECT_EQ(list->deviceName, nullptr);
            EXPECT_EQ(list->serialNumber, nullptr);
        } else {
            // For the value that starts with a zero byte the result is an empty text and not null:
            // the key was there and its value ended at once.
            EXPECT_EQ(Text(list->deviceName), c.deviceName);
            EXPECT_EQ(Text(list->serialNumber), "C39");
        }
    }
}

TEST_F(Discovery, DamagedFilesStillListTheBackupWithoutFacts)
{
    struct Case {
        const char *file;
        std::string bytes;
    };
    // A sound list in the default binary form, from which one case below cuts ten bytes. A binary
    // property list ends in a 32-byte trailer that is needed to find anything in it, so losing
    // part of that makes the rest unreadable.
    const std::string info = sample::EncodeInfoPlist(sample::DeviceFacts{});
    const Case cases[] = {
        {"Info.plist", ""},
        {"Info.plist", "garbage"},
        {"Info.plist", info.substr(0, info.size() - 10)},
        {"Info.plist", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>"},
        {"Manifest.plist", ""},
        {"Manifest.plist", "\xFF\xFE\x00"},
        {"Manifest.mbdb", ""},
        {"Manifest.mbdb", "mbdb\x06\x00"},
        {"Manifest.mbdb", "mbdb\x05\x00\x00\x0AHomeDom"},
    };
    for (const auto &c : cases) {
        TempFolder root;
        sample::BackupBuilder b(root.path() + "dev");
        // Set to true so that both outcomes can be seen. With a damaged Info.plist the flag must
        // stay 1, and with a damaged Manifest.plist it must drop to 0. With the default the second
        // case would prove nothing.
        b.facts.isEncrypted = true;
        b.AddFile("HomeDomain", "Library/Notes/notes.sqlite", "x");
        ASSERT_TRUE(b.Write());
        WriteBytes(b.folder() + c.file, c.bytes);

        BackupList list(zvib::ListBackupsUnder(root.path()));
        SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->next, nullptr);
        // The manifest object exists even when its file could not be used, so code that walks the
        // records needs no null check for this case.
        EXPECT_NE(list->manifest, nullptr);
        const std::string file = c.file;
        if (file == "Info.plist") {
            EXPECT_EQ(list->deviceName, nullptr);
            EXPECT_EQ(list->serialNumber, nullptr);
            EXPECT_EQ(list->lastBackupDate, nullptr);
            // The encryption flag comes from Manifest.plist, so a damaged Info.plist does not
            // touch it.
            EXPECT_EQ(list->isEncrypted, 1);
        } else if (file == "Manifest.plist") {
            EXPECT_EQ(list->isEncrypted, 0);
            EXPECT_NE(list->deviceName, nullptr);
        } else {
            EXPECT_TRUE(list->manifest->records().empty());
            // The notes database was added to this backup, so the empty list comes from the
            // damaged manifest and not from a missing file.
            EXPECT_TRUE(list->manifest->databaseFiles(zvib::NotesDb).empty());
            EXPECT_NE(list->deviceName, nullptr);
        }
    }
}

TEST_F(Discovery, FoldersWhereTheFilesShouldBeAreReadAsUnusableFiles)
{
    // Each of the three names exists, but as a folder: the backup qualifies
    // by name and then reads as empty, like any other unusable file.
    for (const char *name : {"Info.plist", "Manifest.plist", "Manifest.mbdb"}) {
        TempFolder root;
        sample::BackupBuilder b(root.path() + "dev");
        b.AddFile("HomeDomain", "Library/SMS/sms.db", "x");
        ASSERT_TRUE(b.Write());
        // The file has to go first, because a folder cannot be created under a name that is in
        // use.
        fs::remove(b.folder() + name);
        fs::create_directory(b.folder() + name);

        BackupList list(zvib::ListBackupsUnder(root.path()));
        SCOPED_TRACE(name);
        ASSERT_NE(list, nullptr);
        const std::string file = name;
        // Compares two truth values: the device name is missing exactly when Info.plist is the
        // folder, and present in the other two rounds.
        EXPECT_EQ(list->deviceName == nullptr, file == "Info.plist");
        // Only the manifest decides the record count. A folder in place of either property list
        // leaves the one record in place.
        EXPECT_EQ(list->manifest->recordCount(), file == "Manifest.mbdb" ? 0u : 1u);
    }
}

TEST_F(Discovery, NonAsciiFolderNamesWorkForEveryLaterFileOpen)
{
    // UTF-8 with characters of two and three bytes: a u with two dots, a curved apostrophe and a
    // Chinese character. The bytes must pass unchanged through listing, manifest loading and
    // SQLite.
    const std::string name = "J\xC3\xBCrgen\xE2\x80\x99s iPhone \xE7\x9A\x84";
    Backup(name);
    WriteAll();

    BackupList list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(list->folder), root() + name + "/");
    EXPECT_EQ(list->manifest->records().size(), 2u);
    const std::string db = zvib::LocateStoredFile(*list->manifest, "Library/SMS/sms.db");
    sqlite3 *handle = nullptr;
    // SQLite takes the file name as UTF-8. Read-only mode without the create flag makes a wrong
    // path fail here, where a creating open would leave a new, empty database behind.
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT text FROM message", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "hello");
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // open statements.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
}

TEST_F(Discovery, LinksToBackupFoldersAreFollowedAndNothingElseIsSpecial)
{
    // The real backup lies outside the listed root, so it can only be found through the link.
    TempFolder elsewhere;
    sample::BackupBuilder real(elsewhere.path() + "real");
    ASSERT_TRUE(real.Write());
    WriteBytes(elsewhere.path() + "plain-file", "x");
    fs::create_directory_symlink(elsewhere.path() + "real", root() + "linked");
    fs::create_symlink(elsewhere.path() + "plain-file", root() + "link-to-file");
    fs::create_symlink(elsewhere.path() + "gone", root() + "dangling");

    BackupList list = List();
    const auto e = Entries(list);
    // The link to a plain file and the link to nothing are passed over, and neither one stops the
    // listing.
    ASSERT_EQ(e.size(), 1u);
    // The entry keeps the path through the link and not the target's, so it lies under the root
    // that was listed.
    EXPECT_EQ(Text(e[0]->folder), root() + "linked/");
    EXPECT_EQ(Text(e[0]->deviceName), "Sample iPhone");
}

TEST_F(Discovery, UnreadableFoldersAreSkipped)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not keep root out of a folder";
    Backup("open");
    Backup("shut");
    WriteAll();
    fs::permissions(root() + "shut", fs::perms::none);
    BackupList list = List();
    const auto e = Entries(list);
    // Permissions come back before the first assertion that can leave the test. Otherwise a
    // failure would leave a folder that the temporary folder's cleanup cannot enter.
    fs::permissions(root() + "shut", fs::perms::owner_all);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(Text(e[0]->folder), root() + "open/");
}

TEST_F(Discovery, NewerManifestFoldersAreListedAndTheBinaryManifestWins)
{
    Backup("both");
    WriteAll();
    // A second folder with a manifest database in place of the binary one.
    fs::create_directory(root() + "newer");
    fs::copy_file(root() + "both/Info.plist", root() + "newer/Info.plist");
    fs::copy_file(root() + "both/Manifest.plist", root() + "newer/Manifest.plist");
    // The file is empty on purpose: the name alone makes the folder qualify in place of
    // Manifest.mbdb.
    WriteBytes(root() + "newer/Manifest.db", "");
    WriteBytes(root() + "both/Manifest.db", "");

    BackupList list = List();
    const auto e = Entries(list);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(Text(e[0]->folder), root() + "both/");
    // With both manifests present the layout is flat and the two records come from the binary
    // file. The empty database would have given none.
    EXPECT_EQ(e[0]->manifest->storeLayout(), zvib::Mbdb::StoreLayout::Flat);
    EXPECT_EQ(e[0]->manifest->records().size(), 2u);
    EXPECT_EQ(Text(e[1]->folder), root() + "newer/");
    // Layout and folder are set although the empty database holds no records, so stored paths can
    // be built for such an entry too.
    EXPECT_EQ(e[1]->manifest->storeLayout(), zvib::Mbdb::StoreLayout::Nested);
    EXPECT_EQ(e[1]->manifest->backupFolder(), root() + "newer/");
}

TEST_F(Discovery, NoRootOrAnEmptyRootGivesNull)
{
    EXPECT_EQ(zvib::ListBackupsUnder(root() + "missing/"), nullptr);
    EXPECT_EQ(zvib::ListBackupsUnder(root()), nullptr);
    EXPECT_EQ(zvib::ListBackupsUnder(""), nullptr);
    WriteBytes(root() + "file", "x");
    // A root that is a plain file gives the same null as one that does not exist. There is no
    // separate error result.
    EXPECT_EQ(zvib::ListBackupsUnder(root() + "file/"), nullptr);
    // unique_ptr skips its deleter for a null pointer, so the other tests never make this call. It
    // must do nothing.
    zvib::FreeBackupList(nullptr);
}

TEST_F(Discovery, EachCallBuildsAnIndependentList)
{
    Backup("one");
    WriteAll();
    BackupList first = List();
    BackupList second = List();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    // The manifests must differ too. If two entries shared one, releasing the first list would
    // leave the second with a dangling pointer.
    EXPECT_NE(first->manifest, second->manifest);
    first.reset();
    // The second list survives the first one's release, manifest included.
    EXPECT_EQ(Text(second->deviceName), "Phone one");
    EXPECT_EQ(second->manifest->databaseFiles(zvib::SmsDb).size(), 1u);
}

TEST_F(Discovery, AChosenFolderIsOneBackupOrAFolderOfBackups)
{
    Backup("a");
    Backup("b");
    Backup("c-lacks-info");
    WriteAll();
    fs::remove(root() + "c-lacks-info/Info.plist");
    fs::create_directories(root() + "empty");
    WriteBytes(root() + "file", "not a folder");

    const struct {
        // A folder that is itself a backup gives a list of one, and other folders are searched for
        // backups directly inside them. One or more closing separators make no difference, since
        // "a" and "a//" both come back as "a/".
        std::string chosen;
        std::vector<std::string> folders;
    } cases[] = {
        {root(), {root() + "a/", root() + "b/"}},
        {root() + "a", {root() + "a/"}},  // the backup itself
        {root() + "a//", {root() + "a/"}},
        {root() + "c-lacks-info", {}},  // neither a backup nor a folder of them
        {root() + "empty", {}},
        {root() + "file", {}},
        {root() + "missing", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        BackupList list(zvib::ListBackupsIn(c.chosen.c_str()));
        std::vector<std::string> folders;
        for (const BackupEntry *e : Entries(list))
            folders.push_back(Text(e->folder));
        // Comparing whole vectors checks the order as well as the contents, and a null list
        // compares equal to no folders.
        EXPECT_EQ(folders, c.folders) << c.chosen;
    }
    EXPECT_EQ(zvib::ListBackupsIn(nullptr), nullptr);
}

TEST(BackupRoot, TheRootFolderIsCopiedOnlyWhenItFits)
{
    // The value shrinks to "/backups/", which is 9 characters, so a buffer needs at least 10 bytes
    // with the closing zero.
    ScopedEnv env("RESTAVIO_BACKUP_ROOT", "/backups//");
    char buffer[16];
    // Filled with a known letter so that the first call can be seen to leave the buffer alone when
    // the text does not fit.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(zvib::BackupRootFolder(buffer, 9), 9);  // no room for the closing zero
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(zvib::BackupRootFolder(buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "/backups/");
    // The length comes back whether or not anything was copied. A caller can ask with a null
    // buffer first, allocate one byte more than the answer and call again.
    EXPECT_EQ(zvib::BackupRootFolder(nullptr, 0), 9);
}

TEST_F(Discovery, KindNumbersOutsideTheTableGiveNull)
{
    Backup("one");
    WriteAll();
    BackupList list = List();
    ASSERT_NE(list, nullptr);
    // Values on both sides of the table. The negative ones catch a check that compares only with
    // the upper end, after which the table would be read in front of its start.
    for (int32_t kind : {-1, 11, 1000, INT32_MIN})
        EXPECT_EQ(zvib::ExtractKind(list.get(), kind), nullptr) << kind;
    EXPECT_EQ(zvib::ExtractKind(nullptr, 0), nullptr);
}

TEST(BackupRoot, TheVariableWinsAndEndsInOneSeparator)
{
    // Missing separators are added and extra ones dropped until one is left. A root of "/" has to
    // stay as it is: stripping separators without adding one back would turn it into an empty
    // path.
    struct Case {
        const char *value;
        const char *root;
    };
    for (const Case &c :
         {Case{"/srv/backups", "/srv/backups/"}, Case{"/srv/backups/", "/srv/backups/"},
          Case{"/srv/backups//", "/srv/backups/"}, Case{"/", "/"}, Case{"/srv/J\xC3\xBCrgen", "/srv/J\xC3\xBCrgen/"}}) {
        ScopedEnv env("RESTAVIO_BACKUP_ROOT", c.value);
        EXPECT_EQ(zvib::BackupRoot(), c.root) << c.value;
    }
}

TEST(BackupRoot, WithoutTheVariableTheDataHomeIsUsed)
{
    const char *suffix = "/Apple Computer/MobileSync/Backup/";
    {
        // A variable that is set but empty counts as not set, so the search moves on to the data
        // home.
        ScopedEnv root("RESTAVIO_BACKUP_ROOT", "");
        // The closing separator has to be dropped, because the suffix begins with one of its own.
        ScopedEnv data("XDG_DATA_HOME", "/data/home/");
        EXPECT_EQ(zvib::BackupRoot(), std::string("/data/home") + suffix);
    }
    {
        ScopedEnv root("RESTAVIO_BACKUP_ROOT", nullptr);
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        // Reached only when neither of the other two variables is set. ~/.local/share is the
        // default that the XDG base directory rules give for the data home.
        ScopedEnv home("HOME", "/home/ann");
        EXPECT_EQ(zvib::BackupRoot(), std::string("/home/ann/.local/share") + suffix);
    }
}

TEST(BackupRoot, ListBackupsReadsTheVariable)
{
    TempFolder tmp;
    sample::BackupBuilder b(tmp.path() + "dev");
    ASSERT_TRUE(b.Write());
    std::string root = tmp.path();
    // TempFolder's path ends in a separator. Dropping it shows that ListBackups takes the value as
    // a user would type it and still returns folders with single separators.
    root.pop_back();  // without the trailing separator
    ScopedEnv env("RESTAVIO_BACKUP_ROOT", root.c_str());
    BackupList list(zvib::ListBackups());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(list->folder), tmp.path() + "dev/");

    // Stacked on the first guard. The variable is read on every call, so the new value takes
    // effect at once.
    ScopedEnv missing("RESTAVIO_BACKUP_ROOT", (tmp.path() + "nothing-here").c_str());
    EXPECT_EQ(zvib::ListBackups(), nullptr);
}

}  // namespace
