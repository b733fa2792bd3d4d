// The worker tasks: scan, thumbnails, export and unlock.
#include "Tasks.h"

#include "Allocator.h"
#include "ExportRequest.h"
#include "Exporter.h"
#include "KindTable.h"
#include "PlistText.h"
#include "PlistTree.h"
#include "RecordCollector.h"
#include "RecoveryService.h"
#include "TaskThread.h"
#include "Thumbnail.h"
#include "ZV_IB.h"
#include "ZV_IB_Keys.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The thumbnail task reports in batches so that the grid fills while
// decoding goes on, without one event per photo.
const int kThumbnailBatch = 20;

// Categories with many records give their freed tree back to the system at
// once rather than leaving it to the allocator.
const size_t kLargeList = 10000;

// Records of a list: its items, and the entries of the lists inside them (a
// conversation's messages are records too: 2,000 chats can hold a million).
size_t RecordCount(plist_t records)
{
    if (!records || plist_get_node_type(records) != PLIST_ARRAY)
        return 0;
    const uint32_t n = plist_array_get_size(records);
    size_t count = n;
    for (uint32_t i = 0; i < n; ++i) {
        plist_t dict = plist_array_get_item(records, i);
        if (!dict || plist_get_node_type(dict) != PLIST_DICT)
            continue;
        // Values only: copying every key would cost more than the count.
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(dict, &it);
        while (it) {
            plist_t value = nullptr;
            plist_dict_next_item(dict, it, nullptr, &value);
            if (!value)
                break;
            if (plist_get_node_type(value) == PLIST_ARRAY)
                count += plist_array_get_size(value);
        }
        std::free(it);
    }
    return count;
}

void QueueKindEvent(wxEvtHandler *sink, int kind, ItemList *list)
{
    // The list passes to the receiver with the event; this task does not
    // touch it again.
    auto *event = new SkThreadEvent(wxEVT_THREAD, kind);
    event->payload = list;
    if (sink)
        wxQueueEvent(sink, event);
    else {
        DeleteItemList(list);
        delete event;
    }
}

// Receives a category piece by piece: each piece becomes items at once and
// is freed, so no more than one piece of tree lives beside the items.
struct PieceReceiver {
    RecordCollector items;
    size_t records = 0;
};

void TakePiece(void *context, RecordList piece)
{
    zvib::PlistTree owned(piece);
    auto *receiver = static_cast<PieceReceiver *>(context);
    receiver->records += RecordCount(piece);
    try {
        receiver->items.Add(piece);
    } catch (...) {
        // Nothing may leave through the library; the items so far stay.
    }
}

// Reads one kind of the device; a kind the library cannot read gives an
// empty list.
ItemList *ReadKindItems(Device *device, int kind)
{
    DataRecoveryService *service = GetRecoveryService();
    PieceReceiver receiver{RecordCollector(kind)};
    const Category *category = FindKind(kind);
    if (category && category->read && device && device->entry) {
        zvib::PlistTree records(category->read(device->entry));
        receiver.records = RecordCount(records.get());
        receiver.items.Add(records.get());
    } else if (service && device && device->entry) {
        if (service->ExtractKindInPieces) {
            service->ExtractKindInPieces(device->entry, kind, &TakePiece, &receiver);
        } else if (service->ExtractKind) {
            zvib::PlistTree records(service->ExtractKind(device->entry, kind));
            receiver.records = RecordCount(records.get());
            receiver.items.Add(records.get());
        }
    }
    // Many small blocks were freed on the way: hand the room back.
    if (receiver.records >= kLargeList)
        GiveFreedMemoryBack();
    return receiver.items.Release();
}

// A batch's compressed thumbnails, put into their photos on the window
// thread, which reads them while it paints.
struct ThumbnailHandOver {
    ItemList *items;
    int first;
    std::vector<PackedThumbnail> thumbnails;
};

void DeliverThumbnails(ThumbnailHandOver &batch)
{
    for (size_t k = 0; k < batch.thumbnails.size(); ++k) {
        const size_t index = size_t(batch.first) + k;
        if (!batch.items || index >= batch.items->size())
            break;
        static_cast<Photo *>((*batch.items)[index])->thumbnail = std::move(batch.thumbnails[k]);
    }
}

void QueueThumbnailBatch(TaskRecord *task, int first, int last, std::vector<PackedThumbnail> &thumbnails)
{
    // The thumbnails travel with the batch event: its receiver puts them into
    // the photos before it shows the batch.
    auto handOver = std::make_shared<ThumbnailHandOver>();
    handOver->items = task->items;
    handOver->first = first;
    handOver->thumbnails.swap(thumbnails);

    auto *event = new SkThreadEvent(wxEVT_THREAD, TASK_THUMBNAILS_READY);
    event->prepare = [handOver]() { DeliverThumbnails(*handOver); };
    auto *record = new TaskRecord;  // released by the batch's receiver
    record->grid = task->grid;
    record->items = task->items;
    event->payload = record;
    event->SetString(wxString::Format("%d:%d", first, last));
    wxQueueEvent(task->sink, event);
}

