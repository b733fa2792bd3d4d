// Large-backup figures of the real main window, driven in-process:
//   bench_screens [--records N] [--format mbdb|db] [NAME=N,...] [BACKUP_ROOT]
// Without a root it writes one with the builder (100,000 messages in 2,000
// conversations, 20,000 calls, 5,000 photos and the builder's other defaults;
// NAME=N as make-sample-backup --large changes them, --records pads the
// manifest). Every figure says how long the window thread was blocked.
// Memory: what the message items hold per message, against the reference of
// the bytes of their texts as the library hands them over (same run), and the
// whole program's resident memory after the scan, per message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <malloc.h>
#include <plist/plist.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include "Allocator.h"
#include "BackupBuilder.h"
#include "BenchFigures.h"
#include "DeviceContent.h"
#include "FaceDescription.h"
#include "KindTable.h"
#include "LvGrid.h"
#include "MainFrameIDeviceBackup.h"
#include "RecoveryService.h"
#include "SkRecoveryKindWindow.h"
#include "SkRecoveryListWindow.h"
#include "SkTreeCtrl.h"
#include "SkinPicture.h"
#include "TestToolkit.h"

namespace {

using bench::Clock;
using bench::Seconds;
using bench::StatusKilobytes;

double ResidentMegabytes()
{
    return StatusKilobytes("VmRSS:") / 1024.0;
}

// Runs the event loop until `done` holds; a 5 ms timer checks it and measures
// the longest gap between two of its ticks (a stall of the window thread).
struct Outcome {
    double seconds = 0;
    double longestStall = 0;
    bool finished = false;
};

// Bytes the allocator has handed out and not had back (every arena).
double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The UTF-8 bytes of every text of every message in the library's record
// list of conversations, and the number of messages.
void MessageTextBytes(plist_t node, bool inMessage, double &bytes, size_t &messages)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        if (inMessage) {
            uint64_t length = 0;
            plist_get_string_ptr(node, &length);
            bytes += double(length);
        }
        break;
    case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            MessageTextBytes(plist_array_get_item(node, i), inMessage, bytes, messages);
        break;
    case PLIST_DICT: {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (it) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            const bool list = !inMessage && std::strcmp(key, "message") == 0;
            if (list && plist_get_node_type(value) == PLIST_ARRAY)
                messages += plist_array_get_size(value);
            if (list || inMessage)
                MessageTextBytes(value, true, bytes, messages);
            std::free(key);
        }
        std::free(it);
        break;
    }
    default: break;
    }
}

