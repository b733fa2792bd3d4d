// The scan task through the real library on sample backups, the backup list,
// and the export task's dispatch and final event.
#include "TestSupport.h"

#include "ExportResult.h"

#include "BackupBuilder.h"
#include "DeviceContent.h"
#include "DeviceDatabases.h"
#include "ModernContent.h"
#include "Exporter.h"
#include "KindTable.h"
#include "MediaExport.h"
#include "RecordCollector.h"
#include "RecoveryService.h"
#include "Thumbnail.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Kinds in the order their events must arrive, which is not numeric order. The tests read it by
// arrival position for every i below CategoryCount(), so a new category needs an entry at its
// place in the scan or those loops read past the end. For example, the second event must carry
// kind 4, while position 9 happens to hold kind 9.
const int kScanOrder[] = {0, 4, 5, 6, 7, 1, 2, 3, 8, 9, 10, KindWhatsApp, KindVoicemail};

// Binds the library for a test, as the main frame does for the program, over
// a backup root of the test's own.
class BoundLibrary {
public:
    // env_ is built before this body runs, so the backup root variable is already set when the
    // service is created. It is also destroyed after the destructor's body, so it outlasts the
    // service.
    explicit BoundLibrary(const std::string &root) : env_("RESTAVIO_BACKUP_ROOT", root.c_str())
    {
        service_ = CreateDataRecoveryService();
        SetRecoveryService(service_);
    }
    // The order matters: the devices point at entries inside the backup lists, the lists can be
    // freed only through the service, and the global pointer is cleared before the service it
    // refers to goes away.
    ~BoundLibrary()
    {
        for (Device *d : devices)
            delete d;
        for (BackupEntry *list : lists_)
            service_->FreeBackupList(list);
        SetRecoveryService(nullptr);
        FreeiDeviceBackupService(service_);
    }
    // Call this once per object, since a second call would replace the pointers the destructor
    // deletes. LoadBackupList hands over devices rather than the list itself, so the first
    // device's entry stands for the head of the list and is kept for FreeBackupList. With no
    // devices there is nothing to keep.
    void Load()
    {
        devices = LoadBackupList();
        if (!devices.empty())
            lists_.push_back(devices.front()->entry);
    }
    // Item counts per kind from an independent list of the same root.
    std::vector<uint32_t> DirectCounts()
    {
        // This list is separate from the one behind the devices, so the counts do not depend on
        // the scan or on Load. It goes into lists_ to be freed with the others.
        BackupEntry *list = service_->ListBackups();
        lists_.push_back(list);
        std::vector<uint32_t> counts;
        for (int kind = 0; kind < CategoryCount(); ++kind) {
            // Reads the first backup of the list. The result is indexed by kind, not by arrival
            // order, and a kind without records counts as 0. The caller owns each record list,
            // hence the plist_free.
            plist_t records = list ? service_->ExtractKind(list, kind) : nullptr;
            counts.push_back(records ? plist_array_get_size(records) : 0);
            if (records)
                plist_free(records);
        }
        return counts;
    }
    // Lets a test call the library directly, for instance to unlock a backup or to clear one of
    // its function slots. It is the same object the scan uses, so such a change affects later
    // scans too.
    DataRecoveryService *service() const { return service_; }
    // Owned by this object and deleted in its destructor. Tests borrow the pointers and must not
    // keep them longer.
    std::vector<Device *> devices;

private:
    ScopedEnv env_;
    DataRecoveryService *service_;
    std::vector<BackupEntry *> lists_;
};

