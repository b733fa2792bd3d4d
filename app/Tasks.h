// The worker tasks (scan, thumbnails, export, unlock) and the records that
// tell them what to do. Results reach the window thread only as queued
// wxEVT_THREAD events (ids in Events.h).
#ifndef RESTAVIO_TASKS_H
#define RESTAVIO_TASKS_H

#include "Events.h"
#include "ItemModel.h"

#include <plist/plist.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

class wxEvtHandler;
class wxWindow;
struct ExportRequest;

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
    Device *device = nullptr;       // the scanned device
    std::vector<int32_t> kinds;     // by RecoveryKind, one per category of the table
    int32_t backup = ReadComplete;  // the backup's own files (Info.plist, manifest)

    ScanProblems();
};

// Reads the library's problem list (ExtractKind with KindReadProblems) into
// `problems`; entries it does not know are left out, the gravest problem of
// a kind wins.
void FillScanProblems(plist_t list, ScanProblems &problems);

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
// TASK_UNLOCK_DONE carries 1, 0 (wrong password), -1 (cannot be unlocked)
// or -2 (ended by CancelUnlockTask).
bool StartUnlockTask(UnlockRequest *request, unsigned stackSize = 0);
// Asks the unlock task running for `device` to end as soon as it can.
void CancelUnlockTask(Device *device);
bool StartThumbnailTask(TaskRecord *record, unsigned stackSize = 0);
bool StartExportTask(ExportRequest *request, unsigned stackSize = 0);

// Parses a TASK_THUMBNAILS_READY string "first:last"; false if malformed.
bool ParseBatchRange(const wxString &text, int *first, int *last);

#endif
