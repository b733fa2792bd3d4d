// The questions before an export and the summary after it.
#include "ExportFlow.h"

#include <algorithm>
#include <string>

#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "BackupFolders.h"
#include "ExportDialogs.h"
#include "ExportRequest.h"
#include "ExportResult.h"
#include "ExportSettings.h"
#include "Exporter.h"
#include "OutputFolder.h"
#include "Paths.h"

std::unique_ptr<ExportRequest> ExportFlow::Ask(Device *device, int kind, ItemList *items, std::vector<int32_t> selected)
{
    if (selected.empty()) {
        wxMessageBox(_("Nothing is ticked. Tick the items you want to recover first."), GetProductName(),
                     wxOK | wxCENTRE);
        return nullptr;
    }
    // The formats first (remembered from the last export), then the folder.
    unsigned formats = ReadExportFormats();
    if (!questions_.ChooseFormats(kind, &formats))
        return nullptr;
    WriteExportFormats(formats);
    std::string folder;
    for (;;) {
        const wxString chosen = questions_.ChooseOutputFolder();
        if (chosen.empty())
            return nullptr;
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
    auto request = std::make_unique<ExportRequest>();
    request->entry = device ? device->entry : nullptr;
    request->kind = kind;
    request->items = items;
    request->selected = std::move(selected);
    request->folder = folder;
    request->formats = formats;
    if (device) {
        request->deviceName = device->name;
        request->attachments = device->kindItems[KindMessageAttachments];
    }
    ++running_;
    return request;
}

void ExportFlow::Ended()
{
    running_ = std::max(0, running_ - 1);
}

void ExportFlow::Report(const ExportResult *result)
{
    if (result) {
        questions_.ShowSummary(*result);
        return;
    }
    ExportResult unknown;
    unknown.Fail(wxString(), _("the export stopped before it was done"));
    questions_.ShowSummary(unknown);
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

bool AskExportFormats(wxWindow *parent, int kind, unsigned *formats)
{
    // A media category has one format: nothing to ask.
    const unsigned offered = FormatsOfKind(kind);
    if ((offered & (offered - 1)) == 0)
        return true;
    return ChooseExportFormats(parent, kind, formats);
}