// Runs a scan of the device on a task thread and collects its events: one
// per category, with the problems just before the last one.
void Scan(Device *device, EventSink &sink)
{
    // Allocated with new and not deleted here, because the started task takes it over. The device
    // and the sink are borrowed and must stay alive until the last event is in, which the wait
    // below ensures.
    auto *record = new TaskRecord;
    record->device = device;
    record->sink = &sink;
    // The ASSERT macros return from this helper alone, not from the test that called it. A test
    // that indexes the events afterwards still runs on after a failure here, unless it checks for
    // itself.
    ASSERT_TRUE(StartScanTask(record));
    const size_t kinds = size_t(CategoryCount());
    ASSERT_TRUE(sink.PumpUntil([&] { return sink.events.size() >= kinds + 1; }));
    // The wait ends once there are enough events; this also rejects a surplus one that arrived in
    // the same round.
    ASSERT_EQ(sink.events.size(), kinds + 1);
    EXPECT_EQ(sink.events[kinds - 1].id, TASK_SCAN_PROBLEMS);
    // The problems name the device they belong to, so a receiver can tell whose scan they
    // describe.
    EXPECT_EQ(static_cast<ScanProblems *>(sink.events[kinds - 1].payload)->device, device);
    // Left in the list for the sink to free, out of the kinds' way.
    std::rotate(sink.events.begin() + long(kinds) - 1, sink.events.begin() + long(kinds), sink.events.end());
}

// Valid only after Scan has succeeded, since it relies on the problems having been moved to the
// end. The reference points into the event's payload, so it lasts no longer than the sink.
const ScanProblems &ProblemsOf(const EventSink &sink)
{
    return *static_cast<const ScanProblems *>(sink.events.back().payload);
}

}  // namespace

TEST(ScanTask, FullScanSendsEveryKindInOrderWithItsItems)
{
    TempFolder root;
    sample::BackupBuilder builder(root / "00008030-sample");
    sample::AddDemoContent(builder);
    ASSERT_TRUE(builder.Write());

    BoundLibrary lib(root.dir());
    // Taken before Load and from its own list, so the scan is compared with a second reading of
    // the same backup rather than with itself.
    const std::vector<uint32_t> expected = lib.DirectCounts();
    lib.Load();
    ASSERT_EQ(lib.devices.size(), 1u);
    Device *device = lib.devices[0];
    EXPECT_EQ(device->name, "Sample iPhone");
    EXPECT_EQ(device->serialNumber, "C39SAMPLE0001");
    EXPECT_EQ(device->encrypted, 0);
    EXPECT_EQ(device->backupDate.length(), 19u);  // "YYYY-MM-DD hh:mm:ss"

    EventSink sink;
    Scan(device, sink);
    for (size_t i = 0; i < size_t(CategoryCount()); ++i) {
        const Received &e = sink.events[i];
        EXPECT_EQ(e.id, kScanOrder[i]);
        ASSERT_TRUE(e.skThreadEvent);
        ASSERT_NE(e.payload, nullptr);
        const auto *list = static_cast<ItemList *>(e.payload);
        // Looked up by the event's kind, not by i: events come in scan order while the counts are
        // in kind order. At i = 1 the event has kind 4, so expected[4] is the right count.
        EXPECT_EQ(list->size(), expected[size_t(e.id)]) << "kind " << e.id;
    }
    for (int kind = 0; kind < CategoryCount(); ++kind)
        EXPECT_EQ(ProblemsOf(sink).kinds[size_t(kind)], ReadComplete) << "kind " << kind;
    EXPECT_EQ(ProblemsOf(sink).backup, ReadComplete);
    // Demo content has items in every category.
    for (int kind = 0; kind < CategoryCount(); ++kind)
        EXPECT_GT(expected[size_t(kind)], 0u) << "kind " << kind;

    // The items carry the library's texts.
    const auto *calls = static_cast<ItemList *>(sink.events[0].payload);
    // The count check above does not stop the test when it fails, so an empty list must be kept
    // away from front().
    if (!calls->empty()) {
        EXPECT_FALSE(static_cast<CallHistory *>(calls->front())->date.empty());
    }
    // Position 9 is kind 9 in kScanOrder. The cast to Photo holds only while that stays true, so
    // changing the scan order means changing this index.
    const auto *photos = static_cast<ItemList *>(sink.events[9].payload);
    for (ZvBase *item : *photos) {
        const auto *photo = static_cast<Photo *>(item);
        EXPECT_FALSE(photo->fileName.empty());
        EXPECT_TRUE(photo->sizeText.EndsWith("B"));
        // The scan delivers its photos with their thumbnails still to be made.
        EXPECT_TRUE(photo->thumbnail.IsWaiting());
    }
}

