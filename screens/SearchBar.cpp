/*
 * Filters the open category's grid by a typed text and an optional span of days. The controls'
 * events lead to Apply, which asks the rows kept for that category what to hide, gives the answer
 * to the grid's table and then brings the grid's row count into line. Create comes before the
 * other calls, since they use its controls; SetDevice and Opened then supply the list and grid
 * that Apply needs. The day span also serves outside the grid, where TickedInRange cuts ticked
 * items down to it.
 */
#include "SearchBar.h"

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/numformatter.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "DateRangeItems.h"
#include "FaceValues.h"
#include "ItemGridTable.h"
#include "KindTable.h"

namespace {

constexpr int kGap = 6;
constexpr int kPickerWidth = 120;

// An empty string means no limit on that side. Otherwise the day is ISO text such as 2024-05-01,
// whose alphabetical order is also its date order; Range relies on that.
std::string DayOf(const wxCheckBox *box, const wxDatePickerCtrl *picker)
{
    const wxDateTime day = picker->GetValue();
    return box->GetValue() && day.IsValid() ? day.FormatISODate().ToStdString() : std::string();
}

wxString Number(size_t n)
{
    return wxNumberFormatter::ToString(long(n), wxNumberFormatter::Style_WithThousandsSep);
}

// Looked up at each call, so the wording follows a change of language. Place measures it and Apply
// fills it in.
wxString CountText()
{
    // TRANSLATORS: how many rows the filter shows of how many, e.g. "12 of 2,000"
    return _("%s of %s");
}

}  // namespace

