// A whole backup of a current device from the sample builder: listed through
// the C interface beside an older backup, and every database it holds
// reached from Manifest.db through the readers of the current shapes.
#include "Locator.h"
#include "Mbdb.h"
#include "ZV_IB.h"
#include "modern/DeviceDatabase.h"
#include "modern/MessageDatabase.h"
#include "modern/ModernDatabases.h"

#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "ModernContent.h"
#include "ModernTestSupport.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using modern_test::TempFolder;

namespace {

// One modern, one older and one encrypted modern backup under a private root,
// built once for all tests of this file.
class ModernBackup : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Writing three whole backups for each test
    // would be repeated work, and the tests only read them.
    static void SetUpTestSuite()
    {
        temp = new TempFolder();
        // The builder is kept for the whole suite because tests compare with its entries() and
        // folder().
        modern = new sample::BackupBuilder(temp->path() + "2-modern/");
        modern->facts.deviceName = std::string("Current iPhone");
        sample::AddModernDemoContent(*modern);
        ASSERT_TRUE(modern->Write());

        // This builder and the next are local: after Write() only their folders on disk are
        // needed.
        sample::BackupBuilder older(temp->path() + "1-older/");
        sample::AddDemoContent(older);
        ASSERT_TRUE(older.Write());

        sample::BackupBuilder locked(temp->path() + "3-locked/");
        // Same contents as the modern backup, so a difference in what can be extracted comes from
        // the encryption flag.
        locked.facts.isEncrypted = true;
        sample::AddModernDemoContent(locked);
        ASSERT_TRUE(locked.Write());
    }
    static void TearDownTestSuite()
    {
        // The builder goes before the folder it was built in, the reverse of the order of
        // creation.
        delete modern;
        delete temp;
    }

    // Each test loads its own manifest object from the shared folder, so nothing a test does to it
    // reaches the next one.
    void SetUp() override { ASSERT_TRUE(manifest.LoadManifestDb(modern->folder())); }

    static TempFolder *temp;
    static sample::BackupBuilder *modern;
    zvib::Mbdb manifest;
    // The expected numbers for the demo content; the tests compare with these instead of repeating
    // literals, so content and counts have to change together.
    const sample::ModernDemoCounts counts;
};

TempFolder *ModernBackup::temp = nullptr;
sample::BackupBuilder *ModernBackup::modern = nullptr;

// For databases that must exist exactly once. It uses EXPECT because gtest's ASSERT cannot be used
// in a function that returns a value. With no file it returns an empty database; with several it
// records the failure and opens the first.
zvib::DeviceDatabase OpenOnly(const zvib::Mbdb &manifest, const std::vector<zvib::StoredFile> &files)
{
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? zvib::DeviceDatabase() : zvib::OpenStoredDatabase(manifest, files[0]);
}