// A backup folder whose name is not UTF-8 (Latin-1 "Gerät", as a copy from
// another system may be called): the items keep the stored files' exact
// bytes, so every media file exports and every picture makes a thumbnail.
TEST(ScanTask, MediaOfAFolderWithALatin1NameExportAndThumbnail)
{
    using Format = sample::BackupBuilder::ManifestFormat;
    for (const Format format : {Format::Mbdb, Format::Db}) {
        SCOPED_TRACE(format == Format::Mbdb ? "Manifest.mbdb" : "Manifest.db");
        TempFolder root, out;
        // The byte E4 opens a three-byte sequence in UTF-8, but a plain t follows, so the name
        // cannot be decoded as UTF-8. The escape ends before the t because t is not a hexadecimal
        // digit.
        sample::BackupBuilder builder(root / "Ger\xE4t-backup");
        builder.format = format;
        if (format == Format::Mbdb)
            sample::AddDemoContent(builder);
        else
            sample::AddModernDemoContent(builder);
        ASSERT_TRUE(builder.Write());
        BoundLibrary lib(root.dir());
        lib.Load();
        ASSERT_EQ(lib.devices.size(), 1u);
        EventSink sink;
        Scan(lib.devices[0], sink);
        // Repeats the check made in Scan because a failure there would not end this test, and the
        // loop below relies on the complete set of events.
        ASSERT_EQ(sink.events.size(), size_t(CategoryCount()) + 1);  // every kind and the problems

        int media = 0, pictures = 0;
        for (const Received &e : sink.events) {
            // Filters before the cast below. The problems event is in the list as well, and its
            // payload is not an ItemList.
            if (e.id != KindMessageAttachments && e.id != KindVoiceMemos && e.id != KindCameraRoll && e.id != KindPhotos)
                continue;
            auto *items = static_cast<ItemList *>(e.payload);
            ExportRequest request;
            request.entry = lib.devices[0]->entry;
            request.kind = e.id;
            request.folder = out.dir();
            request.items = items;
            // The selection holds positions within items, so this selects the whole list.
            for (size_t i = 0; i < items->size(); ++i)
                request.selected.push_back(int32_t(i));
            ExportResult result;
            ExportMediaFiles(request, result);
            EXPECT_EQ(result.written, int(items->size())) << "kind " << e.id;
            EXPECT_EQ(result.failed, 0) << "kind " << e.id;
            media += int(items->size());
            // Voice memos are exported like the rest, but their items are not Photo objects, so
            // they must leave the loop before the cast below.
            if (e.id == KindVoiceMemos)
                continue;
            for (ZvBase *item : *items) {
                const auto *photo = static_cast<Photo *>(item);
                // storedPath must hold the raw bytes, since that is what opens the file. The path
                // for display has already lost them: the bad byte became U+FFFD there, and that
                // cannot be turned back.
                EXPECT_NE(photo->storedPath.find("Ger\xE4t-backup/"), std::string::npos);
                EXPECT_TRUE(photo->path.Find(wxUniChar(0xFFFD)) != wxNOT_FOUND);  // shown repaired
                const wxString name = photo->fileName.Lower();
                // Other media in these lists, such as videos, count towards the export but are not
                // asked for a thumbnail.
                if (name.EndsWith(".jpg") || name.EndsWith(".jpeg") || name.EndsWith(".png")) {
                    EXPECT_TRUE(MakeThumbnailImage(request.entry, photo->storedPath).IsOk()) << photo->fileName;
                    pictures += 1;
                }
            }
        }
        // Without these two checks the test would also pass if the scan had found no media at all.
        EXPECT_GT(media, 0);
        EXPECT_GT(pictures, 0);
    }
}

