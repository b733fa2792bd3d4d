// The questions before an export, its parts one category at a time, and the
// summary after them.
#include "ExportFlow.h"

#include <algorithm>
#include <ctime>

#include <wx/dirdlg.h>
#include <wx/intl.h>

#include "BackupFolders.h"
#include "ExportDialogs.h"
#include "ExportRequest.h"
#include "ExportSettings.h"
#include "Exporter.h"
#include "KindTable.h"
#include "OutputFolder.h"
#include "Paths.h"

namespace {

bool OneFormat(unsigned formats)
{
    return (formats & (formats - 1)) == 0;
}

}  // namespace

ExportFlow::~ExportFlow()
{
    // A worker still writing holds the attachment map: it outlives us.
    if (running_)
        static_cast<void>(copied_.release());
}

bool ExportFlow::Ask(Device *device, std::vector<TickedItems> ticked)
{
    if (running_)
        return false;
    ticked.erase(std::remove_if(ticked.begin(), ticked.end(),
                                [](const TickedItems &t) { return !t.items || t.selected.empty(); }),
                 ticked.end());
    if (ticked.empty()) {
        questions_.TellNothingTicked(_("Nothing is ticked. Tick the items you want to recover first."));
        return false;
    }
    std::vector<int> kinds;
    for (const TickedItems &t : ticked)
        kinds.push_back(t.kind);
    // The formats first (remembered from the last export), then the folder.
    unsigned formats = ReadExportFormats();
    if (!questions_.ChooseFormats(kinds, &formats))
        return false;
    WriteExportFormats(formats);
    std::string folder;
    for (;;) {
        const wxString chosen = questions_.ChooseOutputFolder();
        if (chosen.empty())
            return false;
        // The folder's own bytes: a name that is not UTF-8 is used as it is.
        folder = FolderBytes(chosen);
        // Refused before anything is written: a folder among the backups,
        // one that is gone, or one that takes no files.
        std::vector<std::string> backups;
        if (device && device->entry && device->entry->folder)
            backups.push_back(device->entry->folder);
        const FolderProblem problem = CheckOutputFolder(folder, backups);
        if (problem == FolderProblem::None)
            break;
        questions_.TellFolderProblem(FolderProblemText(problem));
    }
    // Attachments go first so that the messages page links the copies
    // already made; the rest in the tree's order. Handed out from the back.
    std::stable_partition(ticked.begin(), ticked.end(),
                          [](const TickedItems &t) { return t.kind == KindMessageAttachments; });
    std::reverse(ticked.begin(), ticked.end());
    queue_ = std::move(ticked);
    current_ = TickedItems();
    device_ = device;
    folder_ = folder;
    formats_ = formats;
    exportTime_ = int64_t(std::time(nullptr));
    copied_ = std::make_unique<std::map<std::string, std::string>>();
    summary_ = ExportSummary();
    summary_.total.folder = folder;
    running_ = true;
    return true;
}

std::unique_ptr<ExportRequest> ExportFlow::Next()
{
    if (!running_ || queue_.empty())
        return nullptr;
    current_ = std::move(queue_.back());
    queue_.pop_back();
    auto request = std::make_unique<ExportRequest>();
    request->entry = device_ ? device_->entry : nullptr;
    request->kind = current_.kind;
    request->items = current_.items;
    request->selected = current_.selected;
    request->folder = folder_;
    request->formats = FormatsForKind(current_.kind, formats_);
    request->exportTime = exportTime_;
    request->copiedAttachments = copied_.get();
    if (device_) {
        request->deviceName = device_->name;
        request->attachments = device_->kindItems[KindMessageAttachments];
    }
    return request;
}

void ExportFlow::PartDone(const ExportResult *result)
{
    ExportSummary::Part part;
    part.kind = current_.kind;
    if (result) {
        part.result = *result;
    } else {
        part.result.folder = folder_;
        part.result.Fail(wxString(), _("the export stopped before it was done"),
                         std::max<int>(1, int(current_.selected.size())));
    }
    summary_.total.Add(part.result);
    summary_.parts.push_back(std::move(part));
    current_ = TickedItems();
}

void ExportFlow::Ended()
{
    running_ = false;
    queue_.clear();
}

void ExportFlow::Report()
{
    // Every export ends with its summary, a failure never in silence.
    if (summary_.parts.empty())
        PartDone(nullptr);
    questions_.ShowSummary(summary_);
    summary_ = ExportSummary();
}

wxString AskOutputFolder(wxWindow *parent)
{
    // Without a start folder the GTK chooser opens on its "Recent" list, where
    // a typed path is not accepted and "Open" stays greyed; start in the last
    // folder chosen, or in the user's documents.
    static wxString lastFolder;
    const wxString start = lastFolder.empty() ? GetDocumentsFolder() : lastFolder;
    wxDirDialog dialog(parent, _("Select an output folder"), start, 0);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    lastFolder = dialog.GetPath();
    return lastFolder;
}

unsigned FormatsForKind(int kind, unsigned chosen)
{
    const unsigned offered = FormatsOfKind(kind);
    return OneFormat(offered) ? offered : chosen & offered;
}

bool AskExportFormats(wxWindow *parent, const std::vector<int> &kinds, unsigned *formats)
{
    // Media categories have one format each: only the others are asked about.
    std::vector<int> asked;
    for (int kind : kinds)
        if (!OneFormat(FormatsOfKind(kind)))
            asked.push_back(kind);
    if (asked.empty())
        return true;
    return ChooseExportFormats(parent, asked, formats);
}