// Each block goes the full way from manifest to stored file to opened database to rows. The blocks
// are separate scopes, so one database is closed before the next is opened.
TEST_F(ModernBackup, EveryDatabaseIsReachedFromTheManifest)
{
    EXPECT_EQ(manifest.records().size(), modern->entries().size());

    {
        auto db = OpenOnly(manifest, zvib::DatabaseFiles(&manifest, zvib::SmsDb));
        const auto rows = zvib::ReadMessageRows(db.get());
        EXPECT_EQ(static_cast<int>(rows.size()), counts.messages);
        // Counts the two texts that exist only in the message body column; each comparison adds 0
        // or 1.
        int fromBody = 0;
        for (const auto &r : rows) {
            EXPECT_FALSE(r.text.empty());
            // The window is ten days, 864000 seconds, from 717811200. A date left in nanoseconds
            // would be far above its upper end.
            EXPECT_GT(r.appleSeconds, 717811200);
            EXPECT_LT(r.appleSeconds, 717811200 + 86400 * 10);
            fromBody += r.text == "Great, I'll bring the frisbee" || r.text == "Thanks, they look amazing";
        }
        EXPECT_EQ(fromBody, counts.messagesOnlyInBody);
    }
    {
        // Current call log and the older one, each call once.
        zvib::CallDeduplicator seen;
        // One deduplicator serves both logs, so the order of reading does not change the total,
        // only which copy of a shared call is counted.
        int calls = 0;
        auto store = OpenOnly(manifest, zvib::StoredFilesForPath(manifest, zvib::kCallHistoryStorePath));
        // This log counts seconds from 2001 and the older one from 1970. Adding 978307200 brings
        // both to Unix time; without it no call would match its copy.
        for (const auto &c : zvib::ReadCallRecords(store.get()))
            calls += seen.AddIfNew(c.address, c.appleSeconds + 978307200);
        auto older = OpenOnly(manifest, zvib::DatabaseFiles(&manifest, zvib::CallHistoryDb));
        sqlite3_stmt *raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(older.get(), "select address, date from call", -1, &raw, nullptr), SQLITE_OK);
        // Declared after `older`, so it is destroyed first and the statement ends before its
        // database closes.
        zvib::SqliteStatement st(raw);
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            calls += seen.AddIfNew(zvib::ColumnText(st.get(), 0), sqlite3_column_int64(st.get(), 1));
        EXPECT_EQ(calls, counts.calls);
    }
    {
        auto db = OpenOnly(manifest, zvib::DatabaseFiles(&manifest, zvib::AddressBookDb));
        // The contact count below only means something if the write-ahead log was applied, so this
        // is checked first.
        ASSERT_TRUE(db.usedLog());
        sqlite3_stmt *raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), "select count(*) from ABPerson", -1, &raw, nullptr), SQLITE_OK);
        zvib::SqliteStatement st(raw);
        ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st.get(), 0), counts.contacts);
    }
    {
        auto db = OpenOnly(manifest, zvib::StoredFilesForPath(manifest, zvib::kNoteStorePath, zvib::kNoteStoreDomain));
        const auto notes = zvib::ReadNoteStore(db.get());
        // The lines below use notes[1] and notes[3], so the demo content has to keep at least four
        // notes in this order.
        ASSERT_EQ(static_cast<int>(notes.size()), counts.notes);
        // Markup characters are escaped and each newline becomes "<br>" plus a newline, so an
        // empty line gives two breaks in a row. The three escaped bytes are the UTF-8 form of an
        // arrow.
        EXPECT_EQ(
            notes[1].bodyHtml,
            "Trip &lt;Lisbon&gt; &amp; Porto<br>\n<br>\nFlights: 7:40 \xE2\x86\x92 9:55<br>\n&quot;window seat&quot;");
        // A locked note is still listed, but with an empty body.
        EXPECT_TRUE(notes[3].locked);
        EXPECT_EQ(notes[3].bodyHtml, "");
    }
    {
        // Summed over all stores, since the reminders need not be in a single file.
        int reminders = 0;
        for (const zvib::StoredFile &store : zvib::ReminderStoreFiles(manifest)) {
            auto db = zvib::OpenStoredDatabase(manifest, store);
            reminders += static_cast<int>(zvib::ReadReminderStore(db.get()).size());
        }
        EXPECT_EQ(reminders, counts.reminders);
    }
    {
        auto db = OpenOnly(manifest, zvib::StoredFilesForPath(manifest, zvib::kCloudRecordingsPath));
        const auto memos = zvib::ReadCloudRecordings(db.get());
        ASSERT_EQ(static_cast<int>(memos.size()), counts.recordings);
        for (const auto &m : memos) {
            // A memo row is only useful if its file name leads back to an audio file in the same
            // manifest.
            const std::string audio = zvib::LocateStoredFile(manifest, zvib::kRecordingsFolder + m.fileName);
            EXPECT_FALSE(audio.empty()) << m.fileName;
            EXPECT_GT(modern_test::ReadBytes(audio).size(), 0u) << m.fileName;
        }
    }
    {
        auto db = OpenOnly(manifest, zvib::StoredFilesForPath(manifest, zvib::kSafariHistoryDbPath));
        EXPECT_EQ(static_cast<int>(zvib::ReadSafariHistoryDb(db.get()).size()), counts.historyItems);
    }
    {
        auto db = OpenOnly(manifest, zvib::DatabaseFiles(&manifest, zvib::PhotosDb));
        int cameraRoll = 0, other = 0;
        for (const auto &a : zvib::ReadPhotoAssets(db.get())) {
            // The table stores folders relative to Media, so "DCIM/100APPLE" and "IMG_0001.HEIC"
            // become "Media/DCIM/100APPLE/IMG_0001.HEIC".
            const std::string path = zvib::LocateStoredFile(manifest, "Media/" + a.directory + "/" + a.fileName);
            ASSERT_FALSE(path.empty()) << a.fileName;
            const std::string bytes = modern_test::ReadBytes(path);
            if (a.fileName.find(".HEIC") != std::string::npos) {
                // A HEIC file starts with a four-byte box length; the box type "ftyp" and the
                // brand "heic" follow, which are bytes 4 to 11.
                EXPECT_EQ(bytes.substr(4, 8), std::string("ftypheic", 8)) << "a real HEIC file: " << a.fileName;
            }
            (a.directory.find("DCIM") != std::string::npos ? cameraRoll : other) += 1;
        }
        // Assets are split by whether their folder contains "DCIM"; both totals are checked so
        // that none lands on the wrong side.
        EXPECT_EQ(cameraRoll, counts.cameraRoll);
        EXPECT_EQ(other, counts.otherPhotos);
    }
}