Outcome RunUntil(const std::function<bool()> &done, double timeout = 600)
{
    Outcome outcome;
    wxGUIEventLoop loop;
    wxTimer timer;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent &) {
        const Clock::time_point now = Clock::now();
        outcome.longestStall = std::max(outcome.longestStall, Seconds(now - last));
        last = now;
        if (done() || Seconds(now - start) > timeout) {
            outcome.finished = done();
            outcome.seconds = Seconds(now - start);
            loop.Exit();
        }
    });
    timer.Start(5);
    loop.Run();
    timer.Stop();
    return outcome;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string root;
    long records = 0;
    bool db = false;
    sample::ContentCounts counts;
    counts.photos = 5000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc)
            records = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc)
            db = std::strcmp(argv[++i], "db") == 0;
        else if (std::strchr(argv[i], '=') && sample::ParseContentCounts(argv[i], counts))
            continue;
        else
            root = argv[i];
    }
    const bool generated = root.empty();
    if (generated) {
        // A folder of its own: other runs on this machine may be writing theirs.
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-screens-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 1;
        root = pattern;
        sample::BackupBuilder builder(root + "/0123456789abcdef0123456789abcdef01234567");
        if (db)
            builder.format = sample::BackupBuilder::ManifestFormat::Db;
        const Clock::time_point start = Clock::now();
        sample::AddLargeContent(builder, counts);
        sample::PadManifest(builder, records);
        builder.Write();
        std::printf("sample backup written in %.1f s: %d messages, %zu manifest records\n",
                    Seconds(Clock::now() - start), counts.messages, builder.entries().size());
    }
    setenv("RESTAVIO_BACKUP_ROOT", root.c_str(), 1);

    KeepAllocatorPausesShort();  // as the program does at start-up
    if (!testsupport::StartToolkit(argv[0]))
        return 1;
    wxLog::SetLogLevel(wxLOG_Info);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    SetSkinFolder(RESTAVIO_STAGE_DIR);
    LoadFaceDescription(wxString(RESTAVIO_STAGE_DIR) + "/Themes/face.xml");

    auto *frame = new MainFrameIDeviceBackup;
    frame->Create(2000, "Restavio");
    wxTheApp->SetTopWindow(frame);
    frame->Show();

    SkRecoveryListWindow *list = frame->GetListWindow();
    SkRecoveryKindWindow *kinds = frame->GetKindWindow();
    Outcome listed = RunUntil([&] { return !list->GetDevices().empty(); }, 120);
    // The list is read on the first idle pass of the window thread: a stall
    // as long as the listing means the window was blocked all along.
    std::printf("backup list read:               %7.2f s, window blocked for %.2f s of it (longest stall)%s\n",
                listed.seconds, listed.longestStall,
                listed.longestStall > 0.8 * listed.seconds && listed.seconds > 0.05 ? " - blocked throughout" : "");
    const double listedMb = ResidentMegabytes();
    if (!listed.finished)
        return 1;

    list->GetGrid()->SelectRow(0);
    wxCommandEvent scan(wxEVT_BUTTON, 0);
    list->GetEventHandler()->ProcessEvent(scan);
    Outcome scanned = RunUntil([&] { return kinds->GetPendingTasks() == 0; });
    const double scannedMb = ResidentMegabytes();
    std::printf("every category counted:         %7.2f s (longest stall %.3f s), %.0f MB resident\n", scanned.seconds,
                scanned.longestStall, scannedMb);

    Device *device = kinds->GetDevice();
    const char *names[] = {"call history", "contacts",  "messages",    "attachments", "notes", "safari",
                           "calendar",     "reminders", "voice memos", "camera roll", "photos"};
    // The first selection after none only gives the tree a selection.
    kinds->GetTree()->SelectItem(kinds->GetCategoryItem(KindPhotos));
    double allFilled = 0;
    for (int kind = 0; kind < CategoryCount(); ++kind) {
        const Clock::time_point start = Clock::now();
        kinds->GetTree()->SelectItem(kinds->GetCategoryItem(kind));
        wxGrid *grid = kinds->GetCurrentGrid();
        const size_t items = device->kindItems[kind] ? device->kindItems[kind]->size() : 0;
        const int rows = IsPictureKind(kind) ? static_cast<int>((items + 4) / 5) : static_cast<int>(items);
        Outcome first = RunUntil([&] { return items == 0 || grid->GetNumberRows() > 0; });
        Outcome all = RunUntil([&] { return grid->GetNumberRows() >= rows && kinds->GetPendingTasks() == 0; });
        const double total = Seconds(Clock::now() - start);
        allFilled += total;
        std::printf("%-14s %6zu items: first rows %6.3f s, all rows %7.2f s, longest stall %.3f s, %.0f MB\n",
                    names[kind], items, first.seconds, total, std::max(first.longestStall, all.longestStall),
                    ResidentMegabytes());
    }
    std::printf("every category filled:          %7.2f s after the scan\n", allFilled);
    const double filledMb = ResidentMegabytes();
    std::printf("peak memory (VmHWM):            %7.1f MB\n", StatusKilobytes("VmHWM:") / 1024.0);

    // The message items' own bytes: the heap they give back when deleted
    // (nothing else runs now: every task is done and the loop is stopped).
    ItemList *&chats = device->kindItems[KindMessages];
    const double heapWithMessages = HeapInUse();
    DeleteItemList(chats);
    chats = nullptr;
    const double itemBytes = heapWithMessages - HeapInUse();
    // The reference: the bytes of the same texts as the library hands them over.
    double textBytes = 0;
    size_t messages = 0;
    plist_t chatRecords = GetRecoveryService()->ExtractKind(device->entry, KindMessages);
    if (chatRecords)
        MessageTextBytes(chatRecords, false, textBytes, messages);
    plist_free(chatRecords);
    if (messages > 0) {
        const double perMessage = itemBytes / double(messages), textPerMessage = textBytes / double(messages);
        const double programPerMessage = (scannedMb - listedMb) * 1048576.0 / double(messages);
        std::printf("messages:                       %7zu; their texts %.1f MB, %.0f bytes per message (reference)\n",
                    messages, textBytes / 1048576.0, textPerMessage);
        std::printf("message items:                  %7.1f MB, %.0f bytes per message = %.2f x the text bytes\n",
                    itemBytes / 1048576.0, perMessage, perMessage / textPerMessage);
        std::printf("program after the scan:         %7.1f MB resident, %.0f bytes per message over the list "
                    "(every category counted) = %.2f x the text bytes; %.1f MB with every grid filled\n",
                    scannedMb, programPerMessage, programPerMessage / textPerMessage, filledMb);
        const double million = 1e6 / 1048576.0;  // MB per byte per message
        std::printf("at 1,000,000 such messages:     items %.0f MB (their texts %.0f MB); program after the scan "
                    "about %.0f MB\n",
                    perMessage * million, textPerMessage * million, listedMb + programPerMessage * million);
    }
    std::fflush(stdout);
    if (generated)
        std::filesystem::remove_all(root);
    std::_Exit(0);  // as the program does: no teardown of a large run
}