// Long conversations come from the library in pieces: the scan joins each
// into one item, equal to the item of the whole list, in the same place;
// the same ids in a second database stay apart. A library without the
// pieces slot gives the same items from the whole list.
TEST(ScanTask, ConversationsReadInPiecesBecomeWholeItems)
{
    TempFolder root;
    sample::BackupBuilder builder(root / "0123456789abcdef0123456789abcdef01234567");
    sample::AddConversationsInTwoDatabases(builder, 10000);
    ASSERT_TRUE(builder.Write());
    BoundLibrary lib(root.dir());
    lib.Load();
    ASSERT_EQ(lib.devices.size(), 1u);
    Device *device = lib.devices[0];
    // The reference is read in one call, without pieces, and turned into items by the function
    // named here. The items do not need the records afterwards, so the plist is freed at once,
    // while the unique_ptr releases the items through DeleteItemList.
    plist_t whole = lib.service()->ExtractKind(device->entry, KindMessages);
    std::unique_ptr<ItemList, void (*)(ItemList *)> expected(ItemsFromRecordList(whole, KindMessages), DeleteItemList);
    plist_free(whole);
    ASSERT_EQ(expected->size(), 6u);

    // The order of the two rounds matters: the second clears the slot in the shared service and
    // nothing sets it again, so the round in pieces has to come first.
    for (const bool inPieces : {true, false}) {
        SCOPED_TRACE(inPieces ? "in pieces" : "whole");
        if (!inPieces)
            lib.service()->ExtractKindInPieces = nullptr;
        EventSink sink;
        Scan(device, sink);
        // Turns the kind into its arrival position. If the kind were missing from kScanOrder, this
        // would point one past the categories, and the id check below would fail.
        const size_t at = size_t(std::find(std::begin(kScanOrder), std::end(kScanOrder), KindMessages) -
                                 std::begin(kScanOrder));
        ASSERT_EQ(sink.events[at].id, KindMessages);
        const auto *chats = static_cast<ItemList *>(sink.events[at].payload);
        ASSERT_EQ(chats->size(), expected->size());
        size_t messages = 0;
        for (size_t i = 0; i < chats->size(); ++i) {
            const auto *got = static_cast<const Sms *>((*chats)[i]);
            const auto *want = static_cast<const Sms *>((*expected)[i]);
            EXPECT_EQ(got->phone, want->phone) << "chat " << i;
            EXPECT_EQ(got->another, want->another) << "chat " << i;
            EXPECT_EQ(got->group, want->group) << "chat " << i;
            // Must stop the test on a difference, because the loop below uses one index for both
            // message lists.
            ASSERT_EQ(got->messages.size(), want->messages.size()) << "chat " << i;
            for (size_t m = 0; m < got->messages.size(); ++m) {
                const Message &a = got->messages[m], &b = want->messages[m];
                // An ASSERT, so the first differing message ends the test instead of reporting
                // thousands of them.
                ASSERT_TRUE(a.text() == b.text() && a.date() == b.date() && a.sender() == b.sender() &&
                            a.senderName() == b.senderName() && a.service() == b.service() && a.type == b.type)
                    << "chat " << i << " message " << m;
            }
            messages += got->messages.size();
        }
        // Counted over all six chats, so a message lost or read twice where two pieces meet would
        // show here, even if the reference list were wrong in the same way.
        EXPECT_EQ(messages, 10003u);
        EXPECT_EQ(static_cast<const Sms *>((*chats)[0])->messages.size(), 5000u);
        EXPECT_EQ(ProblemsOf(sink).kinds[KindMessages], ReadComplete);
    }
}

TEST(ScanTask, BackupWithoutDatabasesStillSendsEveryKindEmpty)
{
    TempFolder root;
    sample::BackupBuilder builder(root / "empty-device");
    // Gives the backup one file that belongs to no category, so it is listed as a device although
    // there is nothing to extract.
    builder.AddFile("HomeDomain", "Library/Preferences/unrelated.plist", "x");
    ASSERT_TRUE(builder.Write());
    BoundLibrary lib(root.dir());
    lib.Load();
    ASSERT_EQ(lib.devices.size(), 1u);

    EventSink sink;
    Scan(lib.devices[0], sink);
    for (size_t i = 0; i < size_t(CategoryCount()); ++i) {
        EXPECT_EQ(sink.events[i].id, kScanOrder[i]);
        // A kind without items must still send a list, an empty one, because receivers use the
        // payload without testing for null.
        ASSERT_NE(sink.events[i].payload, nullptr);
        EXPECT_TRUE(static_cast<ItemList *>(sink.events[i].payload)->empty());
    }
}

