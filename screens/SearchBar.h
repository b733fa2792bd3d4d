// The bar above the recovery screen's grids: a field that filters the rows
// of the shown category as the user types ("12 of 2,000"), and the from/to
// days that limit every dated category, on screen and in Recover.
#ifndef RESTAVIO_SEARCH_BAR_H
#define RESTAVIO_SEARCH_BAR_H

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/gdicmn.h>

#include "DateRange.h"
#include "ExportFlow.h"
#include "ItemModel.h"
#include "SearchRows.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxGrid;
class wxSearchCtrl;
class wxStaticText;
class wxWindow;

class SearchBar {
public:
    // `changed`: the range changed (the tree's counts may follow).
    void Create(wxWindow *parent, const wxRect &at, std::function<void()> rangeChanged);
    void ApplyLanguage();
    // Lays the bar out across `at` (the window grew or shrank).
    void Place(const wxRect &at);
    // A new device: nothing of the last one's rows is kept.
    void SetDevice(Device *device);
    // `kind`'s grid is shown: the filter and the range apply to it. The
    // field starts empty for each category; the range stays.
    void Opened(int kind, wxGrid *grid);
    void Closed();

    DateRange Range() const;
    // Ticked items of the shown category that the field's text hides (and
    // the range keeps): Recover writes them, and says so.
    size_t TickedOutOfSight() const;
    wxSearchCtrl *Field() const { return field_; }
    wxDatePickerCtrl *Since() const { return since_; }
    wxDatePickerCtrl *Until() const { return until_; }
    wxCheckBox *SinceBox() const { return fromBox_; }
    wxCheckBox *UntilBox() const { return toBox_; }
    wxStaticText *Count() const { return count_; }

private:
    void Apply();

    wxSearchCtrl *field_ = nullptr;
    // A day limits only while its box is ticked: the pickers always hold one.
    wxCheckBox *fromBox_ = nullptr;
    wxCheckBox *toBox_ = nullptr;
    wxDatePickerCtrl *since_ = nullptr;
    wxDatePickerCtrl *until_ = nullptr;
    wxStaticText *count_ = nullptr;
    wxRect at_;
    std::function<void()> rangeChanged_;
    Device *device_ = nullptr;
    int kind_ = -1;
    wxGrid *grid_ = nullptr;
    std::map<int, std::unique_ptr<SearchRows>> rows_;
};

// The ticked items as the range keeps them (a conversation cut to its
// messages within); the cut copies go into `owned`, which must outlive the
// export.
std::vector<TickedItems> TickedInRange(std::vector<TickedItems> ticked, const DateRange &range,
                                       std::vector<ItemListOwner> &owned);

#endif
