// The program's own event types and the ids of the worker tasks' thread events.
#ifndef RESTAVIO_EVENTS_H
#define RESTAVIO_EVENTS_H

#include <functional>

#include <wx/event.h>

// Update check result, queued to the top window. GetString(): the offered
// version, empty when the check failed or found nothing.
wxDECLARE_EVENT(EVT_UPDATE_RESULT, wxCommandEvent);
// Language chosen in the title bar's menu, queued to the top window.
// GetInt(): the toolkit's language identifier.
wxDECLARE_EVENT(EVT_LANGUAGE_CHANGED, wxCommandEvent);
// Text-row batch the recovery screen queues to itself.
wxDECLARE_EVENT(EVT_ADD_ROWS, wxCommandEvent);

// Ids of the wxEVT_THREAD events the tasks send. The ids below
// TASK_KIND_END are the scan task's, one per RecoveryKind: as many as the
// category table has; the others follow them.
enum TaskEventId {
    TASK_KIND_FIRST = 0,
    TASK_KIND_END = 1000,
    TASK_THUMBNAILS_READY = TASK_KIND_END,  // payload: TaskRecord; GetString(): "first:last"
    TASK_THUMBNAILS_DONE,                   // plain wxThreadEvent
    TASK_EXPORT_DONE,                       // payload: ExportResult
    TASK_UNLOCK_DONE,                       // plain wxThreadEvent; GetInt(): UnlockBackup's answer
    TASK_LIST_DONE,                         // payload: BackupListing (BackupListing.h)
    TASK_SCAN_PROBLEMS                      // payload: ScanProblems; comes just before the scan's last kind
};

// A thread event with a heap payload. The payload belongs to whichever
// handler receives the event (an ItemList for a kind's id, a TaskRecord for
// TASK_THUMBNAILS_READY, an ExportResult for TASK_EXPORT_DONE, a
// ScanProblems for TASK_SCAN_PROBLEMS); the event never frees it.
class SkThreadEvent : public wxThreadEvent {
public:
    SkThreadEvent(wxEventType type = wxEVT_THREAD, int id = wxID_ANY);
    wxEvent *Clone() const override;

    void *payload = nullptr;
    // Window-thread work that must run before the payload is used (for
    // TASK_THUMBNAILS_READY: putting the batch's thumbnails into the photos
    // the window paints from). The receiver runs it when it takes the batch in,
    // so that a receiver pacing its batches paces this work too.
    std::function<void()> prepare;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(SkThreadEvent);
};

#endif