TEST(ScanTask, WithoutTheLibraryEveryKindIsEmpty)
{
    // No service is bound, so the scan cannot read anything. It must nevertheless send every
    // category and the problems, or Scan would wait in vain.
    SetRecoveryService(nullptr);
    EXPECT_TRUE(LoadBackupList().empty());
    // Declared before the sink, so it outlives the events that point to it.
    Device device;
    EventSink sink;
    Scan(&device, sink);
    for (size_t i = 0; i < size_t(CategoryCount()); ++i)
        EXPECT_TRUE(static_cast<ItemList *>(sink.events[i].payload)->empty());
}

// What the library could not read reaches the screen with the scan, named
// by category; the other categories stay complete.
TEST(ScanTask, ProblemsOfTheReadingsComeWithTheScan)
{
    TempFolder root;
    sample::BackupBuilder builder(root / "0123456789abcdef0123456789abcdef01234567");
    sample::AddDemoContent(builder);
    ASSERT_TRUE(builder.Write());
    // sms.db is a FIFO: the library must refuse it rather than block.
    const std::string name = sample::StoredNameOf(sample::kSmsDb.domain, sample::kSmsDb.path);
    std::string stored = builder.folder() + name;
    // A stored file lies either directly in the backup folder or in a subfolder named after the
    // first two characters of its name: a name starting with ab would be under ab/. Trying both
    // keeps the test independent of the layout the builder wrote.
    if (!Exists(stored))
        stored = builder.folder() + name.substr(0, 2) + "/" + name;
    ASSERT_TRUE(Exists(stored));
    // The file must go first, since mkfifo fails on a path that exists. The manifest was written
    // earlier and still lists the database, so the library will try to read it. Opening a FIFO for
    // reading normally waits until a writer appears.
    ASSERT_EQ(::unlink(stored.c_str()), 0);
    ASSERT_EQ(::mkfifo(stored.c_str(), 0600), 0);

    BoundLibrary lib(root.dir());
    lib.Load();
    ASSERT_EQ(lib.devices.size(), 1u);
    EventSink sink;
    Scan(lib.devices[0], sink);
    const ScanProblems &problems = ProblemsOf(sink);
    EXPECT_EQ(problems.kinds[KindMessages], ReadRefused);
    for (int kind : {KindCallHistory, KindContacts, KindNotes, KindCalendar, KindCameraRoll})
        EXPECT_EQ(problems.kinds[kind], ReadComplete) << "kind " << kind;
    // The field for the backup as a whole is separate from the categories, so one refused database
    // must not affect it.
    EXPECT_EQ(problems.backup, ReadComplete);
}

TEST(ScanTask, ProblemListIsReadDefensively)
{
    // Builds one problem record and appends it to the list. A null kind or problem leaves that key
    // out. The dictionary takes over the nodes it is given and the list takes over the dictionary,
    // so freeing the list frees everything.
    auto entry = [](plist_t list, plist_t kind, plist_t problem) {
        plist_t dict = plist_new_dict();
        if (kind)
            plist_dict_set_item(dict, ZV_KEY_PROBLEM_KIND, kind);
        if (problem)
            plist_dict_set_item(dict, ZV_KEY_PROBLEM_PROBLEM, problem);
        plist_array_append_item(list, dict);
    };
    plist_t list = plist_new_array();
    // Three reports for one category, with the gravest in the middle: the result must be
    // ReadRefused, so neither the first nor the last report may simply win.
    entry(list, plist_new_uint(KindNotes), plist_new_uint(ReadLogMissing));
    entry(list, plist_new_uint(KindNotes), plist_new_uint(ReadRefused));  // the gravest wins
    entry(list, plist_new_uint(KindNotes), plist_new_uint(ReadStopped));
    // This pseudo-kind stands for no category. Its problem ends up in the backup field, which is
    // checked as ReadStopped below.
    entry(list, plist_new_uint(KindReadProblems), plist_new_uint(ReadStopped));
    // Categories run from 0 to CategoryCount() - 1, so this is the first number out of range and
    // would index past the end of kinds if taken as it is.
    entry(list, plist_new_uint(uint64_t(CategoryCount())), plist_new_uint(ReadRefused));  // no such category
    entry(list, plist_new_string("2"), plist_new_uint(ReadRefused));                      // not a number
    entry(list, plist_new_uint(KindSafari), nullptr);                                     // no problem named
    entry(list, plist_new_uint(KindPhotos), plist_new_uint(ReadComplete));
    plist_array_append_item(list, plist_new_string("not a dictionary"));

    ScanProblems problems;
    FillScanProblems(list, problems);
    plist_free(list);
    for (int kind = 0; kind < CategoryCount(); ++kind)
        EXPECT_EQ(problems.kinds[size_t(kind)], kind == KindNotes ? ReadRefused : ReadComplete) << "kind " << kind;
    EXPECT_EQ(problems.backup, ReadStopped);

    // Neither a null list nor a node that is not an array may change anything, so the fields keep
    // the ReadComplete they start with.
    ScanProblems none;
    FillScanProblems(nullptr, none);
    plist_t notList = plist_new_dict();
    FillScanProblems(notList, none);
    plist_free(notList);
    EXPECT_EQ(none.backup, ReadComplete);
}

