/*
 * Runs a text query over the lists read from a backup and shows the hits in a list it draws
 * itself, grouped under category headers. Open drops an index that no longer fits, Build makes a
 * new one on a worker thread, and CallAfter brings it to Built on the window's thread. Search then
 * replaces results_, which the list reads by reference, so Fill has to follow each change.
 * Choosing a match hides the dialog and hands the hit to the callback.
 */
#include "SearchResults.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/numformatter.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "FaceValues.h"
#include "KindTable.h"
#include "MessageText.h"

namespace {

constexpr size_t kContext = 110;  // characters of a match's line
constexpr int kPad = 4;

// Counts the categories whose list is there; a null entry is one not read yet. Open compares this
// number with listsIndexed_ to notice that an index is out of date.
size_t ListsRead(const Device *device)
{
    size_t read = 0;
    for (const ItemList *items : device->kindItems)
        read += items != nullptr;
    return read;
}

// What a match's line shows: date and who, then the text with the match.
struct HitLine {
    wxString lead, before, match, after;
};

HitLine LineOf(const SearchHit &hit)
{
    // Copies, because after MatchInContext they serve as offsets into the shortened context, no
    // longer into hit.text.
    size_t begin = hit.begin, end = hit.end;
    const std::string context = MatchInContext(hit.text, begin, end, kContext);
    HitLine line;
    // At most 16 characters of the date; a shorter or empty one passes whole, since substr from 0
    // does not throw.
    line.lead = ShownText(hit.date.substr(0, 16));
    if (!hit.who.empty())
        line.lead += (line.lead.empty() ? "" : "  ") + ShownText(hit.who);
    if (!line.lead.empty())
        line.lead += "   ";
    line.before = ShownText(std::string_view(context).substr(0, begin));
    line.match = ShownText(std::string_view(context).substr(begin, end - begin));
    line.after = ShownText(std::string_view(context).substr(end));
    return line;
}

}  // namespace

SearchResultList::SearchResultList(wxWindow *parent, const SearchResults &results)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(640, 380), wxBORDER_SIMPLE), results_(results)
{
    SetBackgroundColour(*wxWHITE);
}

void SearchResultList::Fill()
{
    // A header goes in wherever the kind differs from the hit before, so the hits must come
    // grouped by kind. Kinds 2, 2, 5 give the rows header, 0, 1, header, 2 and the counts 2 and 1.
    // These counts cover the listed hits, which stop at kMostShown.
    rows_.clear();
    countOf_.assign(size_t(CategoryCount()), 0);
    int kind = -1;
    for (size_t i = 0; i < results_.hits.size(); ++i) {
        const SearchHit &hit = results_.hits[i];
        if (hit.kind != kind) {
            kind = hit.kind;
            rows_.push_back({kind, SIZE_MAX});
        }
        if (size_t(hit.kind) < countOf_.size())
            ++countOf_[size_t(hit.kind)];
        rows_.push_back({hit.kind, i});
    }
    SetItemCount(rows_.size());
    // Row 0 is a header, so the first match is row 1; with no rows nothing is selected.
    SetSelection(rows_.size() > 1 ? 1 : -1);
    Refresh();
}

// Null also for -1, which GetSelection gives when nothing is selected. The pointer leads into
// results_ and holds until the next Search.
const SearchHit *SearchResultList::HitAt(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size() || rows_[size_t(row)].hit == SIZE_MAX)
        return nullptr;
    return &results_.hits[rows_[size_t(row)].hit];
}

wxCoord SearchResultList::OnMeasureItem(size_t n) const
{
    const bool header = n < rows_.size() && rows_[n].hit == SIZE_MAX;
    // A header gets 12 pixels beyond the text height, 8 above and 4 below as OnDrawItem places it;
    // a match gets 4 on each side.
    return GetCharHeight() + (header ? 3 * kPad : 2 * kPad);
}

