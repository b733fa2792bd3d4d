// Export dialogs. Plain toolkit dialogs, like the folder chooser between
// them; every text is translated.
#include "ExportDialogs.h"

#include "CountText.h"

#include "ExportResult.h"
#include "ExportSummary.h"
#include "Exporter.h"
#include "KindTable.h"
#include "Paths.h"
#include "ZV_IB.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

enum { kOpenFolderId = wxID_HIGHEST + 1 };

// Lines of the summary's list; a long list is cut with a count of the rest.
const size_t kMaxListedIssues = 500;

wxString FormatLabel(unsigned format, bool conversation)
{
    switch (format) {
    case FormatHtml: return _("HTML page, to read and print");
    case FormatCsv: return _("CSV table, for spreadsheets");
    case FormatVcf: return _("vCard, for address books");
    case FormatIcs: return _("iCalendar, for calendar programs");
    case FormatMedia: return conversation ? _("Attachments, as files beside the page") : _("Files");
    default: return wxString();
    }
}

}  // namespace

bool ChooseExportFormats(wxWindow *parent, const std::vector<int> &kinds, unsigned *formats)
{
    unsigned offered = 0;
    bool conversation = false;
    for (int kind : kinds) {
        offered |= FormatsOfKind(kind);
        const Category *category = FindKind(kind);
        conversation = conversation || (category && category->Has(CategoryConversation));
    }
    wxDialog dialog(parent, wxID_ANY, _("Export"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    auto *column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(&dialog, wxID_ANY, _("Export these formats:")), 0, wxALL, 12);
    std::vector<std::pair<unsigned, wxCheckBox *>> boxes;
    for (unsigned bit = 1; bit & kAllFormats; bit <<= 1) {
        if (!(offered & bit))
            continue;
        auto *box = new wxCheckBox(&dialog, wxID_ANY, FormatLabel(bit, conversation));
        box->SetValue((*formats & bit) != 0);
        column->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
        boxes.emplace_back(bit, box);
    }
    // Our own labels: the toolkit's stock ones stay English without its
    // catalogue, which Debian keeps in a package of its own.
    column->Add(new wxStaticLine(&dialog), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    auto *buttons = new wxStdDialogButtonSizer;
    auto *okButton = new wxButton(&dialog, wxID_OK, _("OK"));
    okButton->SetDefault();  // Enter answers OK, as the stock buttons did
    buttons->AddButton(okButton);
    buttons->AddButton(new wxButton(&dialog, wxID_CANCEL, _("Cancel")));
    buttons->Realize();
    column->Add(buttons, 0, wxEXPAND | wxALL, 12);
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
    // A category with none of its formats ticked would write nothing: OK
    // waits until each has one.
    auto update = [&] {
        unsigned ticked = 0;
        for (const auto &b : boxes)
            if (b.second->GetValue())
                ticked |= b.first;
        bool each = true;
        for (int kind : kinds)
            each = each && (ticked & FormatsOfKind(kind)) != 0;
        if (wxWindow *ok = dialog.FindWindow(wxID_OK))
            ok->Enable(each);
    };
    for (const auto &b : boxes)
        b.second->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent &) { update(); });
    update();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    unsigned chosen = *formats & ~offered;  // the other kinds' choices stay
    for (const auto &b : boxes)
        if (b.second->GetValue())
            chosen |= b.first;
    *formats = chosen;
    return true;
}

void ShowExportSummary(wxWindow *parent, const ExportSummary &summary)
{
    const ExportResult &result = summary.total;
    wxDialog dialog(parent, wxID_ANY, _("Export finished"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto *column = new wxBoxSizer(wxVERTICAL);
    auto *top = new wxBoxSizer(wxHORIZONTAL);
    const bool clean = result.failed == 0;
    top->Add(new wxStaticBitmap(&dialog, wxID_ANY,
                                wxArtProvider::GetBitmap(clean ? wxART_INFORMATION : wxART_WARNING, wxART_MESSAGE_BOX)),
             0, wxRIGHT, 12);
    auto *line = new wxStaticText(&dialog, wxID_ANY, SummaryLine(result));
    line->SetFont(line->GetFont().Bold());
    line->Wrap(480);
    top->Add(line, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 12);
    if (summary.outOfSight > 0) {
        const wxString note = wxString::Format(
            // TRANSLATORS: in the export summary; %s is a number
            wxPLURAL("%s ticked item that the list's filter hid was written too.",
                     "%s ticked items that the list's filter hid were written too.", summary.outOfSight),
            wxString::Format("%zu", summary.outOfSight));
        auto *hidden = new wxStaticText(&dialog, wxID_ANY, note);
        hidden->Wrap(480);
        column->Add(hidden, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    }

    // Each category on a line of its own: what it wrote, skipped and failed.
    auto *table = new wxFlexGridSizer(4, 4, 24);
    auto cell = [&](const wxString &text, bool bold, int align) {
        auto *label = new wxStaticText(&dialog, wxID_ANY, text);
        if (bold)
            label->SetFont(label->GetFont().Bold());
        table->Add(label, 0, align);
    };
    cell(_("Category"), true, wxALIGN_LEFT);
    cell(_("Written"), true, wxALIGN_RIGHT);
    cell(_("Skipped"), true, wxALIGN_RIGHT);
    cell(_("Failed"), true, wxALIGN_RIGHT);
    for (const ExportSummary::Part &part : summary.parts) {
        cell(KindName(part.kind), false, wxALIGN_LEFT);
        cell(CountText(part.result.written), false, wxALIGN_RIGHT);
        cell(CountText(part.result.skipped), false, wxALIGN_RIGHT);
        cell(CountText(part.result.failed), false, wxALIGN_RIGHT);
    }
    column->Add(table, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);

    if (!result.issues.empty()) {
        wxString text;
        size_t listed = 0;
        for (const ExportIssue &issue : result.issues) {
            if (listed++ == kMaxListedIssues) {
                text += wxString::Format(_("... and %d more"), int(result.issues.size() - kMaxListedIssues));
                break;
            }
            // Whole lines to translate: French puts a space before a colon.
            wxString line;
            if (issue.item.empty()) {
                // TRANSLATORS: a line of the export summary; %s is the reason
                line = wxString::Format(issue.failed ? _("Failed: %s") : _("Skipped: %s"), issue.reason);
            } else {
                // TRANSLATORS: a line of the export summary: the item, then the reason
                line = wxString::Format(issue.failed ? _("Failed: %s: %s") : _("Skipped: %s: %s"), issue.item,
                                        issue.reason);
            }
            text += line + "\n";
        }
        auto *list = new wxTextCtrl(&dialog, wxID_ANY, text, wxDefaultPosition, wxSize(520, 160),
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
        column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
    }

    auto *buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto *open = new wxButton(&dialog, kOpenFolderId, _("Open Folder"));
    buttons->Add(open, 0, wxRIGHT, 8);
    auto *ok = new wxButton(&dialog, wxID_OK, _("OK"));
    buttons->Add(ok);
    ok->SetDefault();
    column->Add(buttons, 0, wxEXPAND | wxALL, 12);
    open->Bind(wxEVT_BUTTON, [&](wxCommandEvent &) {
        OpenInFileBrowser(result.folder);
        dialog.EndModal(wxID_OK);
    });
    // Nothing to open when not a single file reached the folder.
    open->Enable(result.written > 0);
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
    ok->SetFocus();
    dialog.ShowModal();
}