void SearchBar::Create(wxWindow *parent, const wxRect &at, std::function<void()> rangeChanged)
{
    at_ = at;
    rangeChanged_ = std::move(rangeChanged);
    field_ = new wxSearchCtrl(parent, wxID_ANY, wxString(), at.GetPosition(), wxSize(200, at.height));
    field_->ShowCancelButton(true);
    const long style = wxDP_DROPDOWN | wxDP_SHOWCENTURY;
    fromBox_ = new wxCheckBox(parent, wxID_ANY, wxString());
    since_ = new wxDatePickerCtrl(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                  wxSize(kPickerWidth, at.height), style);
    toBox_ = new wxCheckBox(parent, wxID_ANY, wxString());
    until_ = new wxDatePickerCtrl(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                  wxSize(kPickerWidth, at.height), style);
    // Both boxes start unticked, so their pickers start disabled; boxChanged keeps the two in step
    // afterwards.
    since_->Disable();
    until_->Disable();
    count_ = new wxStaticText(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
    for (wxWindow *text : std::initializer_list<wxWindow *>{fromBox_, toBox_, count_}) {
        text->SetBackgroundColour(*wxWHITE);
        text->SetForegroundColour(FaceColourAt("/face/kindwindow/text-colour"));
    }
    // Each keystroke filters at once: the rows' texts are folded once, so a
    // pass over a category takes a few milliseconds.
    field_->Bind(wxEVT_TEXT, [this](wxCommandEvent &) { Apply(); });
    field_->Bind(wxEVT_SEARCH_CANCEL, [this](wxCommandEvent &) {
        field_->Clear();
        Apply();
    });
    // The grid is filtered before the callback runs, so the callback finds it already matching the
    // new days.
    auto dayChanged = [this](wxDateEvent &) {
        Apply();
        if (rangeChanged_)
            rangeChanged_();
    };
    since_->Bind(wxEVT_DATE_CHANGED, dayChanged);
    until_->Bind(wxEVT_DATE_CHANGED, dayChanged);
    auto boxChanged = [this](wxCommandEvent &) {
        since_->Enable(fromBox_->GetValue());
        until_->Enable(toBox_->GetValue());
        Apply();
        if (rangeChanged_)
            rangeChanged_();
    };
    fromBox_->Bind(wxEVT_CHECKBOX, boxChanged);
    toBox_->Bind(wxEVT_CHECKBOX, boxChanged);
    ApplyLanguage();
}

void SearchBar::ApplyLanguage()
{
    field_->SetDescriptiveText(_("Filter this list"));
    // TRANSLATORS: before the first day of the date range on the recovery screen
    fromBox_->SetLabel(_("From"));
    // TRANSLATORS: before the last day of the date range on the recovery screen
    toBox_->SetLabel(_("to"));
    const wxString sinceTip = _("Only what is dated on or after this day");
    const wxString untilTip = _("Only what is dated on or before this day");
    fromBox_->SetToolTip(sinceTip);
    since_->SetToolTip(sinceTip);
    toBox_->SetToolTip(untilTip);
    until_->SetToolTip(untilTip);
    // The labels' widths change with the language, so everything left of the count has to be
    // placed anew.
    Place(at_);
    for (auto &kept : rows_)
        kept.second->Forget();
    Apply();
}

// Works from the right edge leftwards. With a bar at x 0, 800 wide, a count of 100 and labels of
// 20 and 40, the count lands at 700, the pickers at 574 and 422, the labels at 548 and 376, and
// the field gets 376 - 12 = 364. The field is never narrower than 80.
void SearchBar::Place(const wxRect &at)
{
    at_ = at;
    // The pickers and the count keep their place at the right; the field
    // takes what the labels leave.
    const int countWidth = count_->GetTextExtent(wxString::Format(CountText(), "00,000", "00,000")).x + 4;
    // GetRight is the last pixel inside the rectangle, hence the 1 added.
    int x = at_.GetRight() + 1 - countWidth;
    count_->SetSize(x, at_.y + (at_.height - count_->GetBestSize().y) / 2, countWidth, -1);
    x -= kGap + kPickerWidth;
    until_->Move(x, at_.y);
    toBox_->SetSize(toBox_->GetBestSize());
    x -= kGap + toBox_->GetSize().x;
    toBox_->Move(x, at_.y + (at_.height - toBox_->GetSize().y) / 2);
    x -= kGap + kPickerWidth;
    since_->Move(x, at_.y);
    fromBox_->SetSize(fromBox_->GetBestSize());
    x -= kGap + fromBox_->GetSize().x;
    fromBox_->Move(x, at_.y + (at_.height - fromBox_->GetSize().y) / 2);
    field_->SetSize(at_.x, at_.y, std::max(80, x - 2 * kGap - at_.x), at_.height);
}

void SearchBar::SetDevice(Device *device)
{
    if (device == device_)
        return;
    device_ = device;
    // The kept rows were built from the former device's lists, so they go with it.
    rows_.clear();
    Closed();
}

void SearchBar::Opened(int kind, wxGrid *grid)
{
    kind_ = kind;
    grid_ = grid;
    // ChangeValue sends no text event, so the filter runs once, below. The days stay as they were
    // from one category to the next.
    field_->ChangeValue(wxString());
    Apply();
}

void SearchBar::Closed()
{
    kind_ = -1;
    grid_ = nullptr;
    count_->SetLabel(wxString());
}

DateRange SearchBar::Range() const
{
    DateRange range{DayOf(fromBox_, since_), DayOf(toBox_, until_)};
    // Days picked the wrong way round mean the days between them.
    if (!range.since.empty() && !range.until.empty() && range.since > range.until)
        std::swap(range.since, range.until);
    return range;
}

void SearchBar::Apply()
{
    const Category *category = FindKind(kind_);
    auto *table = grid_ ? dynamic_cast<ItemGridTable *>(grid_->GetTable()) : nullptr;
    ItemList *items = device_ && category ? device_->kindItems[size_t(kind_)] : nullptr;
    // Hidden items are told by their position in the list, so a table counting a different number
    // of items is left unfiltered.
    if (!table || !items || items->size() != table->TotalCount()) {
        count_->SetLabel(wxString());
        return;
    }
    std::unique_ptr<SearchRows> &rows = rows_[kind_];
    // Built when a category is first filtered and reused by later keystrokes, until the device
    // changes.
    if (!rows)
        rows = std::make_unique<SearchRows>(*category, *items);
    const int before = grid_->GetNumberRows();
    table->SetHidden(rows->Hidden(SearchQuery(field_->GetValue().utf8_string()), Range()));
    // The grid learns how many rows it has now.
    const int after = table->GetNumberRows();
    grid_->BeginBatch();
    if (after < before) {
        // Only the count matters here, so the change is reported at the end: going from 2,000 rows
        // to 12 deletes 1,988 from row 12 on.
        wxGridTableMessage gone(table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
        grid_->ProcessTableMessage(gone);
    } else if (after > before) {
        wxGridTableMessage added(table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
        grid_->ProcessTableMessage(added);
    }
    // Done even when the count is unchanged, as the same row numbers may now stand for other
    // items.
    grid_->ClearSelection();
    table->ForgetCachedTexts();
    grid_->EndBatch();
    grid_->ForceRefresh();
    count_->SetLabel(table->ItemCount() == table->TotalCount()
                         ? wxString()
                         : wxString::Format(CountText(), Number(table->ItemCount()), Number(table->TotalCount())));
}

// Counts ticked items that the text hides but the days admit. With five ticked, three of them
// hidden and one of those outside the days, the result is 2. Without a text it is 0.
size_t SearchBar::TickedOutOfSight() const
{
    const Category *category = FindKind(kind_);
    auto *table = grid_ ? dynamic_cast<ItemGridTable *>(grid_->GetTable()) : nullptr;
    const ItemList *items = device_ && category ? device_->kindItems[size_t(kind_)] : nullptr;
    if (!table || !items || field_->GetValue().empty())
        return 0;
    const DateRange range = Range();
    size_t count = 0;
    // The bounds test comes first because it guards the indexing after it.
    for (size_t item : table->CheckedInShownOrder())
        count += item < items->size() && table->IsHidden(item) && ItemInRange(*category, (*items)[item], range);
    return count;
}

// Narrows each part to its items within the days and drops parts left with no selection. Lists
// made on the way move into owned; the caller keeps them as long as the result, whose items are
// plain pointers.
std::vector<TickedItems> TickedInRange(std::vector<TickedItems> ticked, const DateRange &range,
                                       std::vector<ItemListOwner> &owned)
{
    if (range.Empty())
        return ticked;
    std::vector<TickedItems> kept;
    for (TickedItems &part : ticked) {
        RangedItems ranged = ItemsInRange(part.kind, *part.items, part.selected, range);
        if (ranged.selected.empty())
            continue;
        part.items = ranged.items;
        part.selected = std::move(ranged.selected);
        if (ranged.owned)
            owned.push_back(std::move(ranged.owned));
        kept.push_back(std::move(part));
    }
    return kept;
}