void SearchResultList::OnDrawItem(wxDC &dc, const wxRect &rect, size_t n) const
{
    if (n >= rows_.size())
        return;
    const Row &row = rows_[n];
    const bool selected = IsSelected(n);
    const wxColour text = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                   : FaceColourAt("/face/kindwindow/text-colour");
    if (row.hit == SIZE_MAX) {
        wxFont bold = GetFont().Bold();
        dc.SetFont(bold);
        dc.SetTextForeground(text);
        const size_t count = size_t(row.kind) < countOf_.size() ? countOf_[size_t(row.kind)] : 0;
        dc.DrawText(KindName(row.kind) + wxString::Format(" (%zu)", count), rect.x + kPad, rect.y + 2 * kPad);
        return;
    }
    const HitLine line = LineOf(results_.hits[row.hit]);
    dc.SetFont(GetFont());
    int x = rect.x + 4 * kPad;
    const int y = rect.y + kPad;
    dc.SetTextForeground(selected ? text : FaceColourAt("/face/kindwindow/secondary-colour"));
    dc.DrawText(line.lead, x, y);
    x += dc.GetTextExtent(line.lead).x;
    dc.SetTextForeground(text);
    dc.DrawText(line.before, x, y);
    x += dc.GetTextExtent(line.before).x;
    // The match on a marker's yellow, in bold.
    wxFont bold = GetFont().Bold();
    dc.SetFont(bold);
    const wxSize match = dc.GetTextExtent(line.match);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(0xFF, 0xE5, 0x6B)));
    dc.DrawRectangle(x - 1, y - 1, match.x + 2, match.y + 2);
    // The marker stays yellow on a selected row too, so the match keeps the normal text colour
    // instead of the highlight's.
    dc.SetTextForeground(FaceColourAt("/face/kindwindow/text-colour"));
    dc.DrawText(line.match, x, y);
    x += match.x;
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    dc.DrawText(line.after, x, y);
}

SearchResultsDialog::SearchResultsDialog(wxWindow *parent, Chosen chosen)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      chosen_(std::move(chosen))
{
    SetBackgroundColour(*wxWHITE);
    field_ = new wxSearchCtrl(this, wxID_ANY);
    field_->ShowCancelButton(true);
    status_ = new wxStaticText(this, wxID_ANY, wxString());
    status_->SetForegroundColour(FaceColourAt("/face/kindwindow/secondary-colour"));
    list_ = new SearchResultList(this, results_);
    auto *sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(field_, 0, wxEXPAND | wxALL, 10);
    sizer->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(list_, 1, wxEXPAND | wxALL, 10);
    SetSizerAndFit(sizer);

    field_->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { Search(); });
    field_->Bind(wxEVT_SEARCH, [this](wxCommandEvent &) { Choose(list_->GetSelection()); });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent &event) { Choose(event.GetInt()); });
    // The hook sees keys before the focused control does. Enter and the arrows handled here are
    // not skipped, so the field does not act on them as well.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent &event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            Choose(list_->GetSelection());
            return;
        }
        // The arrows walk the results from the field too.
        if ((key == WXK_DOWN || key == WXK_UP) && FindFocus() == field_) {
            // With nothing selected (-1), Down leads to row 0. The step may land on a header,
            // which Choose ignores because HitAt gives null there.
            const int row = list_->GetSelection() + (key == WXK_DOWN ? 1 : -1);
            if (row >= 0 && size_t(row) < list_->GetItemCount()) {
                list_->SetSelection(row);
                list_->ScrollToRow(size_t(row));
            }
            return;
        }
        event.Skip();
    });
    ApplyLanguage();
}

SearchResultsDialog::~SearchResultsDialog()
{
    // The worker uses this dialog for CallAfter, and destroying a thread that is still joinable
    // would end the program, so closing waits for the indexing to finish.
    if (worker_.joinable())
        worker_.join();
}

