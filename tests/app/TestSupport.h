// Shared helpers of the core's tests: temporary folders, environment
// overrides, whole-file reads and an event sink that records what tasks send.
#ifndef TESTS_APP_TEST_SUPPORT_H
#define TESTS_APP_TEST_SUPPORT_H

#include "Events.h"
#include "ExportRequest.h"
#include "ExportResult.h"
#include "ItemModel.h"
#include "TaskThread.h"
#include "Tasks.h"
#include "TestFiles.h"

#include <wx/app.h>
#include <wx/event.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::WriteBytes;

// An export request that owns its item list; Add() appends a chosen item.
struct ExportTestRequest {
    ExportRequest r;
    ExportTestRequest(int kind, const std::string &folder, unsigned formats = ~0u)
    {
        r.kind = kind;
        r.folder = folder;
        r.items = new ItemList;
        r.formats = formats;
        r.exportTime = 1700000000;
    }
    ~ExportTestRequest() { DeleteItemList(r.items); }
    ExportTestRequest(const ExportTestRequest &) = delete;
    ExportTestRequest &operator=(const ExportTestRequest &) = delete;
    template <class T>
    T *Add()
    {
        auto *t = new T;
        r.items->push_back(t);
        r.selected.push_back(int32_t(r.items->size() - 1));
        return t;
    }
};

inline bool Exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// Waits until every task thread has ended: a detached thread still on its
// way out when the toolkit is torn down would crash the test program.
inline void WaitForTaskThreads()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (TaskThread::LiveCount() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The thread's last steps after its object is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// One event as a task sent it.
struct Received {
    int id;
    wxString text;
    void *payload;
    bool skThreadEvent;
};

// Records the thread events queued to it. Payloads are kept for the test to
// inspect and released when the sink goes.
class EventSink : public wxEvtHandler {
public:
    EventSink()
    {
        Bind(wxEVT_THREAD, &EventSink::OnThread, this);
        Bind(EVT_UPDATE_RESULT, &EventSink::OnUpdate, this);
    }
    ~EventSink() override
    {
        WaitForTaskThreads();
        Drain();
        for (const Received &r : events) {
            if (!r.payload)
                continue;
            if (r.id >= TASK_KIND_FIRST && r.id < TASK_KIND_END)
                DeleteItemList(static_cast<ItemList *>(r.payload));
            else if (r.id == TASK_EXPORT_DONE)
                delete static_cast<ExportResult *>(r.payload);
            else if (r.id == TASK_SCAN_PROBLEMS)
                delete static_cast<ScanProblems *>(r.payload);
            else
                delete static_cast<TaskRecord *>(r.payload);
        }
    }

    // Handles queued events until `done` holds or the time is up.
    bool PumpUntil(const std::function<bool()> &done, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            Drain();
            if (done())
                break;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Drain();
        return true;
    }

    // Handles everything queued so far, through the application object: a
    // handler asked directly to process an empty queue asserts and leaves
    // its queue locked, which blocks the next worker that queues to it.
    static void Drain()
    {
        wxAppConsole *app = wxAppConsole::GetInstance();  // a console app in the non-GUI suite
        while (app && app->HasPendingEvents())
            app->ProcessPendingEvents();
    }

    bool Has(int id) const
    {
        for (const Received &r : events)
            if (r.id == id)
                return true;
        return false;
    }

    std::vector<Received> events;
    std::vector<wxString> updates;
    // Called when a batch event is handled, before it is recorded.
    std::function<void(const Received &)> onEvent;

private:
    void OnThread(wxThreadEvent &event)
    {
        auto *sk = dynamic_cast<SkThreadEvent *>(&event);
        if (sk && sk->prepare)
            sk->prepare();  // as a receiver does before it uses the batch
        Received r{event.GetId(), event.GetString(), sk ? sk->payload : nullptr, sk != nullptr};
        if (onEvent)
            onEvent(r);
        events.push_back(r);
    }
    void OnUpdate(wxCommandEvent &event) { updates.push_back(event.GetString()); }
};

#endif
