// The worker tasks (scan, thumbnails, export), the thread that runs them and
// the records that tell them what to do. Results reach the window thread only
// as queued wxEVT_THREAD events (ids in Events.h).
#ifndef RESTAVIO_TASKS_H
#define RESTAVIO_TASKS_H

#include "Events.h"
#include "ItemModel.h"

#include <plist/plist.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class wxEvtHandler;
class wxWindow;
struct DataRecoveryService;

// The library's table, bound once by the main frame for the whole run. The
// backup list and the scan task call the library through it.
DataRecoveryService *GetRecoveryService();
void SetRecoveryService(DataRecoveryService *service);

// Runs one task function on its own detached thread; deletes itself when done.
class TaskThread : public wxThread {
public:
    TaskThread(void *context, void (*work)(void *), void (*cleanup)(void *) = nullptr);
    ~TaskThread() override;

    void *context;
    void (*work)(void *);
    void *reserved = nullptr;
    void (*cleanup)(void *);

    // Task threads that exist right now. The program never waits for them;
    // a test does, before it tears the toolkit down.
    static int LiveCount();

protected:
    ExitCode Entry() override;
};

// The record of a scan or thumbnail task, and the payload of a thumbnail
// batch or a text-row batch.
struct TaskRecord {
    Device *device = nullptr;
    wxEvtHandler *sink = nullptr;  // receiver of the task's events
    wxWindow *grid = nullptr;
    ItemList *items = nullptr;
    int32_t kind = -1;
};

// What kept a scan's readings from being complete, as the library names it
// (ReadProblem values; 0: complete). The scan sends it before its last kind,
// so a screen has it by the time the scan counts as finished.
struct ScanProblems {
    Device *device = nullptr;        // the scanned device
    int32_t kinds[kKindCount] = {};  // by RecoveryKind
    int32_t backup = ReadComplete;   // the backup's own files (Info.plist, manifest)
};

// Reads the library's problem list (ExtractKind with KindReadProblems) into
// `problems`; entries it does not know are left out, the gravest problem of
// a kind wins.
void FillScanProblems(plist_t list, ScanProblems &problems);

// The record of an export task.
struct ExportRequest {
    wxEvtHandler *sink = nullptr;  // receiver of TASK_EXPORT_DONE
    BackupEntry *entry = nullptr;  // the backup: stored files of an encrypted one are read through it
    wxWindow *grid = nullptr;
    ItemList *items = nullptr;
    wxString folder;                        // output folder chosen by the user
    int32_t kind = -1;                      // the RecoveryKind to export
    std::vector<int32_t> selected;          // indices into items, in writing order
    unsigned formats = ~0u;                 // ExportFormat bits (Exporter.h); all by default
    wxString deviceName;                    // for the pages' header
    int64_t exportTime = 0;                 // seconds since 1970; 0: when the page is made
    const ItemList *attachments = nullptr;  // the device's attachments, for the messages page
    // Attachment file name -> name written in Attachments/, shared by the
    // kinds of one export so that no attachment is copied twice; may be null.
    std::map<std::string, std::string> *copiedAttachments = nullptr;
};

// The record of an unlock task. The password is wiped when the record goes.
struct UnlockRequest {
    UnlockRequest() = default;
    ~UnlockRequest();
    UnlockRequest(const UnlockRequest &) = delete;
    UnlockRequest &operator=(const UnlockRequest &) = delete;

    wxEvtHandler *sink = nullptr;  // receiver of TASK_UNLOCK_DONE
    Device *device = nullptr;
    std::string password;  // UTF-8
};

// The library's backups as Devices, in list order (window thread). The
// library's list is kept for the rest of the run: the devices point into it.
std::vector<Device *> LoadBackupList();

// Task functions. Each owns its record and deletes it before returning.
void RunScanTask(void *record);       // TaskRecord with device and sink
void RunThumbnailTask(void *record);  // TaskRecord with device, sink, grid, items
void RunExportTask(void *request);    // ExportRequest; TASK_EXPORT_DONE carries an ExportResult
void RunUnlockTask(void *request);    // UnlockRequest: UnlockBackup off the window thread

// Start a task on a new detached TaskThread. When no thread can be made, the
// starter deletes the record and returns false; it first sends what the task
// would have ended with (TASK_THUMBNAILS_DONE, TASK_EXPORT_DONE with every
// item failed), so a screen that counts running tasks never waits for ever.
// A scan and an unlock send nothing: eleven empty lists would read as an
// empty backup and -1 as damaged keys, so their callers tell the user.
// `stackSize` 0 is the default.
bool StartScanTask(TaskRecord *record, unsigned stackSize = 0);
// TASK_UNLOCK_DONE carries 1, 0 (wrong password) or -1 (cannot be unlocked).
bool StartUnlockTask(UnlockRequest *request, unsigned stackSize = 0);
bool StartThumbnailTask(TaskRecord *record, unsigned stackSize = 0);
bool StartExportTask(ExportRequest *request, unsigned stackSize = 0);

// The string of a plist string node; empty for null, other node types and "".
wxString PlistText(plist_t node);
// UTF-8 text as a toolkit string; empty for null.
wxString Utf8ToText(const char *utf8);

// Copies one RecordList into a new item list of the kind's class (the tree
// is not freed here). Null gives an empty list.
ItemList *ItemsFromRecordList(plist_t records, int kind);

// The same for a list handed over in pieces: each piece's items are
// appended, and a conversation cut between two dictionaries ("continued")
// becomes one item, whichever piece its parts come in.
class RecordCollector {
public:
    explicit RecordCollector(int kind);
    ~RecordCollector();
    RecordCollector(RecordCollector &&other) noexcept
        : list_(other.list_), kind_(other.kind_), make_(other.make_), open_(other.open_)
    {
        other.list_ = nullptr;
        other.open_ = nullptr;
    }
    RecordCollector(const RecordCollector &) = delete;
    RecordCollector &operator=(const RecordCollector &) = delete;

    // Copies the items of one piece (not freed here).
    void Add(plist_t records);
    // The items so far, now the caller's.
    ItemList *Release();

private:
    ItemList *list_;
    int kind_;
    ZvBase *(*make_)(plist_t);
    Sms *open_ = nullptr;  // a conversation whose last part is still to come
};

// Parses a TASK_THUMBNAILS_READY string "first:last"; false if malformed.
bool ParseBatchRange(const wxString &text, int *first, int *last);

#endif