void SearchResultsDialog::ApplyLanguage()
{
    SetTitle(_("Search the whole backup"));
    field_->SetDescriptiveText(_("Messages, contacts, calls, notes, pages, events, file names..."));
    list_->Refresh();
    Search();
}

void SearchResultsDialog::Open(Device *device, const DateRange &range, const wxString &text)
{
    range_ = range;
    // Another device, or more categories read since the index was made, calls for a new one:
    // indexed with 3 lists and opened again with 4, the texts of the fourth would be missing.
    if (device != device_ || (device && ListsRead(device) != listsIndexed_))
        index_.reset();
    device_ = device;
    if (!text.empty())
        field_->ChangeValue(text);
    if (!IsShown())
        Show();
    Raise();
    field_->SetFocus();
    field_->SelectAll();
    // While a worker is still busy no second one starts; Built sorts out whether its index fits.
    // Build comes before Search so that the status line can tell of the reading.
    if (!index_ && !building_)
        Build();
    Search();
}

void SearchResultsDialog::Build()
{
    if (!device_)
        return;
    building_ = true;
    // The last worker has already posted its index, as building_ was false on the way here, so the
    // join hardly waits. Assigning to a joinable thread would end the program.
    if (worker_.joinable())
        worker_.join();
    // The lists stay as they are once read: the worker only reads them.
    std::vector<std::pair<int, const ItemList *>> lists;
    for (int kind = 0; kind < CategoryCount(); ++kind)
        if (device_->kindItems[size_t(kind)])
            lists.emplace_back(kind, device_->kindItems[size_t(kind)]);
    listsIndexed_ = ListsRead(device_);
    // Only compared in Built, not read by the worker: it tells for which device the index was
    // made.
    Device *device = device_;
    worker_ = std::thread([this, device, lists] {
        auto index = std::make_shared<SearchIndex>();
        for (const auto &[kind, items] : lists)
            index->Add(kind, *items);
        CallAfter([this, device, index] { Built(device, index); });
    });
}

void SearchResultsDialog::Built(Device *device, std::shared_ptr<const SearchIndex> index)
{
    building_ = false;
    // The user went to another device meanwhile. A visible dialog indexes that one now; a hidden
    // one leaves it to the next Open, which finds no index.
    if (device != device_) {
        if (IsShown())
            Build();
        return;
    }
    index_ = std::move(index);
    Search();
}

void SearchResultsDialog::Search()
{
    results_ = SearchResults();
    const SearchQuery query(field_->GetValue().utf8_string());
    if (!index_) {
        status_->SetLabel(building_ ? _("Reading the backup's texts...") : wxString());
    } else if (query.Empty()) {
        status_->SetLabel(wxString());
    } else {
        SearchOptions options;
        options.range = range_;
        options.most = kMostShown;
        // total counts all the matches while hits stops at options.most: 2,000 matches give total
        // 2000 and 500 hits, which selects the second message below.
        results_ = index_->Find(query, options);
        const wxString count = wxNumberFormatter::ToString(long(results_.total),
                                                           wxNumberFormatter::Style_WithThousandsSep);
        if (results_.total == 0)
            status_->SetLabel(_("Nothing found."));
        else if (results_.total > results_.hits.size())
            // TRANSLATORS: %s is a number of matches, of which the first 500 are listed
            status_->SetLabel(wxString::Format(_("%s found; the first 500 are listed."), count));
        else
            status_->SetLabel(wxString::Format(wxPLURAL("%s found.", "%s found.", results_.total), count));
    }
    list_->Fill();
}

void SearchResultsDialog::Choose(int row)
{
    // A header row or no selection gives null, and the dialog stays open.
    const SearchHit *hit = list_->HitAt(row);
    if (!hit || !chosen_)
        return;
    // Out of the way of what it leads to; Ctrl+F brings it back as it was.
    Hide();
    chosen_(*hit);
}