void QueueScanProblems(wxEvtHandler *sink, Device *device)
{
    if (!sink)
        return;
    auto *problems = new ScanProblems;
    problems->device = device;
    DataRecoveryService *service = GetRecoveryService();
    if (service && service->ExtractKind && device && device->entry) {
        zvib::PlistTree list(service->ExtractKind(device->entry, KindReadProblems));
        FillScanProblems(list.get(), *problems);
    }
    auto *event = new SkThreadEvent(wxEVT_THREAD, TASK_SCAN_PROBLEMS);
    event->payload = problems;
    wxQueueEvent(sink, event);
}

void QueuePlain(wxEvtHandler *sink, int id)
{
    if (sink)
        wxQueueEvent(sink, new wxThreadEvent(wxEVT_THREAD, id));
}

// The result travels with the event and belongs to its receiver.
void QueueExportDone(wxEvtHandler *sink, ExportResult *result)
{
    if (!sink) {
        delete result;
        return;
    }
    auto *event = new SkThreadEvent(wxEVT_THREAD, TASK_EXPORT_DONE);
    event->payload = result;
    wxQueueEvent(sink, event);
}

}  // namespace

std::vector<Device *> LoadBackupList()
{
    std::vector<Device *> devices;
    DataRecoveryService *service = GetRecoveryService();
    if (!service || !service->ListBackups)
        return devices;
    // The list is never freed: the devices point into it for the whole run.
    for (BackupEntry *e = service->ListBackups(); e; e = e->next) {
        auto *d = new Device;
        d->name = Utf8ToText(e->deviceName);
        d->backupDate = Utf8ToText(e->lastBackupDate);
        d->serialNumber = Utf8ToText(e->serialNumber);
        d->encrypted = e->isEncrypted;
        d->entry = e;
        devices.push_back(d);
    }
    return devices;
}

void RunScanTask(void *context)
{
    std::unique_ptr<TaskRecord> task(static_cast<TaskRecord *>(context));
    const std::vector<const Category *> &rows = CategoriesInScanOrder();
    const int n = int(rows.size());

    // The library reads different kinds of one backup at the same time, so
    // helper threads take the kinds one by one; this thread hands the lists
    // over in the table's order as they become ready.
    std::vector<ItemList *> lists(rows.size(), nullptr);
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<int> next{0};
    auto read = [&] {
        for (int i = next++; i < n; i = next++) {
            ItemList *list = ReadKindItems(task->device, rows[size_t(i)]->kind);
            std::lock_guard<std::mutex> hold(lock);
            lists[size_t(i)] = list;
            changed.notify_all();
        }
    };
    const int helpers = std::min(n, int(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int h = 0; h < helpers; ++h) {
        try {
            pool.emplace_back(read);
        } catch (const std::system_error &) {
            break;  // fewer helpers; with none, this thread reads them all
        }
    }
    if (pool.empty())
        read();
    for (int i = 0; i < n; ++i) {
        ItemList *list;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return lists[size_t(i)] != nullptr; });
            list = lists[size_t(i)];
        }
        if (i == n - 1) {
            // Every kind has been read: the library now knows what it could
            // not read, and no other call on the entry runs.
            for (std::thread &t : pool)
                t.join();
            pool.clear();
            QueueScanProblems(task->sink, task->device);
        }
        QueueKindEvent(task->sink, rows[size_t(i)]->kind, list);
    }
    for (std::thread &t : pool)
        t.join();
}

ScanProblems::ScanProblems() : kinds(size_t(CategoryCount()), ReadComplete) {}

void FillScanProblems(plist_t list, ScanProblems &problems)
{
    if (!list || plist_get_node_type(list) != PLIST_ARRAY)
        return;
    const uint32_t n = plist_array_get_size(list);
    for (uint32_t i = 0; i < n; ++i) {
        plist_t entry = plist_array_get_item(list, i);
        plist_t kindNode = entry && plist_get_node_type(entry) == PLIST_DICT
            ? plist_dict_get_item(entry, ZV_KEY_PROBLEM_KIND)
            : nullptr;
        plist_t problemNode = kindNode ? plist_dict_get_item(entry, ZV_KEY_PROBLEM_PROBLEM) : nullptr;
        if (!problemNode || plist_get_node_type(kindNode) != PLIST_UINT || plist_get_node_type(problemNode) != PLIST_UINT)
            continue;
        uint64_t kind = 0, problem = 0;
        plist_get_uint_val(kindNode, &kind);
        plist_get_uint_val(problemNode, &problem);
        if (problem == ReadComplete || problem > uint64_t(INT32_MAX))
            continue;
        int32_t *slot = kind < problems.kinds.size() ? &problems.kinds[size_t(kind)]
            : kind == KindReadProblems               ? &problems.backup
                                                     : nullptr;
        if (slot)
            *slot = std::max(*slot, int32_t(problem));
    }
}