TEST_F(ModernBackup, ListedThroughTheLibraryBesideAnOlderBackup)
{
    const std::string root = temp->path();
    // Points the listing at the private root. It is unset right after ListBackups, and the
    // extraction below works from the entries alone.
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);
    DataRecoveryService *service = CreateDataRecoveryService();
    ASSERT_NE(service, nullptr);
    BackupEntry *list = service->ListBackups();
    unsetenv("RESTAVIO_BACKUP_ROOT");

    // Keyed by folder, so the test does not depend on the order of the linked list.
    std::map<std::string, BackupEntry *> byFolder;
    for (BackupEntry *e = list; e; e = e->next)
        byFolder[e->folder] = e;
    ASSERT_EQ(byFolder.size(), 3u);
    BackupEntry *current = byFolder[root + "2-modern/"];
    BackupEntry *older = byFolder[root + "1-older/"];
    BackupEntry *locked = byFolder[root + "3-locked/"];
    // operator[] adds a null pointer for a folder that was not listed, and this check catches it
    // before the pointers are used.
    ASSERT_TRUE(current && older && locked);
    EXPECT_STREQ(current->deviceName, "Current iPhone");
    EXPECT_EQ(current->isEncrypted, 0);
    EXPECT_EQ(locked->isEncrypted, 1);

    // Walks the kinds as numbers, so they have to stay consecutive from KindCallHistory to
    // KindPhotos.
    for (int32_t kind = KindCallHistory; kind <= KindPhotos; ++kind) {
        SCOPED_TRACE(kind);
        // The older backup gives every category; the encrypted one nothing.
        RecordList items = service->ExtractKind(older, kind);
        ASSERT_NE(items, nullptr);
        EXPECT_GT(plist_array_get_size(items), 0u);
        // The caller owns each returned list and frees it before `items` is used again.
        plist_free(items);

        items = service->ExtractKind(locked, kind);
        // Null and an empty array both count as nothing, so code that calls this must handle
        // either.
        EXPECT_TRUE(items == nullptr || plist_array_get_size(items) == 0);
        if (items)
            plist_free(items);

        // Every category of the current backup can be asked for safely.
        items = service->ExtractKind(current, kind);
        // No count is expected here; the step passes when the call returns and its result can be
        // freed.
        if (items)
            plist_free(items);
    }

    // The address book kept its shape: its rows, log included, come through.
    RecordList contacts = service->ExtractKind(current, KindContacts);
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(static_cast<int>(plist_array_get_size(contacts)), counts.contacts);
    plist_free(contacts);

    // `current`, `older` and `locked` point into this list, so it is freed after their last use,
    // and before the service that frees it.
    service->FreeBackupList(list);
    FreeiDeviceBackupService(service);
}

}  // namespace