TEST(LoadBackupList, OneDevicePerBackupWithMissingFactsEmpty)
{
    TempFolder root;
    sample::BackupBuilder plain(root / "a-device");
    ASSERT_TRUE(plain.Write());
    sample::BackupBuilder locked(root / "b-device");
    locked.facts.isEncrypted = true;
    // Without a name in the backup's facts the device must still be listed, with an empty name.
    locked.facts.deviceName.reset();
    ASSERT_TRUE(locked.Write());

    BoundLibrary lib(root.dir());
    lib.Load();
    ASSERT_EQ(lib.devices.size(), 2u);
    int encrypted = 0;
    for (Device *d : lib.devices) {
        EXPECT_NE(d->entry, nullptr);
        // The vector has a slot per category from the start, each null until a scan fills it. The
        // size check is an ASSERT because the loop below indexes it.
        ASSERT_EQ(d->kindItems.size(), size_t(CategoryCount()));
        for (int i = 0; i < CategoryCount(); ++i) {
            EXPECT_EQ(d->kindItems[i], nullptr);
            EXPECT_EQ(d->kindGrids[i], nullptr);
        }
        // Tells the two backups apart by their flag, so the test does not depend on the order in
        // which they are listed. The count after the loop shows that exactly one was encrypted.
        if (d->encrypted) {
            ++encrypted;
            EXPECT_TRUE(d->name.empty());
        } else {
            EXPECT_EQ(d->name, "Sample iPhone");
        }
    }
    EXPECT_EQ(encrypted, 1);
}

TEST(ExportTask, EndsWithItsResultWhateverTheKind)
{
    TempFolder out;
    // Two numbers past the last category, a negative one and a valid one. The cast gives the
    // braced list a single element type, which the loop needs.
    for (int kind : {CategoryCount(), CategoryCount() + 1, -1, int(KindCameraRoll)}) {
        // A new sink for each round, so the count of one event below covers this export alone.
        EventSink sink;
        // Handed over to the task, so it is not deleted here. The sink is borrowed, and the wait
        // below keeps it alive until the final event.
        auto *request = new ExportRequest;
        request->sink = &sink;
        request->kind = kind;
        request->folder = out.dir();
        request->selected = {0};  // no items at all: nothing to take
        ASSERT_TRUE(StartExportTask(request));
        ASSERT_TRUE(sink.PumpUntil([&] { return sink.Has(TASK_EXPORT_DONE); }));
        ASSERT_EQ(sink.events.size(), 1u);
        ASSERT_TRUE(sink.events[0].skThreadEvent);
        const auto *result = static_cast<const ExportResult *>(sink.events[0].payload);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Total(), 0);  // nothing there, so nothing counted
    }
    // A request that has nothing to write must not leave an empty folder behind either.
    EXPECT_TRUE(std::filesystem::is_empty(out.dir()));
}