void RunThumbnailTask(void *context)
{
    std::unique_ptr<TaskRecord> task(static_cast<TaskRecord *>(context));
    const int n = task->items && task->sink ? int(task->items->size()) : 0;

    // Decoding is the slow part and each photo stands alone, so helper
    // threads decode and compress ahead while this thread hands the results
    // over in list order; the mutex orders the hand-over.
    BackupEntry *entry = task->device ? task->device->entry : nullptr;
    auto make = [&](int i) {
        return MakePackedThumbnail(entry, static_cast<Photo *>((*task->items)[size_t(i)])->storedPath);
    };
    std::vector<PackedThumbnail> decoded(size_t(n > 0 ? n : 0));
    std::vector<char> ready(decoded.size(), 0);
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<int> next{0};
    auto decode = [&] {
        for (int i = next++; i < n; i = next++) {
            PackedThumbnail thumbnail = make(i);
            std::lock_guard<std::mutex> hold(lock);
            decoded[size_t(i)] = std::move(thumbnail);
            ready[size_t(i)] = 1;
            changed.notify_all();
        }
    };
    // One decoder per core: this thread and the window mostly wait.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const int helpers = std::min(n, int(cores));
    std::vector<std::thread> pool;
    for (int h = 0; h < helpers; ++h) {
        try {
            pool.emplace_back(decode);
        } catch (const std::system_error &) {
            break;  // fewer helpers; with none, this thread decodes itself
        }
    }

    std::vector<PackedThumbnail> batch;
    for (int i = 0; i < n; ++i) {
        if (pool.empty()) {
            batch.push_back(make(i));
        } else {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return ready[size_t(i)] != 0; });
            batch.push_back(std::move(decoded[size_t(i)]));
        }
        if (int(batch.size()) == kThumbnailBatch)
            QueueThumbnailBatch(task.get(), i - kThumbnailBatch + 1, i, batch);
    }
    for (std::thread &t : pool)
        t.join();
    if (!batch.empty())
        QueueThumbnailBatch(task.get(), n - int(batch.size()), n - 1, batch);
    QueuePlain(task->sink, TASK_THUMBNAILS_DONE);
}

void RunExportTask(void *context)
{
    std::unique_ptr<ExportRequest> request(static_cast<ExportRequest *>(context));
    auto result = std::make_unique<ExportResult>();
    // An exception would end the thread without its event: the screen would
    // wait for ever and the user would never hear of the failure.
    try {
        *result = ExportKind(*request);
    } catch (const std::exception &) {
        result = std::make_unique<ExportResult>();
        result->folder = request->folder;
        result->Fail(wxString(), _("the export stopped before it was done"), int(request->selected.size()));
    }
    QueueExportDone(request->sink, result.release());
}

bool StartScanTask(TaskRecord *record, unsigned stackSize)
{
    if (StartTask(RunScanTask, record, stackSize))
        return true;
    delete record;
    return false;
}

bool StartThumbnailTask(TaskRecord *record, unsigned stackSize)
{
    if (StartTask(RunThumbnailTask, record, stackSize))
        return true;
    QueuePlain(record->sink, TASK_THUMBNAILS_DONE);
    delete record;
    return false;
}

UnlockRequest::~UnlockRequest()
{
    if (!password.empty())
        explicit_bzero(&password[0], password.size());
}

namespace {

void QueueUnlockResult(wxEvtHandler *sink, int32_t result)
{
    if (!sink)
        return;
    auto *event = new wxThreadEvent(wxEVT_THREAD, TASK_UNLOCK_DONE);
    event->SetInt(result);
    wxQueueEvent(sink, event);
}

}  // namespace

void RunUnlockTask(void *context)
{
    std::unique_ptr<UnlockRequest> request(static_cast<UnlockRequest *>(context));
    DataRecoveryService *service = GetRecoveryService();
    int32_t result = -1;
    // The password derivation takes seconds by design: that is why this runs
    // on its own thread while the window shows it is busy.
    if (service && service->UnlockBackup && request->device && request->device->entry)
        result = service->UnlockBackup(request->device->entry, request->password.c_str());
    QueueUnlockResult(request->sink, result);
}

void CancelUnlockTask(Device *device)
{
    DataRecoveryService *service = GetRecoveryService();
    if (service && service->CancelUnlock && device && device->entry)
        service->CancelUnlock(device->entry);
}

bool StartUnlockTask(UnlockRequest *request, unsigned stackSize)
{
    if (StartTask(RunUnlockTask, request, stackSize))
        return true;
    delete request;
    return false;
}

bool StartExportTask(ExportRequest *request, unsigned stackSize)
{
    if (StartTask(RunExportTask, request, stackSize))
        return true;
    // Nothing was written: every chosen item failed, and the user is told.
    auto *result = new ExportResult;
    result->folder = request->folder;
    result->Fail(wxString(), _("the export could not be started"), int(request->selected.size()));
    QueueExportDone(request->sink, result);
    delete request;
    return false;
}

bool ParseBatchRange(const wxString &text, int *first, int *last)
{
    long a = 0, b = 0;
    const wxString left = text.BeforeFirst(':'), right = text.AfterFirst(':');
    if (!text.Contains(":") || !left.ToLong(&a) || !right.ToLong(&b))
        return false;
    *first = int(a);
    *last = int(b);
    return true;
}