TEST(BatchRange, ParsesFirstAndLast)
{
    int first = -1, last = -1;
    EXPECT_TRUE(ParseBatchRange("20:39", &first, &last));
    EXPECT_EQ(first, 20);
    EXPECT_EQ(last, 39);
    // Both numbers and the colon are required: a single number is refused, and so are letters on
    // either side of a colon.
    EXPECT_FALSE(ParseBatchRange("20", &first, &last));
    EXPECT_FALSE(ParseBatchRange("a:b", &first, &last));
}

// An encrypted backup unlocked with its password: pictures are exported and
// made into thumbnails from their plaintext, which the library hands over
// without a copy on disk; the stored files themselves are ciphertext.
TEST(ScanTask, UnlockedBackupPicturesExportAndThumbnailAsPlaintext)
{
    TempFolder root, out;
    sample::BackupBuilder builder(root.path() + "locked");
    builder.encryption.emplace();
    builder.encryption->password = "pictures";
    sample::AddDemoContent(builder);
    ASSERT_TRUE(builder.Write());
    BoundLibrary library(root.path());
    library.Load();
    ASSERT_EQ(library.devices.size(), 1u);
    BackupEntry *entry = library.devices[0]->entry;
    // Must come before the extraction, because the databases are encrypted as well as the
    // pictures.
    ASSERT_EQ(library.service()->UnlockBackup(entry, "pictures"), 1);

    plist_t records = library.service()->ExtractKind(entry, KindCameraRoll);
    ASSERT_TRUE(records && plist_array_get_size(records) > 0);
    ExportRequest request;
    request.entry = entry;
    request.kind = KindCameraRoll;
    request.folder = out.dir();
    // Belongs to the test, which fills it by hand because no scan runs here. DeleteItemList at the
    // end frees the list and its photos.
    request.items = new ItemList;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < plist_array_get_size(records); ++i) {
        plist_t dict = plist_array_get_item(records, i);
        // plist_get_string_val returns copies that the caller must free. They are released at the
        // end of the round, once the photo and names hold their own strings. The dictionary itself
        // is borrowed from records.
        char *path = nullptr, *name = nullptr;
        plist_get_string_val(plist_dict_get_item(dict, ZV_KEY_FILE_PATH), &path);
        plist_get_string_val(plist_dict_get_item(dict, ZV_KEY_PHOTO_FILE_NAME), &name);
        auto *photo = new Photo;
        photo->path = wxString::FromUTF8(path);
        photo->storedPath = path;
        photo->fileName = wxString::FromUTF8(name);
        // Kept parallel to the items: names[i] belongs to (*request.items)[i], which the checks
        // below rely on.
        names.push_back(name);
        request.items->push_back(photo);
        request.selected.push_back(int32_t(i));
        std::free(path);
        std::free(name);
    }
    plist_free(records);
    ExportResult result;
    ExportMediaFiles(request, result);
    EXPECT_EQ(result.written, int(names.size()));
    EXPECT_EQ(result.failed, 0);

    for (size_t i = 0; i < names.size(); ++i) {
        // The builder still holds the contents as they were before encryption, so comparing the
        // exported bytes with them proves that the export is plaintext. Exports lie in a subfolder
        // named after the category.
        const sample::FileEntry *original = builder.Find("CameraRollDomain", "Media/DCIM/100APPLE/" + names[i]);
        ASSERT_NE(original, nullptr) << names[i];
        EXPECT_EQ(ReadBytes(out / (std::string(KindFileName(KindCameraRoll)) + "/" + names[i])), original->contents)
            << names[i];
        const wxString stored = static_cast<Photo *>((*request.items)[i])->path;
        EXPECT_TRUE(MakeThumbnailImage(entry, stored).IsOk()) << names[i];
        // The overload without an entry has no key and reads the stored bytes as they are. Its
        // failure proves that the picture really is encrypted on disk, so the success above must
        // come from decryption.
        EXPECT_FALSE(MakeThumbnailImage(stored).IsOk()) << "the stored file is not encrypted: " << names[i];
    }
    DeleteItemList(request.items);
}
